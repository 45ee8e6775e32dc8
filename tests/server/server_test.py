#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""zumbo-server end to end, against SQLite or a PostgreSQL of its own:
saved runs are stored with the figures zumbo-replay computes for them, and
every kind of bad submission is refused with its status and stores nothing.

    server_test.py SERVER REPLAY SOURCE_DIR sqlite|postgresql [GAME]

With GAME (the desktop game), its --submit and --link are checked too.
"""
import base64
import concurrent.futures
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Postgres, Server, as_json, request  # noqa: E402
from runs import best_game, replay_games, saved_run  # noqa: E402

SERVER, REPLAY, SOURCE, DATABASE = sys.argv[1:5]
GAME = sys.argv[5] if len(sys.argv) > 5 else None
GOLDEN = pathlib.Path(SOURCE) / "tests" / "replay_golden"
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what, file=sys.stderr)


def stored_runs(base):
    return as_json(request(base, "GET", "/api/health")[2])["runs"]


def submit(base, name, run):
    status, headers, body = request(base, "POST", "/api/runs", {"name": name, "run": run})
    return status, headers, as_json(body)


def check_stored_figures(base, tmp):
    """Runs with finished games are stored with zumbo-replay's figures."""
    cases = [("down held", -7, "down_held.script"), ("thirty thousand", 3, "play_30000.script")]
    stored = {}
    name_of = {script: name for name, _, script in cases}
    for name, seed, script in cases:
        run = saved_run(seed, GOLDEN / script)
        games, _ = replay_games(REPLAY, run, tmp)
        best = best_game(games)
        check(best is not None, "%s: the scenario holds a finished game" % script)
        status, _, answer = submit(base, name, run)
        check(status == 201, "%s: stored with 201, not %s %s" % (script, status, answer))
        if status != 201:
            continue
        check((answer["score"], answer["maxChain"], answer["frames"]) == best,
              "%s: stored %s, zumbo-replay says %s" % (script, answer, best))
        stored[script] = (run, answer)
    # The table: best first, ranks agree with the answers, names as given.
    scores = as_json(request(base, "GET", "/api/scores?limit=100")[2])["scores"]
    check([s["score"] for s in scores] == sorted((s["score"] for s in scores), reverse=True), "best first")
    for script, (run, answer) in stored.items():
        row = next((s for s in scores if s["id"] == answer["id"]), None)
        check(row is not None and row["score"] == answer["score"] and row["name"] == name_of[script],
              "%s: in the table as answered (%s)" % (script, row))
        check(row is not None and row["date"].endswith("Z"), "dates in UTC")
    check(all(s["rank"] == 1 + sum(t["score"] > s["score"] for t in scores) for s in scores),
          "equal scores share a rank, the next rank counts the runs above")
    week = as_json(request(base, "GET", "/api/scores?period=week&limit=1")[2])["scores"]
    check(len(week) == 1 and week[0]["id"] == scores[0]["id"], "this week's best is the all-time best")
    # The stored run is the run: served as text, it replays to the same game.
    for script, (run, answer) in stored.items():
        status, headers, body = request(base, "GET", "/api/runs/" + answer["id"])
        check(status == 200 and headers["Content-Type"].startswith("text/plain"), "%s: served as text" % script)
        games, _ = replay_games(REPLAY, body.decode(), tmp)
        check(best_game(games) == (answer["score"], answer["maxChain"], answer["frames"]),
              "%s: the served run replays to the stored game" % script)
    return stored


def check_same_run_once(base, stored):
    """The same run, written another way (a comment, an entry split in two),
    is the run already stored: 200, same id, nothing added."""
    run, answer = stored["down_held.script"]
    before = stored_runs(base)
    rewritten = run.replace("\n0*5\n", "\n# claimed: 999999 points\n0*2\n0*3\n", 1)
    check(rewritten != run, "the rewrite changed the text")
    status, _, again = submit(base, "someone else", rewritten)
    check(status == 200 and again["id"] == answer["id"], "the same run again: 200 and its id (%s %s)" % (status, again))
    check(stored_runs(base) == before, "the same run again stores nothing")


def check_forged_seed(base, stored, tmp):
    """A changed seed line makes another game from the same keys: the server
    stores what that game scored, or refuses it when it never ends, and the
    real run's row stays as it was."""
    run, answer = stored["down_held.script"]
    for seed in (-8, 99, 2147483647):
        forged = run.replace("# seed -7\n", "# seed %d\n" % seed, 1)
        games, _ = replay_games(REPLAY, forged, tmp)
        best = best_game(games)
        status, _, got = submit(base, "forger", forged)
        if best is None:
            check(status == 422, "seed %d: no finished game, refused (%s)" % (seed, status))
        else:
            check(status == 201 and (got["score"], got["maxChain"], got["frames"]) == best,
                  "seed %d: stored as its own replay scores it, %s vs %s" % (seed, got, best))
    scores = as_json(request(base, "GET", "/api/scores?limit=100")[2])["scores"]
    row = next(s for s in scores if s["id"] == answer["id"])
    check(row["score"] == answer["score"] and row["name"] == "down held", "the real run's row unchanged")


def check_refusals(base):
    """Each bad submission: its status, a JSON error, nothing stored."""
    good = saved_run(-7, GOLDEN / "down_held.script").replace("0*400", "0*401")  # a run not stored yet
    no_game_over = saved_run(1, GOLDEN / "title_start_close.script")
    cases = [
        ("a run with no game over", 422, {"name": "a", "run": no_game_over}),
        ("past the frame cap", 400, {"name": "a", "run": "# seed 1\n0*432001\n"}),
        ("past the frame cap, counts adding past 64 bits", 400,
         {"name": "a", "run": "# seed 1\n0*9223372036854775807\n0*9223372036854775807\n"}),
        ("no seed line", 400, {"name": "a", "run": good.split("\n", 1)[1]}),
        ("a seed past 32 bits", 400, {"name": "a", "run": good.replace("# seed -7", "# seed 2147483648")}),
        ("garbage for a run", 400, {"name": "a", "run": "# seed 1\nhello\n"}),
        ("a claimed score", 400, {"name": "a", "run": good, "score": 999999}),
        ("a run that is no string", 400, {"name": "a", "run": 12}),
        ("no run", 400, {"name": "a"}),
        ("no name", 400, {"run": good}),
        ("an empty name", 400, {"name": "", "run": good}),
        ("25 characters", 400, {"name": "笑" * 25, "run": good}),
        ("a control character", 400, {"name": "a\u0007b", "run": good}),
        ("a C1 control", 400, {"name": "a\u0085b", "run": good}),
        ("a newline", 400, {"name": "a\nb", "run": good}),
        ("a direction override", 400, {"name": "a\u202eb", "run": good}),
        ("only spaces", 400, {"name": "   ", "run": good}),
        ("a name that is no string", 400, {"name": ["a"], "run": good}),
    ]
    raw_cases = [
        ("not JSON", 400, b"hello"),
        ("JSON but an array", 400, b'["a", "b"]'),
        ("nested deep", 400, b'{"name": ' + b"[" * 100000 + b"]" * 100000 + b"}"),
        ("invalid UTF-8 in the name", 400, b'{"name": "a\xff\xfeb", "run": "# seed 1\\n"}'),
        ("an overlong UTF-8 form", 400, b'{"name": "a\xc0\xafb", "run": "# seed 1\\n"}'),
        ("truncated JSON", 400, b'{"name": "a", "run": "# seed'),
        ("an oversized body", 413, b'{"name": "a", "run": "' + b"0\\n" * (2 << 20) + b'"}'),
    ]
    before = stored_runs(base)
    for what, expected, body in cases:
        status, _, answer = request(base, "POST", "/api/runs", body)
        answer = as_json(answer)
        check(status == expected and isinstance(answer, dict) and "error" in answer,
              "%s: %s with a JSON error, not %s %s" % (what, expected, status, answer))
    for what, expected, raw in raw_cases:
        status, _, answer = request(base, "POST", "/api/runs", raw=raw)
        answer = as_json(answer)
        check(status == expected and isinstance(answer, dict) and "error" in answer,
              "%s: %s with a JSON error, not %s %s" % (what, expected, status, answer))
    check(stored_runs(base) == before, "no refused submission stored anything")
    # Names of any script, up to 24 characters, are fine.
    for name in ("笑" * 24, "Zoë", "игрок", "🎮 player", "a<b>&\"'"):
        status, _, answer = submit(base, name, good.replace("0*401", "0*%d" % (402 + len(name))))
        check(status == 201, "the name %r is taken (%s %s)" % (name, status, answer))
    names = {s["name"] for s in as_json(request(base, "GET", "/api/scores?limit=100")[2])["scores"]}
    check("a<b>&\"'" in names and "笑" * 24 in names, "names come back as given")
    for query in ("limit=0", "limit=101", "limit=x", "limit=-1", "period=month"):
        status, _, answer = request(base, "GET", "/api/scores?" + query)
        check(status == 400 and "error" in as_json(answer), "scores?%s refused" % query)
    for path in ("/api/runs/0123456789abcdef", "/api/runs/..%2f..%2fetc", "/api/runs/x", "/api/nothing"):
        status, _, answer = request(base, "GET", path)
        check(status == 404 and "error" in (as_json(answer) or {}), "%s: 404 in JSON (%s)" % (path, status))


def check_desktop(base, tmp):
    """zumbo --submit stores a saved run as the page would; zumbo --link
    writes it as the page's #run= link (raw deflate, base64url)."""
    run = saved_run(-7, GOLDEN / "down_held.script").replace("0*400", "0*397")
    path = tmp / "desktop-run.txt"
    path.write_text(run)
    done = subprocess.run([GAME, "--submit", str(path), "--server", base + "/", "--name", "desk 笑"],
                          capture_output=True, text=True)
    check(done.returncode == 0 and done.stdout.startswith("201 "), "zumbo --submit: stored (%s)" % done.stdout)
    scores = as_json(request(base, "GET", "/api/scores?limit=100")[2])["scores"]
    check(any(s["name"] == "desk 笑" for s in scores), "the desktop's run is in the table")
    link = subprocess.run([GAME, "--link", str(path), "--page", "https://zumbo.example/play/"],
                          check=True, capture_output=True, text=True).stdout.strip()
    packed = link.split("#run=", 1)[1]
    check(link.startswith("https://zumbo.example/play/#run=") and
          zlib.decompress(base64.urlsafe_b64decode(packed + "=" * (-len(packed) % 4)), -15).decode() == run,
          "zumbo --link: the run, deflated and in base64url")


def check_flood(data, extra):
    """Past the rate an address gets 429 with Retry-After, good runs too."""
    server = Server(SERVER, data, "--rate", "5", *extra)
    try:
        before = stored_runs(server.base)
        statuses = [request(server.base, "POST", "/api/runs", raw=b"x")[0] for _ in range(5)]
        check(statuses == [400] * 5, "within the rate: answered (%s)" % statuses)
        good = saved_run(-7, GOLDEN / "down_held.script").replace("0*400", "0*399")
        status, headers, answer = submit(server.base, "flood", good)
        check(status == 429 and int(headers["Retry-After"]) > 0 and "error" in answer,
              "past the rate: 429 with Retry-After (%s)" % status)
        check(stored_runs(server.base) == before, "nothing stored past the rate")
    finally:
        server.stop()


def check_busy(data, extra):
    """With every worker busy and the queue full, a submission gets 503 with
    Retry-After at once; it waits for no one."""
    server = Server(SERVER, data, "--workers", "1", "--queue", "0", *extra)
    try:
        long_run = "# seed 5\n0*432000\n"  # two hours on the title: long to play, no game
        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            results = list(pool.map(lambda _: request(server.base, "POST", "/api/runs",
                                                      {"name": "busy", "run": long_run}), range(4)))
        statuses = sorted(r[0] for r in results)
        check(422 in statuses and 503 in statuses, "one verified, the others turned away (%s)" % statuses)
        check(all(int(r[1]["Retry-After"]) > 0 for r in results if r[0] == 503), "503 says when to come back")
    finally:
        server.stop()


def main():
    tmp = pathlib.Path(tempfile.mkdtemp(prefix="zumbo-server-test-"))
    postgres = Postgres() if DATABASE == "postgresql" else None
    extra = ["--database", postgres.url] if postgres else []
    server = None
    try:
        server = Server(SERVER, tmp / "data", "--rate", "1000", *extra)
        health = as_json(request(server.base, "GET", "/api/health")[2])
        check(health["database"] == DATABASE and health["runs"] == 0, "a fresh %s store (%s)" % (DATABASE, health))
        stored = check_stored_figures(server.base, tmp)
        if "down_held.script" in stored:
            check_same_run_once(server.base, stored)
            check_forged_seed(server.base, stored, tmp)
        check_refusals(server.base)
        if GAME:
            check_desktop(server.base, tmp)
        server.stop()
        # Started again on the same store: the runs are still there, the schema is not made twice.
        server = Server(SERVER, tmp / "data", *extra)
        check(stored_runs(server.base) > 0, "the runs outlive the server")
        server.stop()
        server = None
        check_flood(tmp / "data", extra)
        check_busy(tmp / "data", extra)
    finally:
        if server:
            server.stop()
        if postgres:
            postgres.stop()
        shutil.rmtree(tmp, ignore_errors=True)
    if failures:
        print("%d check(s) failed" % len(failures), file=sys.stderr)
        return 1
    print("ok: zumbo-server against %s" % DATABASE)
    return 0


if __name__ == "__main__":
    sys.exit(main())
