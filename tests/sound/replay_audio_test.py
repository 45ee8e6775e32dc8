#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The replay tool's sound: --sounds names each frame's cues, and --audio
renders the mix so that every cue starts exactly at its frame's sample.

    replay_audio_test.py REPLAY SCRIPT RESOURCE_DIR

The run is a chain of two. Frame k's cues begin at sample 800 k (48 kHz, 60
frames a second): the whole mix is rebuilt from the cue list and the files,
and moving any clear by one sample spoils it. Before the first cue the mix is silent; a second render is the same to
the byte; and the flags add only the "sounds" key.
"""
import json
import os
import subprocess
import sys
import tempfile
import wave

import numpy as np

FRAME = 800


def read(path):
    with wave.open(path) as w:
        assert (w.getnchannels(), w.getsampwidth(), w.getframerate()) == (1, 2, 48000), path
        return np.frombuffer(w.readframes(w.getnframes()), dtype="<i2")


def sound_file(cue):
    """The file a cue plays: clears past the eighth link ring with the eighth."""
    if cue.startswith("clear"):
        return "clear%d.wav" % min(int(cue[5:]), 8)
    return cue + ".wav"


def main():
    replay, script, resource = sys.argv[1:4]
    base = [replay, "--seed", "0", "--script", script, "--frames", "900"]
    with tempfile.TemporaryDirectory() as tmp:
        audio, again = os.path.join(tmp, "a.wav"), os.path.join(tmp, "b.wav")
        plain = subprocess.run(base, check=True, capture_output=True).stdout.decode().splitlines()
        lines = subprocess.run(base + ["--sounds", "--audio", audio], check=True, capture_output=True).stdout.decode().splitlines()
        subprocess.run(base + ["--quiet", "--audio", again], check=True)
        with open(audio, "rb") as a, open(again, "rb") as b:
            assert a.read() == b.read(), "two renders of one run differ"
        mix = read(audio)

    frames = [json.loads(l) for l in lines]
    for p, f in zip(plain, frames):
        sounds = f.pop("sounds")
        assert isinstance(sounds, list)
        assert json.dumps(f, separators=(",", ":"), ensure_ascii=False) == p, "the flags changed more than \"sounds\""
    cues = [(f["f"], f["sounds"]) for f in (json.loads(l) for l in lines) if f["sounds"]]
    clears = [(k, s) for k, names in cues for s in names if s.startswith("clear")]
    assert [s for _, s in clears][-2:] == ["clear1", "clear2"], "no chain of two: %s" % clears

    # The mix rebuilt from the cue list: each cue's file from sample 800 k of
    # its frame, summed, at the default volume (7 of 10, squared). The sounds
    # are far below the limiter's ceiling here, so it leaves them alone.
    gain = np.float32(0.7 * 0.7)
    first = cues[0][0] * FRAME
    assert not mix[:first].any(), "sound before the first cue"

    def rebuilt(moved=None, lag=0):
        total = np.zeros(len(mix) + FRAME, dtype=np.float32)
        for k, names in cues:
            for name in names:
                sound = read(os.path.join(resource, sound_file(name))).astype(np.float32)
                at = k * FRAME + (lag if k == moved else 0)
                total[at:at + len(sound)] += sound
        return np.round(total[:len(mix)] * np.float32(1 / 32768) * gain * np.float32(32768)).astype(int)

    worst = int(np.max(np.abs(mix.astype(int) - rebuilt())))
    assert worst <= 1, "the mix is not the cues at their frames' samples (off by up to %d)" % worst
    for k, _ in clears:
        for lag in (-1, 1):
            off = int(np.max(np.abs(mix.astype(int) - rebuilt(k, lag))))
            assert off > 50, "frame %d: the clear one sample %+d away matches as well" % (k, lag)
    print("ok: %d cue frames rebuild the mix to within 1 in 32768, clears at frames %s"
          % (len(cues), [k for k, _ in clears]))


main()
