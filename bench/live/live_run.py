#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Figures of a live run of the real game in a real window under Xvfb.

    live_run.py BUILD_DIR [--runs N] [--seconds S] [--presses P] [--breakdown] [--figures FILE]

Starts its own Xvfb, then runs the game (BUILD_DIR/zumbo, from the
repository root) with the live shim preloaded:

  * N idle runs of S seconds on the title: frame periods and CPU per frame
    from the shim's present and wait times, start to first present, CPU use
    of the game and of the X server from /proc over a quiet stretch, and
    VmHWM read just before the game is told to quit (SIGTERM);
  * N key runs: P presses of Down through XTEST; the shim hashes the
    Start and Exit pictures at each present, and the first present whose
    pictures show the cursor's new place ends that press's latency;
  * with --breakdown, one more run that sums the CPU spent inside each
    wrapped SDL call.

Prints a line a run, then the table of the medians (see bench/figures.py),
or with --figures writes the figures for figures.py to gather. Reports figures and never fails on them; exits non-zero only when it could
not measure.
"""

import argparse
import collections
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the tree
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import figures as table_of_figures  # noqa: E402

PERIOD_NS = 1e9 / 60
# Frames of start-up left out of the steady figures: the first frame loads
# the pictures and the pacer restarts after it.
WARMUP_FRAMES = 10
# Bands through the middle of the Start and Exit pictures (232 x 80, centred
# at (400, 350) and (400, 450)); a rocking picture reaches about 62 px from
# its centre, so neither band ever sees the other picture.
PROBE_START = (284, 330, 232, 40)
PROBE_EXIT = (284, 430, 232, 40)
# A press whose effect has not shown by then counts as missed.
LATENCY_GIVE_UP_NS = 200e6


def now_ns():
    return time.clock_gettime_ns(time.CLOCK_MONOTONIC)


def percentile(values, q):
    """Linear interpolation between the closest ranks."""
    v = sorted(values)
    if not v:
        return float("nan")
    pos = (len(v) - 1) * q / 100.0
    lo = int(pos)
    hi = min(lo + 1, len(v) - 1)
    return v[lo] + (v[hi] - v[lo]) * (pos - lo)


def cpu_ns(pid):
    """CPU time of all threads of pid: scheduler run time in ns where the
    kernel keeps it, else utime + stime from /proc/<pid>/stat."""
    try:
        total = 0
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        return total
    except (OSError, ValueError, IndexError):
        pass
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])
    return ticks * 1e9 / os.sysconf("SC_CLK_TCK")


def vmhwm_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return None


class Xvfb:
    def __init__(self):
        read_fd, write_fd = os.pipe()
        # -noreset: between two runs the server has no client, and a reset
        # then loses what xdotool looks the next game's window up by.
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
             "-noreset"],
            pass_fds=[write_fd], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as f:
            number = f.readline().strip()
        if not number:
            self.stop()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


def parse_log(path):
    log = {"loaded": None, "presents": [], "waits": [], "calls": {}}
    with open(path) as f:
        for line in f:
            w = line.split()
            if w[0] == "loaded":
                log["loaded"] = int(w[1])
            elif w[0] == "present":
                log["presents"].append({"enter": int(w[1]), "exit": int(w[2]), "cpu": int(w[3]),
                                        "probe_cpu": int(w[4]), "hash": w[5:]})
            elif w[0] == "call":
                log["calls"][w[1]] = (int(w[2]), int(w[3]))
            elif w[0] == "wait":
                log["waits"].append({"enter": int(w[1]), "exit": int(w[2]), "cpu_enter": int(w[3]),
                                     "cpu_exit": int(w[4]), "deadline": int(w[5])})
    return log


class GameRun:
    """One process of the game under the shim, on the given display."""

    def __init__(self, args, xvfb, workdir, name, probe=False, calls=False):
        self.log_path = os.path.join(workdir, name + ".log")
        self.err_path = os.path.join(workdir, name + ".stderr")
        env = dict(os.environ)
        env.pop("WAYLAND_DISPLAY", None)
        env["DISPLAY"] = xvfb.display
        env["LD_PRELOAD"] = args.shim
        env["ZUMBO_LIVE_OUT"] = self.log_path
        if probe:
            env["ZUMBO_LIVE_PROBE"] = ";".join(",".join(map(str, r)) for r in (PROBE_START, PROBE_EXIT))
        if calls:
            env["ZUMBO_LIVE_CALLS"] = "1"
        self.err = open(self.err_path, "w")
        self.start_ns = now_ns()
        self.proc = subprocess.Popen([args.game], cwd=args.root, env=env,
                                     stdout=self.err, stderr=subprocess.STDOUT)

    def alive(self):
        return self.proc.poll() is None

    def quit(self):
        """SIGTERM becomes the game's quit event; the shim writes at exit."""
        if self.alive():
            self.proc.send_signal(signal.SIGTERM)
        try:
            code = self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            code = None
        self.err.close()
        if code != 0:
            with open(self.err_path) as f:
                raise RuntimeError(f"the game ended with {code}: {f.read().strip()[-500:]}")
        return parse_log(self.log_path)


def frame_figures(log, start_ns):
    presents = log["presents"]
    waits = log["waits"]
    if len(presents) < WARMUP_FRAMES + 2:
        raise RuntimeError(f"only {len(presents)} presents")
    times = [p["exit"] for p in presents[WARMUP_FRAMES:]]
    periods = [b - a for a, b in zip(times, times[1:])]
    # The work of frame k runs from the end of wait k-1 to the start of
    # wait k; the probe's own reading of pixels is not the game's.
    cpu = []
    for k in range(max(1, WARMUP_FRAMES), len(waits)):
        if waits[k - 1]["exit"] < 0 or k >= len(presents):
            continue
        cpu.append(waits[k]["cpu_enter"] - waits[k - 1]["cpu_exit"] - presents[k]["probe_cpu"])
    # How late the system woke the game after its deadline: the part of the
    # jitter that is the machine's, not the frame's work.
    late = [w["exit"] - w["deadline"] for w in waits[WARMUP_FRAMES:] if w["exit"] >= 0]
    # Time inside the present: the X server's share of the jitter.
    present_wall = [p["exit"] - p["enter"] for p in presents[WARMUP_FRAMES:]]
    return {
        "wake_late_p99": percentile(late, 99),
        "present_wall_p99": percentile(present_wall, 99),
        "frames": len(presents),
        "steady_frames": len(times),
        "period_mean": (times[-1] - times[0]) / (len(times) - 1),
        "period_p99_dev": percentile([abs(p - PERIOD_NS) for p in periods], 99),
        "period_min": min(periods),
        "period_max": max(periods),
        "cpu_frame_median": percentile(cpu, 50),
        "cpu_frame_p99": percentile(cpu, 99),
        "first_present": presents[0]["exit"] - start_ns,
        "loaded": log["loaded"] - start_ns,
    }


def idle_run(args, xvfb, workdir, index):
    run = GameRun(args, xvfb, workdir, f"idle{index}")
    try:
        # Quiet stretch in the middle of the run, away from start-up and exit.
        quiet_from = min(3.0, args.seconds / 4)
        quiet_len = min(5.0, args.seconds / 2)
        time.sleep(quiet_from)
        if not run.alive():
            raise RuntimeError("the game ended early")
        t0, g0, x0 = now_ns(), cpu_ns(run.proc.pid), cpu_ns(xvfb.proc.pid)
        time.sleep(quiet_len)
        t1, g1, x1 = now_ns(), cpu_ns(run.proc.pid), cpu_ns(xvfb.proc.pid)
        time.sleep(max(0.0, args.seconds - quiet_from - quiet_len))
        hwm = vmhwm_kb(run.proc.pid)
    finally:
        log = run.quit()
    figures = frame_figures(log, run.start_ns)
    figures["idle_cpu"] = 100.0 * (g1 - g0) / (t1 - t0)
    figures["xserver_cpu"] = 100.0 * (x1 - x0) / (t1 - t0)
    figures["vmhwm"] = hwm
    return figures


def breakdown_run(args, xvfb, workdir, seconds=5.0):
    """CPU per frame inside each wrapped SDL call, from a run of its own
    (timing every call costs a little)."""
    run = GameRun(args, xvfb, workdir, "calls", calls=True)
    try:
        time.sleep(seconds)
    finally:
        log = run.quit()
    frames = len(log["presents"])
    waits = log["waits"]
    total = (waits[-1]["cpu_enter"] - waits[0]["cpu_exit"]) / max(1, len(waits) - 1) if len(waits) > 1 else 0
    print(f"live: where a title frame's CPU goes ({frames} frames, all frames, {ms(total)} a frame "
          f"between waits; the first frame's loading included below):")
    for name, (count, cpu) in sorted(log["calls"].items(), key=lambda kv: -kv[1][1]):
        print(f"    {name:<30} {count / frames:6.1f} calls  {cpu / frames / 1e3:8.1f} us a frame")


def find_window(display, pid):
    env = dict(os.environ, DISPLAY=display)
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        out = subprocess.run(["xdotool", "search", "--pid", str(pid)], env=env,
                             capture_output=True, text=True).stdout.split()
        if out:
            return out[0]
        time.sleep(0.1)
    raise RuntimeError("the game's window did not appear")


def selections(presents):
    """Which entry each present shows selected: 0 Start, 1 Exit, None when
    unclear. The selected entry rocks; the other sits still, always with the
    same pixels."""
    exit_rest = presents[0]["hash"][1]  # the cursor starts on Start
    still_start = collections.Counter(p["hash"][0] for p in presents if p["hash"][1] != exit_rest)
    start_rest = still_start.most_common(1)[0][0] if still_start else None
    result = []
    for p in presents:
        start_still = p["hash"][0] == start_rest
        exit_still = p["hash"][1] == exit_rest
        # A rocking picture near its upright angle may match its still
        # pixels; only one still and one moving picture tell the cursor.
        if exit_still and not start_still:
            result.append(0)
        elif start_still and not exit_still:
            result.append(1)
        else:
            result.append(None)
    return result


def key_run(args, xvfb, workdir, index):
    run = GameRun(args, xvfb, workdir, f"keys{index}", probe=True)
    try:
        window = find_window(xvfb.display, run.proc.pid)
        time.sleep(0.5)
        env = dict(os.environ, DISPLAY=xvfb.display)
        out = subprocess.run([args.injector, window, str(args.presses), "40", "120", "260", str(1000 + index)],
                             env=env, capture_output=True, text=True, timeout=60)
        if out.returncode != 0:
            raise RuntimeError("key injector: " + out.stderr.strip())
        with open(os.path.join(workdir, f"keys{index}.presses"), "w") as f:
            f.write(out.stdout)
        time.sleep(0.3)
    finally:
        log = run.quit()
    presses = [int(w[1]) for w in (line.split() for line in out.stdout.splitlines()) if w[0] == "press"]
    presents = log["presents"]
    sel = selections(presents)
    latencies, missed = [], 0
    for t in presses:
        before = None
        k = 0
        while k < len(presents) and presents[k]["exit"] < t:
            if sel[k] is not None:
                before = sel[k]
            k += 1
        found = None
        while k < len(presents) and presents[k]["exit"] - t < LATENCY_GIVE_UP_NS:
            if sel[k] is not None and before is not None and sel[k] != before:
                found = presents[k]["exit"] - t
                break
            k += 1
        if found is None:
            missed += 1
        else:
            latencies.append(found)
    return {"latencies": latencies, "missed": missed, "presses": len(presses)}


def ms(ns):
    return f"{ns / 1e6:.3f} ms"


def locate_build(args, label):
    """Fills args.root, args.game and args.shim from args.build_dir; False
    (with a message) when the game or the shim is missing."""
    args.root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    build = os.path.abspath(args.build_dir)
    args.game = os.path.join(build, "zumbo")
    args.shim = os.path.join(build, "bench", "live", "libzumbo_live_shim.so")
    for path in (args.game, args.shim):
        if not os.path.exists(path):
            print(f"{label}: {path} is missing", file=sys.stderr)
            return False
    return True


def report(args, figures, notes):
    """The figures to args.figures for figures.py, or as a table on stdout."""
    if args.figures:
        table_of_figures.write(args.figures, figures, notes)
    else:
        print()
        print("\n".join(table_of_figures.table(figures, notes)))


def run_main(main, label):
    try:
        sys.exit(main())
    except RuntimeError as e:
        print(f"{label}: {e}", file=sys.stderr)
        sys.exit(1)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build_dir")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=12.0, help="length of each idle run")
    parser.add_argument("--presses", type=int, default=30, help="presses of Down in each key run")
    parser.add_argument("--keep", action="store_true", help="keep the shim's logs and print where")
    parser.add_argument("--breakdown", action="store_true", help="also a run that times each wrapped SDL call")
    parser.add_argument("--figures", metavar="FILE",
                        help="write the figures to FILE for figures.py instead of printing their table")
    args = parser.parse_args()
    if not locate_build(args, "live"):
        return 1
    args.injector = os.path.join(os.path.abspath(args.build_dir), "bench", "live", "live_key_injector")
    have_keys = os.path.exists(args.injector) and shutil.which("xdotool")
    if not have_keys:
        print("live: no key injector or xdotool; latency is not measured", file=sys.stderr)

    with open("/proc/loadavg") as f:
        # Other work on the machine shows up as late wake-ups and jitter.
        print(f"live: load average before the runs {' '.join(f.read().split()[:3])}, {os.cpu_count()} cores",
              flush=True)
    workdir = tempfile.mkdtemp(prefix="zumbo-live-")
    xvfb = Xvfb()
    try:
        idle = []
        for i in range(args.runs):
            f = idle_run(args, xvfb, workdir, i)
            idle.append(f)
            print(f"live idle run {i + 1}: {f['frames']} frames, period mean {ms(f['period_mean'])} "
                  f"(min {ms(f['period_min'])}, max {ms(f['period_max'])}), p99 |dev| {ms(f['period_p99_dev'])}, "
                  f"p99 wake-up after deadline {ms(f['wake_late_p99'])}, p99 inside the present {ms(f['present_wall_p99'])}, "
                  f"CPU/frame median {ms(f['cpu_frame_median'])} p99 {ms(f['cpu_frame_p99'])}, "
                  f"idle CPU {f['idle_cpu']:.2f} % (X server {f['xserver_cpu']:.2f} %), "
                  f"shim loaded {ms(f['loaded'])}, first present {ms(f['first_present'])}, "
                  f"VmHWM {f['vmhwm'] / 1024:.1f} MB", flush=True)
        if args.breakdown:
            breakdown_run(args, xvfb, workdir)
        keys = []
        if have_keys:
            for i in range(args.runs):
                k = key_run(args, xvfb, workdir, i)
                keys.append(k)
                lat = k["latencies"]
                print(f"live key run {i + 1}: {k['presses']} presses, {len(lat)} seen, {k['missed']} missed, "
                      f"latency median {ms(percentile(lat, 50))} max {ms(max(lat)) if lat else 'n/a'}",
                      flush=True)
    finally:
        xvfb.stop()
    if args.keep:
        print(f"live: logs kept in {workdir}")
    else:
        shutil.rmtree(workdir, ignore_errors=True)

    def med(key):
        return statistics.median(f[key] for f in idle)

    figures = {
        "first_present_ms": med("first_present") / 1e6,
        "title_cpu_frame_median_ms": med("cpu_frame_median") / 1e6,
        "title_cpu_frame_p99_ms": med("cpu_frame_p99") / 1e6,
        "period_mean_ms": med("period_mean") / 1e6,
        "period_p99_dev_ms": med("period_p99_dev") / 1e6,
        "title_cpu_pct": med("idle_cpu"),
        "title_xserver_pct": med("xserver_cpu"),
        "title_vmhwm_mib": med("vmhwm") / 1024,
    }
    notes = [f"title: medians of {args.runs} runs of {args.seconds:g} s, the first {WARMUP_FRAMES} frames "
             "left out of the frame figures"]
    runs_with_presses = [k for k in keys if k["latencies"]]
    if runs_with_presses:
        # A run's max is its worst press; the median over the runs keeps one
        # stalled press on a busy machine from standing for all of them.
        figures["latency_median_ms"] = statistics.median(percentile(k["latencies"], 50) for k in runs_with_presses) / 1e6
        figures["latency_max_ms"] = statistics.median(max(k["latencies"]) for k in runs_with_presses) / 1e6
        pooled = [x for k in keys for x in k["latencies"]]
        missed = sum(k["missed"] for k in keys)
        notes.append(f"key latency: medians over {len(runs_with_presses)} runs of {args.presses} presses; "
                     f"max of all {len(pooled)} presses {ms(max(pooled))}" + (f", {missed} missed" if missed else ""))
    report(args, figures, notes)
    return 0


if __name__ == "__main__":
    run_main(main, "live")
