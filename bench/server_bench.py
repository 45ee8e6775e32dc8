#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""zumbo-server's figures, against SQLite and then PostgreSQL:

- GET /api/scores under wrk at 64 connections on 127.0.0.1: requests a
  second and p99 latency, over a table of a few hundred verified runs;
- the cost of verifying a five-minute run (18,000 frames of play holding
  finished games): CPU of one core per run in a verifier process, and
  verified submissions a second through HTTP with every worker busy;
- the server's memory (VmHWM), and a verifier's.

    server_bench.py [--figures FILE] BUILD_DIR
"""
import argparse
import concurrent.futures
import json
import os
import pathlib
import re
import resource
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "server"))
sys.path.insert(0, str(ROOT / "bench"))
from figures import table  # noqa: E402
from harness import Postgres, Server, as_json, request  # noqa: E402

FIVE_MINUTES = 5 * 60 * 60
TABLE_ROWS = 300
WRK_SECONDS = 10


def five_minute_run(seed):
    script = subprocess.run([sys.executable, str(ROOT / "bench" / "puzzle_script.py"), str(FIVE_MINUTES), str(seed)],
                            check=True, capture_output=True, text=True).stdout
    return "# seed %d\n%s" % (seed, script)


def verify_cpu_ms(server, run, count):
    """CPU of one core per verification: one verifier process plays the run
    `count` times, its user and system time divided among them."""
    payload = "".join("%d\n%s" % (len(run.encode()), run) for _ in range(count))
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    out = subprocess.run([server, "--verifier"], input=payload, capture_output=True, text=True, check=True,
                         cwd=ROOT).stdout
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    verdicts = out.splitlines()
    if len(verdicts) != count or not all(v.startswith("ok ") and int(v.split()[1]) > 0 for v in verdicts):
        raise SystemExit("the five-minute run did not verify as a finished game: %s" % verdicts[:1])
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return cpu * 1000 / count


def fill_table(base, run_text):
    """TABLE_ROWS distinct runs of one short finished game (the runs differ
    in the frames left after it), submitted in parallel."""
    def submit(i):
        run = run_text + "0*%d\n" % (i + 1)
        return request(base, "POST", "/api/runs", {"name": "bench %d" % i, "run": run})[0]
    with concurrent.futures.ThreadPoolExecutor(8) as pool:
        statuses = list(pool.map(submit, range(TABLE_ROWS)))
    if any(s not in (200, 201) for s in statuses):
        raise SystemExit("filling the table: %s" % sorted(set(statuses)))


def wrk_scores(base):
    out = subprocess.run(["wrk", "-t2", "-c64", "-d%ds" % WRK_SECONDS, "--latency", base + "/api/scores?limit=10"],
                         check=True, capture_output=True, text=True).stdout
    rps = float(re.search(r"Requests/sec:\s+([\d.]+)", out).group(1))
    p99 = re.search(r"^\s+99%\s+([\d.]+)(us|ms|s)\s*$", out, re.M)
    scale = {"us": 0.001, "ms": 1.0, "s": 1000.0}[p99.group(2)]
    non2xx = re.search(r"Non-2xx or 3xx responses:\s+(\d+)", out)
    if non2xx:
        raise SystemExit("wrk saw %s error answers" % non2xx.group(1))
    return rps, float(p99.group(1)) * scale


def submissions_per_second(base, runs):
    """Distinct five-minute runs submitted all at once: verified a second."""
    start = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(len(runs)) as pool:
        statuses = list(pool.map(lambda r: request(base, "POST", "/api/runs", {"name": "five", "run": r})[0], runs))
    took = time.monotonic() - start
    if any(s not in (200, 201) for s in statuses):
        raise SystemExit("five-minute submissions: %s" % statuses)
    return len(runs) / took


def vm_hwm_mib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return 0.0


def verifier_pids(pid):
    """The server's children, whichever of its threads started them."""
    pids = []
    for task in pathlib.Path("/proc/%d/task" % pid).iterdir():
        pids += [int(c) for c in (task / "children").read_text().split()]
    return pids


def measure(server_bin, data, extra, prefix, figures, five_runs, short_run):
    server = Server(server_bin, data, "--rate", "1000000", "--queue", "1000", *extra)
    try:
        fill_table(server.base, short_run)
        rps, p99 = wrk_scores(server.base)
        workers = as_json(request(server.base, "GET", "/api/health")[2])["workers"]
        per_second = submissions_per_second(server.base, five_runs)
        figures[prefix + "scores_rps"] = rps
        figures[prefix + "scores_p99_ms"] = p99
        figures[prefix + "verified_per_s_core"] = per_second / min(workers, os.cpu_count() or 1)
        figures[prefix + "server_vmhwm_mib"] = vm_hwm_mib(server.proc.pid)
        verifiers = verifier_pids(server.proc.pid)
        if verifiers:
            figures["server_verifier_vmhwm_mib"] = max(vm_hwm_mib(p) for p in verifiers)
        print("%s: scores %.0f req/s, p99 %.2f ms; %.2f five-minute runs verified a second a core; server %.1f MiB"
              % (prefix.rstrip("_"), rps, p99, figures[prefix + "verified_per_s_core"],
                 figures[prefix + "server_vmhwm_mib"]))
    finally:
        server.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--figures")
    parser.add_argument("build")
    args = parser.parse_args()
    server_bin = str(pathlib.Path(args.build).resolve() / "zumbo-server")
    if not os.path.exists(server_bin):
        raise SystemExit("no %s: build the zumbo-server target" % server_bin)
    figures = {}
    # The machine's load is part of any latency figure: said before and after.
    print("load average before: %s" % open("/proc/loadavg").read().split()[0])
    run = five_minute_run(11)
    figures["server_verify_cpu_ms"] = verify_cpu_ms(server_bin, run, 10)
    print("verifying a five-minute run: %.1f ms of one core" % figures["server_verify_cpu_ms"])
    five_runs = [run + "0*%d\n" % (i + 1) for i in range(4 * (os.cpu_count() or 1))]
    short_run = "# seed -7\n" + (ROOT / "tests" / "replay_golden" / "down_held.script").read_text().replace(
        "close\n", "")
    tmp = pathlib.Path(tempfile.mkdtemp(prefix="zumbo-server-bench-"))
    try:
        measure(server_bin, tmp / "sqlite", [], "server_sqlite_", figures, five_runs, short_run)
        postgres = Postgres()
        try:
            measure(server_bin, tmp / "pg", ["--database", postgres.url], "server_pg_", figures, five_runs, short_run)
        finally:
            postgres.stop()
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print("load average after: %s" % open("/proc/loadavg").read().split()[0])
    if args.figures:
        with open(args.figures, "w") as f:
            json.dump(figures, f, indent=1)
    print("\n".join(table(figures)))


if __name__ == "__main__":
    main()
