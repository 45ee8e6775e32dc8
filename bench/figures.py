#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The table of the game's figures, each beside its goal.

    figures.py [--out FILE] PATH...

Each PATH is a figures file written by one of the bench scripts (--figures),
a Google Benchmark JSON output (--benchmark_out), or a folder holding such
files. Figures that no file gave are left out of the table. Prints the
table; writes it to FILE too only when asked. Marks each figure against its
goal and never fails on one; exits non-zero only when a file cannot be read.

The scripts under bench/ import table() to print their own figures the
same way when run on their own.
"""

import argparse
import json
import os
import sys

PERIOD_MS = 1000.0 / 60


def below(limit):
    return lambda v: v < limit


# One row a figure: key, label, value format, goal as shown, the check (None
# when there is no goal, and the figure stands for itself or beside another).
# One row a figure, in the order printed; the rows are alike by design.
ROWS = [
    ("replay_fps", "zumbo-replay --quiet, frames per second", "{:,.0f}", "-", None),
    ("windows_replay_fps_wine", "zumbo-replay.exe --quiet under Wine, frames/s", "{:,.0f}", "-", None),
    ("windows_replay_fps_native", "  beside it: the Linux tool, same run", "{:,.0f}", "-", None),
    ("windows_zip_mib", "Windows zip", "{:.2f} MiB", "-", None),
    ("windows_setup_mib", "Windows installer", "{:.2f} MiB", "-", None),
    ("findmatches_ratio", "FindMatches worst board, literal scan / fast", "{:.1f} x", "-", None),
    ("first_present_ms", "start to first frame", "{:.1f} ms", "< 140 ms", below(140)),
    ("title_cpu_frame_median_ms", "CPU per frame, title, median", "{:.3f} ms", "-", None),
    ("title_cpu_frame_p99_ms", "CPU per frame, title, p99", "{:.3f} ms", "-", None),
    ("puzzle_cpu_frame_median_ms", "CPU per frame, playing, median", "{:.3f} ms", "-", None),
    ("puzzle_cpu_frame_p99_ms", "CPU per frame, playing, p99", "{:.3f} ms", "-", None),
    ("period_mean_ms", "frame period, mean (title)", "{:.3f} ms", "16.667 ms +- 0.1 %",
     lambda v: abs(v / PERIOD_MS - 1) <= 0.001),
    ("period_p99_dev_ms", "frame period, p99 |deviation| (title)", "{:.3f} ms", "< 1 ms", below(1)),
    ("title_cpu_pct", "CPU of one core, title animating", "{:.2f} %", "< 0.9 %", below(0.9)),
    ("title_xserver_pct", "  beside it: the X server (Xvfb)", "{:.2f} %", "-", None),
    ("title_with_x_pct", "title, game + X server, beside the peers", "{:.2f} %", "< best peer", None),
    ("best_peer_title_with_x_pct", "  the best peer's first screen, same run", "{:.2f} %", "-", None),
    ("puzzle_cpu_pct", "CPU of one core, playing", "{:.2f} %", "< 1.6 %", below(1.6)),
    ("puzzle_xserver_pct", "  beside it: the X server (Xvfb)", "{:.2f} %", "-", None),
    ("title_vmhwm_mib", "peak memory (VmHWM), title", "{:.1f} MiB", "< 21 MiB", below(21)),
    ("puzzle_vmhwm_mib", "peak memory (VmHWM), playing", "{:.1f} MiB", "< 21 MiB", below(21)),
    ("sound_on_cpu_pct", "CPU of one core, playing, sound on (PulseAudio)", "{:.2f} %", "-", None),
    ("sound_muted_cpu_pct", "  sound switched off (M)", "{:.2f} %", "-", None),
    ("sound_none_cpu_pct", "  no sound device", "{:.2f} %", "-", None),
    ("sound_cost_cpu_pct", "  sound's cost: on minus no device", "{:.2f} %", "< 0.3 %", below(0.3)),
    ("sound_cost_cpu_pct_lo", "    lowest round", "{:.2f} %", "-", None),
    ("sound_cost_cpu_pct_hi", "    highest round", "{:.2f} %", "-", None),
    ("sound_threads_cpu_pct", "    the sound's threads alone (all but the game's own)", "{:.2f} %", "-", None),
    ("sound_server_cpu_pct", "  beside it: the sound server", "{:.2f} %", "-", None),
    ("sound_sdl_cpu_pct", "  sound on through SDL's PulseAudio client", "{:.2f} %", "-", None),
    ("sound_sdl_cost_cpu_pct", "  its cost: on minus no device", "{:.2f} %", "-", None),
    ("sound_sdl_cost_cpu_pct_lo", "    lowest round", "{:.2f} %", "-", None),
    ("sound_sdl_cost_cpu_pct_hi", "    highest round", "{:.2f} %", "-", None),
    ("sound_sdl_threads_cpu_pct", "    the sound's threads alone (all but the game's own)", "{:.2f} %", "-", None),
    ("sound_sdl_server_cpu_pct", "    beside it: the sound server", "{:.2f} %", "-", None),
    ("sound_on_vmhwm_mib", "peak memory (VmHWM), playing, sound on", "{:.1f} MiB", "-", None),
    ("sound_cost_mib", "  sound's cost: on minus no device", "{:.2f} MiB", "< 2 MiB", below(2)),
    ("sound_sdl_cost_mib", "  the same through SDL's PulseAudio client", "{:.2f} MiB", "-", None),
    ("sound_latency_ms", "cue's frame to its first sample at the sink, median", "{:.1f} ms", "-", None),
    ("sound_latency_after_silence_ms", "  cues after 0.5 s of silence (device asleep)", "{:.1f} ms", "-", None),
    ("sound_sdl_latency_ms", "  the same through SDL's PulseAudio client", "{:.1f} ms", "-", None),
    ("sound_sdl_latency_after_silence_ms", "  and its cues after 0.5 s of silence", "{:.1f} ms", "-", None),
    ("sound_path_silent_cpu_pct", "the cues without the game: SDL's device playing nothing", "{:.2f} %", "-", None),
    ("sound_path_ours_cpu_pct", "  our mixer through SDL's audio", "{:.2f} %", "-", None),
    ("sound_path_sdl_mixer_cpu_pct", "  SDL2_mixer", "{:.2f} %", "-", None),
    ("sound_path_pulse_cpu_pct", "  our mixer in our own PulseAudio stream", "{:.2f} %", "-", None),
    ("sound_path_silent_vmhwm_mib", "  peak memory, device playing nothing", "{:.1f} MiB", "-", None),
    ("sound_path_ours_vmhwm_mib", "  peak memory, our mixer", "{:.1f} MiB", "-", None),
    ("sound_path_sdl_mixer_vmhwm_mib", "  peak memory, SDL2_mixer", "{:.1f} MiB", "-", None),
    ("sound_path_pulse_vmhwm_mib", "  peak memory, our own stream", "{:.1f} MiB", "-", None),
    ("sound_path_ours_latency_ms", "  play call to its block, our mixer, median", "{:.1f} ms", "-", None),
    ("sound_path_sdl_mixer_latency_ms", "  play call to its block, SDL2_mixer, median", "{:.1f} ms", "-", None),
    ("sound_path_pulse_latency_ms", "  play call to its block, our own stream, median", "{:.1f} ms", "-", None),
    ("latency_median_ms", "key (XTEST) to present, median", "{:.2f} ms", "< 10 ms", below(10)),
    ("latency_max_ms", "key (XTEST) to present, max", "{:.2f} ms", "< 18 ms", below(18)),
    ("server_verify_cpu_ms", "server: verifying a five-minute run, one core", "{:.1f} ms", "< 50 ms", below(50)),
    ("server_sqlite_scores_rps", "server, SQLite: GET /api/scores at 64 connections", "{:,.0f}/s", "-", None),
    ("server_sqlite_scores_p99_ms", "  p99 latency", "{:.2f} ms", "< 10 ms", below(10)),
    ("server_sqlite_verified_per_s_core", "  five-minute runs verified a second a core", "{:.1f}", "-", None),
    ("server_sqlite_server_vmhwm_mib", "  peak memory of the server", "{:.1f} MiB", "-", None),
    ("server_pg_scores_rps", "server, PostgreSQL: GET /api/scores at 64 connections", "{:,.0f}/s", "-", None),
    ("server_pg_scores_p99_ms", "  p99 latency", "{:.2f} ms", "< 10 ms", below(10)),
    ("server_pg_verified_per_s_core", "  five-minute runs verified a second a core", "{:.1f}", "-", None),
    ("server_pg_server_vmhwm_mib", "  peak memory of the server", "{:.1f} MiB", "-", None),
    ("server_verifier_vmhwm_mib", "server: peak memory of a verifier process", "{:.1f} MiB", "-", None),
]


def table(figures, notes=()):
    """The table as a list of lines: figure, value, goal, mark."""
    rows = []
    for key, label, fmt, goal, check in ROWS:
        if key not in figures or figures[key] is None:
            continue
        value = figures[key]
        mark = "" if check is None else ("✔" if check(value) else "✘")
        rows.append((label, fmt.format(value), goal, mark))
    if not rows:
        return ["(no figures)"]
    widths = [max(len(r[i]) for r in rows + [("figure", "value", "goal", "")]) for i in range(3)]
    lines = [f"{'figure':<{widths[0]}}  {'value':>{widths[1]}}  goal",
             f"{'-' * widths[0]}  {'-' * widths[1]}  {'-' * widths[2]}  -"]
    for label, value, goal, mark in rows:
        lines.append(f"{label:<{widths[0]}}  {value:>{widths[1]}}  {goal:<{widths[2]}}  {mark}".rstrip())
    return lines + [f"  {n}" for n in notes]


def median(values):
    v = sorted(values)
    if not v:
        raise ValueError("median of nothing")
    mid = len(v) // 2
    return v[mid] if len(v) % 2 else (v[mid - 1] + v[mid]) / 2


def from_google_benchmark(data):
    """FindMatches on the board that costs it the most, against the literal
    scan on the same board: medians of the repetitions, CPU time (the wall
    time of a shared machine says more about the neighbours)."""
    times = {}
    for b in data.get("benchmarks", []):
        run = b.get("run_name", b["name"])
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") != "median":
                continue
        elif any(x.get("run_type") == "aggregate" for x in data["benchmarks"]):
            continue
        name, _, board = run.partition("/")
        times.setdefault((name, board), []).append(b["cpu_time"])
    fast = {board: median(t) for (name, board), t in times.items() if name == "FindMatchesFast"}
    literal = {board: median(t) for (name, board), t in times.items() if name == "FindMatchesRescan"}
    boards = [b for b in fast if b in literal]
    if not boards:
        return {}, []
    worst = max(boards, key=lambda b: fast[b])
    unit = data["benchmarks"][0].get("time_unit", "ns")
    notes = [f"FindMatches worst board: {worst}, {fast[worst]:.0f} {unit} against {literal[worst]:.0f} {unit}; "
             "other boards " + ", ".join(f"{b} {literal[b] / fast[b]:.1f} x" for b in boards if b != worst)]
    return {"findmatches_ratio": literal[worst] / fast[worst]}, notes


def load(paths):
    figures, notes = {}, []
    files = []
    for path in paths:
        if os.path.isdir(path):
            files += sorted(os.path.join(path, f) for f in os.listdir(path) if f.endswith(".json"))
        else:
            files.append(path)
    for path in files:
        with open(path) as f:
            data = json.load(f)
        if "benchmarks" in data:
            got, more = from_google_benchmark(data)
        else:
            got, more = data.get("figures", {}), data.get("notes", [])
        figures.update(got)
        notes += more
    return figures, notes


def write(path, figures, notes=()):
    """A figures file as the table reads it."""
    with open(path, "w") as f:
        json.dump({"figures": figures, "notes": list(notes)}, f, indent=1)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("paths", nargs="+")
    parser.add_argument("--out", help="also write the table to this file")
    args = parser.parse_args()
    try:
        figures, notes = load(args.paths)
    except (OSError, ValueError, KeyError) as e:
        print(f"figures: {e}", file=sys.stderr)
        return 1
    lines = table(figures, notes)
    print("\n".join(lines))
    if args.out:
        with open(args.out, "w") as f:
            f.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
