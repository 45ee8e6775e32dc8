#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The sound test's ears: records a PulseAudio sink and finds cues in it.

    sound_check.py record SOURCE RAW TIMES
        Runs parec on SOURCE (mono, 16-bit, 48 kHz) until terminated; the
        samples go to RAW and, per chunk read, "<samples so far> <ns>" to
        TIMES (CLOCK_MONOTONIC), so each sample can be put on the clock the
        game's frame times use.

    sound_check.py chain RAW TIMES FRAMES REPLAY SCRIPT RESOURCE [--figures FILE]
        The replay tool names the run's cues and their frames; FRAMES gives
        when each frame of the live run ended. Each cue is found in the
        recording by matching its own sound near its frame; the output
        latency is their median distance. The clears of the chain must sit
        within 25 ms of their frames plus that latency (found by the rise of
        their own band, which the landing's thump just before stays out of),
        and the second must sound higher than the first (dominant frequency).
"""
import json
import os
import signal
import subprocess
import sys
import time
import wave

RATE = 48000


def record(source, raw_path, times_path):
    proc = subprocess.Popen(["parec", "-d", source, "--rate=%d" % RATE, "--channels=1", "--format=s16le",
                             "--raw", "--latency-msec=10"], stdout=subprocess.PIPE)
    signal.signal(signal.SIGTERM, lambda *_: (proc.terminate(), sys.exit(0)))
    total = 0
    with open(raw_path, "wb") as raw, open(times_path, "w") as times:
        while True:
            chunk = os.read(proc.stdout.fileno(), 4096)
            now = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
            if not chunk:
                break
            raw.write(chunk)
            raw.flush()
            total += len(chunk)
            times.write("%d %d\n" % (total // 2, now))
            times.flush()


def chain(raw_path, times_path, frames_path, replay, script, resource, figures=None):
    import numpy as np

    x = np.fromfile(raw_path, dtype="<i2").astype(float) / 32768
    # Sample i reached the recorder no later than the read that brought it:
    # the earliest bound over all reads puts sample 0 on the clock.
    reads = np.array([list(map(int, l.split())) for l in open(times_path)], dtype=float)
    bounds = reads[:, 1] - reads[:, 0] * 1e9 / RATE

    def sample_at(ns):
        """The recording's sample heard at CLOCK_MONOTONIC ns. Sample i came
        no later than the read that brought it; the tightest such bound from
        the reads of the two seconds around ns puts the recording on the
        clock there (a sample lost by the recorder moves only what follows)."""
        near = np.abs(reads[:, 1] - ns) < 2e9
        t0 = np.min(bounds[near]) if near.any() else np.min(bounds)
        return int((ns - t0) * RATE / 1e9)

    def ns_of(sample, ns):
        return ns + (sample - sample_at(ns)) * 1e9 / RATE
    frame_ns = {}
    for line in open(frames_path):
        _, n, ns = line.split()
        frame_ns[int(n)] = int(ns)
    lines = subprocess.run([replay, "--seed", "0", "--script", script, "--frames", str(max(frame_ns) + 1),
                            "--sounds"], check=True, capture_output=True).stdout.decode().splitlines()
    cues = [(o["f"], name) for o in map(json.loads, lines) for name in o["sounds"]]

    def sound(name):
        file = "clear%d.wav" % min(int(name[5:]), 8) if name.startswith("clear") else name + ".wav"
        with wave.open(os.path.join(resource, file)) as w:
            return np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(float) / 32768

    def find(name, frame, search_ms=(-20, 200)):
        """Sample where the cue's own sound best matches the recording."""
        template = sound(name)[:2400]
        expected = sample_at(frame_ns[frame])
        lo = int(expected + search_ms[0] * RATE / 1000)
        hi = int(expected + search_ms[1] * RATE / 1000)
        if lo < 0 or hi + len(template) > len(x):
            return None
        window = x[lo:hi + len(template)]
        score = np.correlate(window, template, mode="valid")
        energy = np.sqrt(np.convolve(window * window, np.ones(len(template)), mode="valid")) + 1e-12
        k = int(np.argmax(score / energy))
        return lo + k

    latencies = []
    after_silence = []  # cues heard after half a second with nothing playing
    ringing_until = -1.0
    found = {}
    for frame, name in cues:
        quiet_before = frame / 60 - ringing_until >= 0.5
        ringing_until = max(ringing_until, frame / 60 + len(sound(name)) / RATE)
        if frame not in frame_ns:
            continue
        at = find(name, frame)
        if at is None:
            continue
        found[(frame, name)] = at
        latencies.append((ns_of(at, frame_ns[frame]) - frame_ns[frame]) / 1e6)
        if quiet_before:
            after_silence.append(latencies[-1])
        if os.environ.get("SOUND_CHECK_VERBOSE"):
            print("  %s frame %d: %.1f ms" % (name, frame, latencies[-1]))
    if not latencies:
        sys.exit("FAIL: no cue found in the recording")
    latency = float(np.median(latencies))

    clears = [(f, n) for f, n in cues if n.startswith("clear")][-2:]
    assert [n for _, n in clears] == ["clear1", "clear2"], "the script did not end in a chain of two: %s" % clears
    def dominant(seg):
        spectrum = np.abs(np.fft.rfft(seg * np.hanning(len(seg)), 8 * len(seg)))
        return float(np.fft.rfftfreq(8 * len(seg), 1 / RATE)[np.argmax(spectrum)])

    def onset(frame, name):
        """First sample near the frame where a narrow band around the clear's
        own fundamental (far above the landing's thump just before it) rises
        to a quarter of its peak."""
        f0 = dominant(sound(name)[:4800])
        expected = sample_at(frame_ns[frame])
        lo = max(0, expected - RATE // 50)
        seg = x[lo:lo + int(0.3 * RATE)]
        spectrum = np.fft.rfft(seg)
        freqs = np.fft.rfftfreq(len(seg), 1 / RATE)
        spectrum[(freqs < 0.92 * f0) | (freqs > 1.08 * f0)] = 0
        envelope = np.convolve(np.abs(np.fft.irfft(spectrum, len(seg))), np.ones(48) / 48, mode="same")
        return lo + int(np.argmax(envelope > 0.25 * np.max(envelope)))

    pitches = []
    for frame, name in clears:
        at = onset(frame, name)
        off = (ns_of(at, frame_ns[frame]) - frame_ns[frame]) / 1e6 - latency
        print("%s at frame %d: heard %.1f ms after the frame (%.1f ms from the run's latency)"
              % (name, frame, off + latency, off))
        if abs(off) > 25:
            sys.exit("FAIL: %s is %.1f ms away from its frame's time" % (name, off))
        if np.max(np.abs(x[at:at + 4800])) < 0.01:
            sys.exit("FAIL: %s is silent in the recording" % name)
        pitches.append(dominant(x[at:at + 4800]))
    print("dominant frequencies: %.0f Hz, then %.0f Hz" % tuple(pitches))
    if not pitches[1] > pitches[0]:
        sys.exit("FAIL: the second clear is not higher than the first")
    print("latency from a cue's frame to the sink: median %.1f ms over %d cues (min %.1f, max %.1f)"
          % (latency, len(latencies), min(latencies), max(latencies)))
    if after_silence:
        print("  of them after half a second of silence: median %.1f ms over %d cues"
              % (np.median(after_silence), len(after_silence)))
    if figures:
        with open(figures, "w") as f:
            f.write("sound_latency_ms %.1f\n" % latency)
            if after_silence:
                f.write("sound_latency_after_silence_ms %.1f\n" % np.median(after_silence))


if __name__ == "__main__":
    if sys.argv[1] == "record":
        record(*sys.argv[2:5])
    elif sys.argv[1] == "chain":
        args = sys.argv[2:]
        figures = None
        if "--figures" in args:
            i = args.index("--figures")
            figures = args[i + 1]
            del args[i:i + 2]
        chain(*args, figures=figures)
    else:
        sys.exit(__doc__)
