#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The committed sound files: what the generator makes, byte for byte, and
clean enough to play.

    sound_files_test.py MAKE_SOUNDS RESOURCE_DIR

Each file is 16-bit mono at 48 kHz, 20 ms to 2 s long, peaks below -1 dBFS,
carries no DC offset, starts and ends at silence (no click), and is as loud as
the others within 3 dB (loudness: the strongest 20 ms, as RMS). The clears of
a chain climb in pitch, link by link.
"""
import filecmp
import os
import subprocess
import sys
import tempfile
import wave

import numpy as np

RATE = 48000
NAMES = (["cursor", "confirm", "fade", "step", "turn", "refused", "land"]
         + ["clear%d" % k for k in range(1, 9)] + ["gameover"])


def read(path):
    with wave.open(path) as w:
        assert (w.getnchannels(), w.getsampwidth(), w.getframerate()) == (1, 2, RATE), path
        return np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(float) / 32768


def loudness(x):
    window = RATE // 50
    power = np.convolve(x * x, np.ones(window), mode="valid") / window if len(x) >= window else [np.sum(x * x) / window]
    return 20 * np.log10(np.sqrt(np.max(power)))


def pitch(x):
    n = min(len(x), 9600)
    spectrum = np.abs(np.fft.rfft(x[:n] * np.hanning(n), 8 * n))
    return np.fft.rfftfreq(8 * n, 1 / RATE)[np.argmax(spectrum)]


def main():
    make, resource = sys.argv[1], sys.argv[2]
    failures = []

    with tempfile.TemporaryDirectory() as fresh:
        subprocess.run([make, fresh], check=True)
        for name in NAMES:
            if not filecmp.cmp(os.path.join(fresh, name + ".wav"), os.path.join(resource, name + ".wav"), shallow=False):
                failures.append("%s.wav differs from what the generator makes now (make sounds)" % name)

    levels = {}
    for name in NAMES:
        x = read(os.path.join(resource, name + ".wav"))
        peak = np.max(np.abs(x))
        edge = RATE // 2000  # 0.5 ms
        checks = [
            (0.02 <= len(x) / RATE <= 2.0, "lasts %.3f s" % (len(x) / RATE)),
            (20 * np.log10(peak) < -1.0, "peaks at %.2f dBFS" % (20 * np.log10(peak))),
            (abs(np.mean(x)) < 1e-4, "DC offset %.2e" % np.mean(x)),
            (abs(x[0]) <= 0.01 * peak and abs(x[-1]) <= 0.01 * peak, "does not start and end at silence"),
            (np.max(np.abs(x[:edge])) <= 0.1 * peak and np.max(np.abs(x[-edge:])) <= 0.1 * peak,
             "jumps in or out within 0.5 ms (a click)"),
        ]
        failures += ["%s: %s" % (name, what) for ok, what in checks if not ok]
        levels[name] = loudness(x)

    spread = max(levels.values()) - min(levels.values())
    if spread > 3.0:
        failures.append("loudness spreads over %.2f dB: %s" % (spread, levels))

    pitches = [pitch(read(os.path.join(resource, "clear%d.wav" % k))) for k in range(1, 9)]
    if any(b <= a for a, b in zip(pitches, pitches[1:])):
        failures.append("the clears do not climb: %s Hz" % [round(p) for p in pitches])

    for f in failures:
        print("FAIL:", f)
    if failures:
        sys.exit(1)
    print("ok: %d sounds, loudness within %.2f dB, clears at %s Hz" % (len(NAMES), spread, [round(p) for p in pitches]))


main()
