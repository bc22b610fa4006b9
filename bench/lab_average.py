#!/usr/bin/env python3
"""Times vibfrf-lab average on ten hits of 65536 samples read from text, and the numpy/scipy
peer (lab_peer.py) on the same hits.

    lab_average.py BUILD_DIR [--runs N] [--peer-runs N]

Makes the hits with make_records (8192 samples/s, 8 s each, a little noise on both channels),
runs `vibfrf-lab average --force-window 0.05 --exponential 0.01` after a warm-up, and prints the
median and the spread of the wall time and the peak resident memory; then the peer's, and the
ratio. The goals: at most 100 ms for the whole process, at least 6 times faster than the peer,
peak memory of the order of the records themselves (ten hits of two channels of 65536 doubles:
10 MiB).
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from whole_program import series, show  # noqa: E402

HITS = 10
SAMPLES = 65536


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", help="the build directory holding vibfrf-lab and examples/make_records")
    parser.add_argument("--runs", type=int, default=15, help="timed runs of vibfrf-lab")
    parser.add_argument("--peer-runs", type=int, default=3, help="timed runs of the peer")
    args = parser.parse_args()
    lab = os.path.abspath(os.path.join(args.build, "vibfrf-lab"))
    make_records = os.path.abspath(os.path.join(args.build, "examples", "make_records"))
    peer = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lab_peer.py")
    python = shutil.which("python3", path="/usr/bin") or sys.executable
    if not os.path.exists(lab):
        print("  skipped: vibfrf-lab was not built (it needs libfftw3-dev, libcli11-dev, libeigen3-dev)")
        return

    with tempfile.TemporaryDirectory(prefix="vibfrf-lab-bench-") as work:
        forces = [f"hit{k}_force.txt" for k in range(1, HITS + 1)]
        responses = [f"hit{k}_accel.txt" for k in range(1, HITS + 1)]
        for k in range(1, HITS + 1):
            subprocess.run([make_records, "--out", work, "--force-file", forces[k - 1],
                            "--accel-file", responses[k - 1], "--rate", "8192", "--samples",
                            str(SAMPLES), "--force", str(80 + 4 * k), "--noise-force", "0.01",
                            "--noise-accel", "0.05", "--seed", str(k)],
                           check=True, stdout=subprocess.DEVNULL)
        size = sum(os.path.getsize(os.path.join(work, f)) for f in forces + responses)
        print(f"vibfrf-lab average, {HITS} hits of {SAMPLES} samples from text ({size / 2**20:.0f} MiB), "
              f"{os.cpu_count()} cores")
        command = [lab, "average", "--force", *forces, "--response", *responses,
                   "--force-window", "0.05", "--exponential", "0.01", "-o", "out"]
        lab_figures = series(command, work, args.runs)
        show("vibfrf-lab average", lab_figures)
        try:
            import numpy  # noqa: F401  (only to tell whether the peer can run)
            import scipy  # noqa: F401
        except ImportError:
            print("  numpy/scipy peer: skipped (Debian: apt-get install python3-numpy python3-scipy)")
            return
        peer_figures = series([python, peer, "peer", "0.05", "0.01", *forces, "--", *responses], work,
                              args.peer_runs)
        show("numpy/scipy peer", peer_figures)
        print(f"  the peer takes {peer_figures['median'] / lab_figures['median']:.1f} times as long as "
              "vibfrf-lab")


if __name__ == "__main__":
    main()
