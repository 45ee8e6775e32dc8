#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""CPU of the real game in the puzzle scene, in a real window under Xvfb,
with the live shim preloaded (see live_run.py).

    puzzle_live.py BUILD_DIR [--runs N] [--seconds S] [--figures FILE]

Each run presses Z on the title, lets the fade pass, then plays S seconds
with real key events (one xdotool process reading a script of keys):
turns, sideways steps and Down held in bursts, so pieces fall, lock, clear
and settle. Over that stretch of play it takes the CPU time of a frame's
update, drawing and present without the frame wait (median and p99, from
the shim), the CPU use of the game and of the X server (from /proc, as on
the title), and VmHWM just before the game is told to quit. Prints a line a
run, then the table of the medians over the runs (see bench/figures.py),
or with --figures writes the figures for figures.py to gather. Reports
figures, never fails on them; exits non-zero only when it could not measure.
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

sys.dont_write_bytecode = True  # no __pycache__ in the tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import live_run  # noqa: E402


def xdo(display, *args):
    subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=display), check=False,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


# Where each piece goes, in columns from the spawn column (the well has four
# on either side). A game ends when the spawn cell fills, so the pieces go
# everywhere but there, spread evenly: the well fills slowly and the stretch
# stays in play instead of reaching the game-over screen and the title, where
# Down and a turn would choose Exit.
PLACES = [-4, -3, -2, -1, 1, 2, 3, 4]


def play_script(seconds, seed):
    """xdotool commands for about `seconds` of play: a turn now and then,
    steps sideways to the piece's place, then Down held for a while. One
    process reads them all, so the X server's figure is not that of starting
    a client for every key."""
    rng = random.Random(seed)
    lines, planned, places = [], 0.0, []
    while planned < seconds:
        if not places:
            places = PLACES[:]
            rng.shuffle(places)
        place = places.pop()
        if rng.randrange(2):
            lines += ["key --delay 40 " + rng.choice(["z", "x"]), "sleep 0.04"]
            planned += 0.08
        # A step a press; the pause outlasts the game's delay between steps.
        for _ in range(abs(place)):
            lines += ["key --delay 40 " + ("Left" if place < 0 else "Right"), "sleep 0.04"]
            planned += 0.08
        held, gap = rng.uniform(0.3, 0.8), rng.uniform(0.2, 0.5)
        lines += ["keydown Down", f"sleep {held:.3f}", "keyup Down", f"sleep {gap:.3f}"]
        planned += held + gap
    return "\n".join(lines) + "\n"


def puzzle_run(args, xvfb, workdir, index):
    run = live_run.GameRun(args, xvfb, workdir, f"puzzle{index}")
    try:
        window = live_run.find_window(xvfb.display, run.proc.pid)
        time.sleep(0.5)
        xdo(xvfb.display, "windowfocus", "--sync", window)
        xdo(xvfb.display, "key", "--delay", "60", "z")
        time.sleep(1.5)  # the title's fade: 54 frames
        if not run.alive():
            raise RuntimeError("the game ended on the title")
        keys = play_script(args.seconds, 1000 + index)
        start, g0, x0 = live_run.now_ns(), live_run.cpu_ns(run.proc.pid), live_run.cpu_ns(xvfb.proc.pid)
        subprocess.run(["xdotool", "-"], input=keys, text=True, env=dict(os.environ, DISPLAY=xvfb.display),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        stop, g1, x1 = live_run.now_ns(), live_run.cpu_ns(run.proc.pid), live_run.cpu_ns(xvfb.proc.pid)
        if not run.alive():
            raise RuntimeError("the game ended during the run")
        hwm = live_run.vmhwm_kb(run.proc.pid)
        if args.screenshot:
            subprocess.run(["import", "-window", "root", f"{args.screenshot}-{index + 1}.png"],
                           env=dict(os.environ, DISPLAY=xvfb.display), check=False)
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
    if not cpu:
        raise RuntimeError("no puzzle frames were logged")
    return {
        "frames": len(cpu),
        "period_max": max(periods),
        "cpu_frame_median": statistics.median(cpu),
        "cpu_frame_p99": live_run.percentile(cpu, 99),
        "cpu_pct": 100.0 * (g1 - g0) / (stop - start),
        "xserver_pct": 100.0 * (x1 - x0) / (stop - start),
        "vmhwm": hwm,
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build_dir")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=15.0)
    parser.add_argument("--screenshot", metavar="PREFIX",
                        help="a screenshot of the screen at the end of each stretch of play, to PREFIX-N.png")
    parser.add_argument("--figures", metavar="FILE",
                        help="write the figures to FILE for figures.py instead of printing their table")
    args = parser.parse_args()
    if not live_run.locate_build(args, "puzzle live"):
        return 1
    if not shutil.which("xdotool"):
        print("puzzle live: xdotool is missing", file=sys.stderr)
        return 1
    workdir = tempfile.mkdtemp(prefix="zumbo-puzzle-live-")
    xvfb = live_run.Xvfb()
    runs = []
    try:
        for i in range(args.runs):
            r = puzzle_run(args, xvfb, workdir, i)
            runs.append(r)
            ms = live_run.ms
            print(f"puzzle live run {i + 1}: {r['frames']} frames, period max {ms(r['period_max'])}, "
                  f"CPU/frame median {ms(r['cpu_frame_median'])} p99 {ms(r['cpu_frame_p99'])}, "
                  f"CPU {r['cpu_pct']:.2f} % (X server {r['xserver_pct']:.2f} %), VmHWM {r['vmhwm'] / 1024:.1f} MiB",
                  flush=True)
    finally:
        xvfb.stop()
        shutil.rmtree(workdir, ignore_errors=True)

    # The medians as live_run.py takes them: each live script stands alone.
    def med(key):
        return statistics.median(r[key] for r in runs)

    figures = {
        "puzzle_cpu_frame_median_ms": med("cpu_frame_median") / 1e6,
        "puzzle_cpu_frame_p99_ms": med("cpu_frame_p99") / 1e6,
        "puzzle_cpu_pct": med("cpu_pct"),
        "puzzle_xserver_pct": med("xserver_pct"),
        "puzzle_vmhwm_mib": med("vmhwm") / 1024,
    }
    notes = [f"playing: medians of {args.runs} runs of {args.seconds:g} s of play with real keys"]
    live_run.report(args, figures, notes)
    return 0


if __name__ == "__main__":
    live_run.run_main(main, "puzzle live")
