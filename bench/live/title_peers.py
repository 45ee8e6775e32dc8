#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The first screen of Zumbo beside two other falling-block games, one run.

    title_peers.py BUILD_DIR [--runs N] [--settle S] [--seconds S] [--no-install] [--figures FILE]

Each launch gets a fresh Xvfb: the game starts, is left alone for --settle
seconds on its first screen, then the CPU of the game (all its threads) and
of the X server is read from /proc over --seconds. The games take turns,
launch by launch, so a change in the machine's load falls on all of them
alike; the figures are medians of N launches. Sound is off for every game
(no audio driver), so no game pays for mixing.

The peers are Debian's `cuyo` and `ltris`; this script installs them when
they are missing (and only this script: the game needs neither). Each runs
with a private empty HOME, so no settings of a previous run apply.

Beside them runs bench/live/present_floor (built into BUILD_DIR/bench/live/)
when it is there: an SDL window that only pumps its events and presents one
rectangle the size of the title's rocking entry at 60 Hz, what any animated
first screen pays for being shown; and the same window presenting nothing.

Prints a table: game CPU, X server CPU and their sum, and Zumbo's sum against
the best peer's. Reports figures and never fails on them; exits non-zero only
when it could not measure.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from live_run import Xvfb, cpu_ns, now_ns, report  # noqa: E402

PEERS = [("Cuyo", "cuyo", "/usr/games/cuyo"), ("LTris", "ltris", "/usr/games/ltris")]


def install_peers():
    missing = [package for _, package, path in PEERS if not os.path.exists(path)]
    if not missing:
        return
    command = ["apt-get", "install", "-y", "--no-install-recommends"] + missing
    if os.geteuid() != 0:
        if not shutil.which("sudo"):
            print(f"peers: {' '.join(missing)} missing and no way to install them", file=sys.stderr)
            return
        command = ["sudo", "-n"] + command
    print(f"peers: installing {' '.join(missing)} (Debian packages, for this comparison only)", flush=True)
    subprocess.run(command, env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"),
                   stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT)


def measure(command, cwd, settle, seconds):
    """Game and X server CPU, % of one core, over a quiet stretch of one launch."""
    xvfb = Xvfb()
    home = tempfile.mkdtemp(prefix="zumbo-peer-home-")
    env = dict(os.environ)
    env.pop("WAYLAND_DISPLAY", None)
    env.update(DISPLAY=xvfb.display, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local/share"), SDL_AUDIODRIVER="none")
    proc = subprocess.Popen(command, cwd=cwd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(settle)
        if proc.poll() is not None:
            raise RuntimeError(f"{command[0]} ended early with {proc.returncode}")
        t0, g0, x0 = now_ns(), cpu_ns(proc.pid), cpu_ns(xvfb.proc.pid)
        time.sleep(seconds)
        t1, g1, x1 = now_ns(), cpu_ns(proc.pid), cpu_ns(xvfb.proc.pid)
        if proc.poll() is not None:
            raise RuntimeError(f"{command[0]} ended during the measurement")
    finally:
        if proc.poll() is None:
            proc.terminate()
            try:
                proc.wait(10)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        xvfb.stop()
        shutil.rmtree(home, ignore_errors=True)
    return 100.0 * (g1 - g0) / (t1 - t0), 100.0 * (x1 - x0) / (t1 - t0)


def main():
    # Each live script stands alone, with its own options (live_run.py's are alike).
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build_dir")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--settle", type=float, default=3.0, help="seconds on the first screen before measuring")
    parser.add_argument("--seconds", type=float, default=6.0, help="length of the measured stretch")
    parser.add_argument("--no-install", action="store_true", help="compare with the peers already installed only")
    parser.add_argument("--figures", metavar="FILE", help="also write Zumbo's and the best peer's sums to FILE")
    args = parser.parse_args()

    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    game = os.path.join(os.path.abspath(args.build_dir), "zumbo")
    if not os.path.exists(game):
        print(f"peers: {game} is missing", file=sys.stderr)
        return 1
    if not args.no_install:
        install_peers()
    games = [("Zumbo", [game], root)]
    floor = os.path.join(os.path.abspath(args.build_dir), "bench", "live", "present_floor")
    if os.path.exists(floor):
        games += [("Floor", [floor], None), ("Pump", [floor, "pump"], None)]
    for name, _, path in PEERS:
        if os.path.exists(path):
            games.append((name, [path], None))
        else:
            print(f"peers: {path} is missing; {name} is left out", file=sys.stderr)

    with open("/proc/loadavg") as f:
        print(f"peers: load average before the runs {' '.join(f.read().split()[:3])}, {os.cpu_count()} cores",
              flush=True)
    results = {name: [] for name, _, _ in games}
    for run in range(args.runs):
        for name, command, cwd in games:
            game_pct, x_pct = measure(command, cwd, args.settle, args.seconds)
            results[name].append((game_pct, x_pct))
            print(f"peers run {run + 1}: {name:<6} game {game_pct:5.2f} %  X server {x_pct:5.2f} %", flush=True)

    print()
    print(f"The first screen left alone: CPU of one core, medians of {args.runs} launches "
          f"({args.seconds:g} s each after {args.settle:g} s), fresh Xvfb each")
    print(f"  {'game':<6} {'game':>8} {'X server':>9} {'together':>9}")
    sums = {}
    for name, _, _ in games:
        g = statistics.median(r[0] for r in results[name])
        x = statistics.median(r[1] for r in results[name])
        sums[name] = statistics.median(r[0] + r[1] for r in results[name])
        print(f"  {name:<6} {g:7.2f} % {x:8.2f} % {sums[name]:8.2f} %")
    if "Floor" in sums:
        print("  (Floor: a window presenting one 248 x 130 rectangle at 60 Hz, nothing else; "
              "Pump: the same window presenting nothing)")
    peers = {name: s for name, s in sums.items() if name not in ("Zumbo", "Floor", "Pump")}
    figures = {"title_with_x_pct": sums["Zumbo"]}
    if peers:
        best = min(peers, key=peers.get)
        verdict = "below" if sums["Zumbo"] < peers[best] else "NOT below"
        print(f"  Zumbo {sums['Zumbo']:.2f} % is {verdict} the best peer, {best} {peers[best]:.2f} %")
        figures["best_peer_title_with_x_pct"] = peers[best]
    if args.figures:
        report(argparse.Namespace(figures=args.figures), figures,
               [f"title beside peers: medians of {args.runs} launches, game + X server"])
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except RuntimeError as e:
        print(f"peers: {e}", file=sys.stderr)
        sys.exit(1)
