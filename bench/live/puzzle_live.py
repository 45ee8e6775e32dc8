#!/usr/bin/env python3
"""CPU per frame of the real game in the puzzle scene, in a real window
under Xvfb, with the live shim preloaded (see live_run.py).

    puzzle_live.py BUILD_DIR [--runs N] [--seconds S]

Each run presses Z on the title, lets the fade pass, then plays S seconds
with real key events (xdotool): sideways steps, turns and Down held in
bursts, so pieces fall, lock, clear and settle. The frames of that stretch
give the CPU time of a frame's update, drawing and present without the
frame wait: median and p99, pooled over the runs. Reports figures, never
fails on them; exits non-zero only when it could not measure.
"""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import live_run  # noqa: E402


def xdo(display, *args):
    subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=display), check=False,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def play(display, window, seconds, seed):
    """Keys for `seconds`: a step or two sideways, sometimes a turn, then
    Down held for a while."""
    rng = random.Random(seed)
    end = time.monotonic() + seconds
    xdo(display, "windowfocus", "--sync", window)
    while time.monotonic() < end:
        for _ in range(rng.randrange(3)):
            xdo(display, "key", "--delay", "40", rng.choice(["Left", "Right"]))
        if rng.randrange(2):
            xdo(display, "key", "--delay", "40", rng.choice(["z", "x"]))
        xdo(display, "keydown", "Down")
        time.sleep(rng.uniform(0.2, 0.8))
        xdo(display, "keyup", "Down")
        time.sleep(rng.uniform(0.1, 0.5))


def puzzle_run(args, xvfb, workdir, index):
    run = live_run.GameRun(args, xvfb, workdir, f"puzzle{index}")
    try:
        window = live_run.find_window(xvfb.display, run.proc.pid)
        time.sleep(0.5)
        xdo(xvfb.display, "windowfocus", "--sync", window)
        xdo(xvfb.display, "key", "--delay", "60", "z")
        time.sleep(1.5)  # the title's fade: 54 frames
        start = live_run.now_ns()
        play(xvfb.display, window, args.seconds, 1000 + index)
        stop = live_run.now_ns()
        if not run.alive():
            raise RuntimeError("the game ended during the run")
    finally:
        log = run.quit()
    # The work of a frame runs from the end of one frame wait to the start of
    # the next. A frame whose picture did not change presents nothing, so
    # the waits, not the presents, count the frames.
    waits = log["waits"]
    cpu, periods = [], []
    for k in range(1, len(waits)):
        if waits[k - 1]["exit"] < start or waits[k]["enter"] > stop:
            continue
        cpu.append(waits[k]["cpu_enter"] - waits[k - 1]["cpu_exit"])
        periods.append(waits[k]["exit"] - waits[k - 1]["exit"])
    return cpu, periods


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build_dir")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=15.0)
    args = parser.parse_args()
    args.root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    build = os.path.abspath(args.build_dir)
    args.game = os.path.join(build, "zumbo")
    args.shim = os.path.join(build, "bench", "live", "libzumbo_live_shim.so")
    for path in (args.game, args.shim):
        if not os.path.exists(path):
            print(f"puzzle live: {path} is missing", file=sys.stderr)
            return 1
    if not shutil.which("xdotool"):
        print("puzzle live: xdotool is missing", file=sys.stderr)
        return 1
    workdir = tempfile.mkdtemp(prefix="zumbo-puzzle-live-")
    xvfb = live_run.Xvfb()
    pooled = []
    try:
        for i in range(args.runs):
            cpu, periods = puzzle_run(args, xvfb, workdir, i)
            if not cpu:
                raise RuntimeError("no puzzle frames were logged")
            pooled += cpu
            print(f"puzzle live run {i + 1}: {len(cpu)} frames, period max {live_run.ms(max(periods))}, CPU/frame median "
                  f"{live_run.ms(statistics.median(cpu))} p99 {live_run.ms(live_run.percentile(cpu, 99))}",
                  flush=True)
    finally:
        xvfb.stop()
        shutil.rmtree(workdir, ignore_errors=True)
    print(f"Puzzle, live under Xvfb ({len(pooled)} frames of play pooled over {args.runs} runs): "
          f"CPU per frame without the wait (update, drawing, present) median "
          f"{live_run.ms(statistics.median(pooled))}, p99 {live_run.ms(live_run.percentile(pooled, 99))}")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except RuntimeError as e:
        print(f"puzzle live: {e}", file=sys.stderr)
        sys.exit(1)
