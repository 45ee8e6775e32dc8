# SPDX-License-Identifier: MIT
"""zumbo-server for the tests and the benchmark: started on 127.0.0.1 and
waited for, requests that never raise on an HTTP status, a PostgreSQL of
their own."""
import json
import os
import pathlib
import shutil
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

PG_BIN = "/usr/lib/postgresql/15/bin"


def request(base, method, path, body=None, headers=None, raw=None):
    data = raw if raw is not None else (json.dumps(body).encode() if body is not None else None)
    req = urllib.request.Request(base + path, data=data, method=method, headers=headers or {})
    if data is not None and "Content-Type" not in (headers or {}):
        req.add_header("Content-Type", "application/json")
    try:
        with urllib.request.urlopen(req, timeout=120) as res:
            return res.status, res.headers, res.read()
    except urllib.error.HTTPError as err:
        return err.code, err.headers, err.read()


def as_json(body):
    try:
        return json.loads(body)
    except ValueError:
        return None


class Server:
    """zumbo-server on 127.0.0.1, a port of the system's choosing, ready once
    it has said where it listens and /api/health answers."""

    def __init__(self, program, data, *extra):
        self.proc = subprocess.Popen([program, "--data", str(data), "--port", "0", *extra],
                                     stdout=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline()
        if "listening on " not in line:
            raise SystemExit("the server did not start: %r" % line)
        self.base = line.split("listening on ")[1].split()[0].rstrip("/")
        while request(self.base, "GET", "/api/health")[0] != 200:
            if self.proc.poll() is not None:
                raise SystemExit("the server ended before it answered")
            time.sleep(0.05)

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=30)


class Postgres:
    """A PostgreSQL of the test's own: a fresh cluster in a temporary folder,
    its socket in a private folder and no TCP at all. As root (CI) it runs as
    the postgres user, which PostgreSQL insists on."""

    def __init__(self):
        self.dir = pathlib.Path(tempfile.mkdtemp(prefix="zumbo-pg-"))
        self.as_user = []
        if os.geteuid() == 0:
            shutil.chown(self.dir, "postgres")
            self.as_user = ["runuser", "-u", "postgres", "--"]
        data, socket = self.dir / "data", self.dir / "socket"
        self.run("mkdir", str(socket))
        self.run(PG_BIN + "/initdb", "-D", str(data), "-A", "trust", "-U", "zumbo", "--no-sync")
        self.run(PG_BIN + "/pg_ctl", "-D", str(data), "-l", str(self.dir / "log"), "-w", "start", "-o",
                 "-c listen_addresses='' -k %s -c fsync=off" % socket)
        self.data = data
        self.url = "postgresql://zumbo@/postgres?host=%s" % socket

    def run(self, *command):
        subprocess.run(self.as_user + list(command), check=True, stdout=subprocess.DEVNULL)

    def stop(self):
        self.run(PG_BIN + "/pg_ctl", "-D", str(self.data), "-m", "immediate", "stop")
        shutil.rmtree(self.dir, ignore_errors=True)
