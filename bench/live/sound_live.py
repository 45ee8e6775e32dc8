#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Figures of the game's sound in a live run: the real game in a real window
under Xvfb, its sound going to a private PulseAudio with a null sink.

    sound_live.py BUILD_DIR [--rounds N] [--figures FILE]

Plays tests/sound/chain_two.script frame-exactly (the sound test's key shim)
three ways: sound on through PulseAudio, sound switched off with M (no device
opened), and no device at all (SDL's dummy driver). The ways take turns, in
N rounds (3 unless told), each round in another order so that none always
runs first. From frame 120 to frame 900 of each run: the game's CPU as a
share of one core, read from its process CPU clock (nanoseconds, threads
that have ended included; /proc's ticks of 10 ms were a tenth of the figure
over this span), and the sound server's beside it when sound is on; VmHWM
just before the game is closed. Each figure is the median over the rounds;
sound's cost (on minus no device) is the median of each round's own
difference, with the lowest and highest beside it, and beside that the same
difference for the game's threads other than its own (the sound's: the
output's and the one that opens and closes it), which leaves out the
drawing thread, the noisiest part of the whole. The sound test's own run
gives the latency from a cue's frame to its first sample at the sink
(median over the run's cues, and over those that came after half a second
of silence, when the device was asleep).

Then the same cues without the game, played by our mixer and by SDL2_mixer
through SDL's audio, a device of SDL's playing nothing beside them, and our
mixer in a PulseAudio stream of our own (bench/live/sound_paths.cpp), taking
turns twice: each way's CPU, peak memory and the time from a play call to
the block that carries it. Reports figures,
never fails on them.
"""
import argparse
import os
import shutil
import json
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import figures as table_of_figures  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TICK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    # The CPU clock of another process: clockid (~pid << 3) | CPUCLOCK_SCHED,
    # what clock_getcpuclockid(3) gives.
    try:
        return time.clock_gettime((~pid << 3) | 2)
    except OSError:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICK


def main_thread_seconds(pid):
    # The game's own thread alone (the scheduler's nanoseconds on a CPU).
    with open("/proc/%d/task/%d/schedstat" % (pid, pid)) as f:
        return int(f.read().split()[0]) / 1e9


def vmhwm_mib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def last_frame(path):
    try:
        with open(path) as f:
            lines = f.read().splitlines()
        return int(lines[-1].split()[1]) if lines else -1
    except (OSError, ValueError, IndexError):
        return -1


def wait_frame(path, frame, proc, limit=90):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        if last_frame(path) >= frame:
            return True
        if proc.poll() is not None:
            return False
        time.sleep(0.05)
    return False


def run(build, tmp, env, name, pulse_pid):
    frames = os.path.join(tmp, "frames." + name)
    game_env = dict(env, ZUMBO_KEYS_SCRIPT=os.path.join(ROOT, "tests/sound/chain_two.script"),
                    ZUMBO_FRAMES_OUT=frames, LD_PRELOAD=os.path.join(build, "tests/frame-keys-shim.so"))
    proc = subprocess.Popen([os.path.join(build, "zumbo")], cwd=ROOT, env=game_env,
                            stderr=subprocess.DEVNULL)
    try:
        if not wait_frame(frames, 120, proc):
            return None
        t0, c0, m0 = time.monotonic(), cpu_seconds(proc.pid), main_thread_seconds(proc.pid)
        p0 = cpu_seconds(pulse_pid) if pulse_pid else 0
        if not wait_frame(frames, 900, proc):
            return None
        wall = time.monotonic() - t0
        got = {"cpu": 100 * (cpu_seconds(proc.pid) - c0) / wall, "vmhwm": vmhwm_mib(proc.pid)}
        got["others"] = got["cpu"] - 100 * (main_thread_seconds(proc.pid) - m0) / wall
        if pulse_pid:
            got["server"] = 100 * (cpu_seconds(pulse_pid) - p0) / wall
        return got
    finally:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()


def paths(build, env):
    """Medians over two turns of each way of playing the script's cues."""
    lines = subprocess.run([os.path.join(build, "tools/zumbo-replay"), "--seed", "0", "--script",
                            os.path.join(ROOT, "tests/sound/chain_two.script"), "--frames", "960", "--sounds"],
                           check=True, capture_output=True).stdout.decode().splitlines()
    schedule = "".join("%d %s\n" % (o["f"], name) for o in map(json.loads, lines) for name in o["sounds"])
    got = {}
    for _ in range(2):
        for way in ("silent", "ours", "sdl_mixer", "pulse"):
            run = subprocess.run([os.path.join(build, "bench/live/sound_paths"), way, os.path.join(ROOT, "resource")],
                                 input=schedule.encode(), env=env, capture_output=True)
            if run.returncode != 0:
                print("sound_paths %s: %s" % (way, run.stderr.decode().strip()), file=sys.stderr)
                continue
            for line in run.stdout.decode().splitlines():
                key, value = line.split()
                got.setdefault((way, key), []).append(float(value))
    return {k: statistics.median(v) for k, v in got.items()}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--figures")
    parser.add_argument("--verbose", action="store_true", help="each run's figures on stderr")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    tmp = tempfile.mkdtemp()
    procs = []
    latency, ways, rounds = {}, {}, []
    try:
        read_fd, write_fd = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1024x768x24",
                                 "-nolisten", "tcp", "-noreset"], pass_fds=(write_fd,),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        procs.append(xvfb)
        os.close(write_fd)
        display = os.read(read_fd, 64).decode().strip()
        runtime = os.path.join(tmp, "run")
        os.makedirs(runtime, mode=0o700)
        env = dict(os.environ, DISPLAY=":" + display, XDG_RUNTIME_DIR=runtime,
                   PULSE_RUNTIME_PATH=os.path.join(runtime, "pulse"), XDG_DATA_HOME=os.path.join(tmp, "data"))
        pulse = subprocess.Popen(["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                                  "--disable-shm=yes", "-L", "module-null-sink sink_name=zumbo_sink rate=48000",
                                  "-L", "module-native-protocol-unix", "--log-target=file:" + os.path.join(tmp, "pa.log")],
                                 env=dict(env, HOME=tmp), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        procs.append(pulse)
        for _ in range(100):
            if subprocess.run(["pactl", "info"], env=env, capture_output=True).returncode == 0:
                break
            time.sleep(0.1)

        muted_data = os.path.join(tmp, "muted")
        os.makedirs(os.path.join(muted_data, "zumbo"))
        with open(os.path.join(muted_data, "zumbo", "sound"), "w") as f:
            f.write("sound off\nvolume 7\n")
        ways_env = {"on": (dict(env, SDL_AUDIODRIVER="pulseaudio"), pulse.pid),
                    "muted": (dict(env, SDL_AUDIODRIVER="pulseaudio", XDG_DATA_HOME=muted_data), None),
                    "none": (dict(env, SDL_AUDIODRIVER="dummy"), None)}
        order = list(ways_env)
        for r in range(args.rounds):
            got = {}
            for name in order[r % len(order):] + order[:r % len(order)]:
                way_env, server = ways_env[name]
                got[name] = run(build, tmp, way_env, "%s.%d" % (name, r), server)
                if args.verbose and got[name]:
                    print("round %d %-5s %s" % (r + 1, name, " ".join(
                        "%s %.3f" % item for item in sorted(got[name].items()))), file=sys.stderr)
            rounds.append(got)

        latency_file = os.path.join(tmp, "latency")
        subprocess.run(["bash", os.path.join(ROOT, "tests/e2e/sound_test.sh")], env=dict(
            os.environ, GAME=os.path.join(build, "zumbo"), CLOSE_WINDOW=os.path.join(build, "tests/close-window"),
            ROOT=ROOT, REPLAY=os.path.join(build, "tools/zumbo-replay"),
            SHIM=os.path.join(build, "tests/frame-keys-shim.so"), SOUND_FIGURES=latency_file),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if os.path.exists(latency_file):
            for line in open(latency_file):
                key, value = line.split()
                latency[key] = float(value)
        ways = paths(build, dict(env, SDL_AUDIODRIVER="pulseaudio"))
    finally:
        for p in reversed(procs):
            p.terminate()
            p.wait()
        shutil.rmtree(tmp, ignore_errors=True)

    figures = {}

    def median_of(way, key):
        values = [r[way][key] for r in rounds if r.get(way)]
        return statistics.median(values) if values else None

    on_cpu, on_mib = median_of("on", "cpu"), median_of("on", "vmhwm")
    none_cpu, none_mib = median_of("none", "cpu"), median_of("none", "vmhwm")
    if on_cpu is not None:
        figures.update(sound_on_cpu_pct=on_cpu, sound_server_cpu_pct=median_of("on", "server"),
                       sound_on_vmhwm_mib=on_mib)
    if median_of("muted", "cpu") is not None:
        figures["sound_muted_cpu_pct"] = median_of("muted", "cpu")
    if none_cpu is not None:
        figures.update(sound_none_cpu_pct=none_cpu, sound_none_vmhwm_mib=none_mib)
    for way, prefix in (("on", "sound_"),):
        costs = [r[way]["cpu"] - r["none"]["cpu"] for r in rounds if r.get(way) and r.get("none")]
        if costs:
            figures[prefix + "cost_cpu_pct"] = statistics.median(costs)
            figures[prefix + "cost_cpu_pct_lo"] = min(costs)
            figures[prefix + "cost_cpu_pct_hi"] = max(costs)
            figures[prefix + "threads_cpu_pct"] = statistics.median(
                [r[way]["others"] - r["none"]["others"] for r in rounds if r.get(way) and r.get("none")])
            figures[prefix + "cost_mib"] = statistics.median(
                [r[way]["vmhwm"] - r["none"]["vmhwm"] for r in rounds if r.get(way) and r.get("none")])
    figures.update(latency)
    for way in ("silent", "ours", "sdl_mixer", "pulse"):
        for key in ("cpu_pct", "vmhwm_mib", "latency_ms"):
            if (way, key) in ways:
                figures["sound_path_%s_%s" % (way, key)] = ways[(way, key)]
    for key, value in figures.items():
        print("%s %.3f" % (key, value))
    if args.figures:
        table_of_figures.write(args.figures, figures)
    return 0 if figures else 1


sys.exit(main())
