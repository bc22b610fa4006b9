#!/usr/bin/env python3
"""Times whole runs of `vibfrf-lab modes` on three FRFs of 4000 lines, orders 2 to 60.

    modes_bench.py BUILD_DIR [--runs N]

Writes the input with BUILD_DIR/bench/modes_input (an H1.txt-style table: three response points
of a six-mode structure with two modes 3 % apart, 0.5 Hz to 2000 Hz, a little noise), runs
`vibfrf-lab modes FRF.txt --max-order 60 -o fit` after a warm-up, and prints the median and the
spread of the wall time and the peak resident memory, against the goal of 500 ms.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

GOAL_S = 0.5


def timed_run(command, cwd):
    """Wall time (s) and peak resident memory (KiB) of one run of a command."""
    start = time.perf_counter()
    process = subprocess.Popen(command, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{command[0]} failed: {process.stderr.read().decode()}")
    return wall, usage.ru_maxrss


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=21)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    lab = os.path.join(build, "vibfrf-lab")
    if not os.access(lab, os.X_OK):
        print("  skipped: vibfrf-lab is not built (it needs libfftw3-dev, libcli11-dev, libeigen3-dev)")
        return
    with tempfile.TemporaryDirectory(prefix="vibfrf-modes-bench-") as work:
        subprocess.run([os.path.join(build, "bench", "modes_input"), "FRF.txt"], cwd=work, check=True)
        command = [lab, "modes", "FRF.txt", "--max-order", "60", "-o", "fit"]
        timed_run(command, work)  # warm-up: the page cache holds the program and the input
        results = [timed_run(command, work) for _ in range(args.runs)]
        walls = sorted(w for w, _ in results)
        median = statistics.median(walls)
        print(f"  {' '.join(['vibfrf-lab'] + command[1:])}  ({args.runs} runs)")
        print(f"  {'3 FRFs x 4000 lines, orders 2 to 60':<40} median {median * 1000:7.1f} ms   spread "
              f"{walls[0] * 1000:6.1f} .. {walls[-1] * 1000:6.1f} ms   peak RSS "
              f"{max(r for _, r in results) / 1024:5.1f} MiB   goal {GOAL_S * 1000:.0f} ms: "
              f"{'met' if median <= GOAL_S else 'NOT MET'}")


if __name__ == "__main__":
    main()
