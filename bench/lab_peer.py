#!/usr/bin/env python3
"""The averaging vibfrf-lab does, written as a user would with numpy and scipy: the peer it is
timed against.

    lab_peer.py OUT_DIR FORCE_WINDOW EXPONENTIAL FORCE_FILE... -- RESPONSE_FILE...

Reads every hit with numpy.loadtxt, applies the force window and the exponential window, takes
the one-sided averaged spectra with numpy's real FFT (as scipy.signal.csd would with one
rectangular segment the length of the record), and writes H1, H2, Hv (complex and magnitude and
phase), the coherence, Gff, Gxx and Gfx with numpy.savetxt.
"""
import os
import sys

import numpy as np
import scipy.fft


def main():
    out, force_window, exponential = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
    files = sys.argv[4:]
    split = files.index("--")
    force_files, response_files = files[:split], files[split + 1:]
    gff = gxx = gfx = None
    fs = n = None
    for force_file, response_file in zip(force_files, response_files):
        force = np.loadtxt(force_file)
        response = np.loadtxt(response_file)
        n = len(force)
        fs = (n - 1) / (force[-1, 0] - force[0, 0])
        w = exponential ** (np.arange(n) / (n - 1))
        wf = w.copy()
        wf[int(np.floor(force_window * n)):] = 0
        f_lines = scipy.fft.rfft(force[:, 1] * wf)
        x_lines = scipy.fft.rfft(response[:, 1] * w)
        if gff is None:
            gff = np.zeros(len(f_lines))
            gxx = np.zeros(len(f_lines))
            gfx = np.zeros(len(f_lines), dtype=complex)
        gff += np.abs(f_lines) ** 2
        gxx += np.abs(x_lines) ** 2
        gfx += np.conj(f_lines) * x_lines
    scale = np.full(len(gff), 2.0 / (fs * n * len(force_files)))
    scale[0] /= 2
    if n % 2 == 0:
        scale[-1] /= 2
    gff, gxx, gfx = gff * scale, gxx * scale, gfx * scale
    f = np.arange(len(gff)) * fs / n
    h1 = gfx / gff
    h2 = gxx / np.conj(gfx)
    hv = (gxx - gff + np.sqrt((gff - gxx) ** 2 + 4 * np.abs(gfx) ** 2)) / (2 * np.conj(gfx))
    coherence = np.minimum(np.abs(gfx) ** 2 / (gff * gxx), 1.0)
    os.makedirs(out, exist_ok=True)
    for name, h in (("H1", h1), ("H2", h2), ("Hv", hv)):
        np.savetxt(os.path.join(out, name + ".txt"), np.column_stack([f, h.real, h.imag]),
                   header=name)
        np.savetxt(os.path.join(out, name + "_mp.txt"),
                   np.column_stack([f, np.abs(h), np.degrees(np.angle(h))]), header=name)
    np.savetxt(os.path.join(out, "coherence.txt"), np.column_stack([f, coherence]), header="coherence")
    np.savetxt(os.path.join(out, "Gff.txt"), np.column_stack([f, gff]), header="Gff")
    np.savetxt(os.path.join(out, "Gxx.txt"), np.column_stack([f, gxx]), header="Gxx")
    np.savetxt(os.path.join(out, "Gfx.txt"), np.column_stack([f, gfx.real, gfx.imag]), header="Gfx")


if __name__ == "__main__":
    main()
