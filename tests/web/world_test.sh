#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The page served by zumbo-server, in headless Chromium (world_test.js): a
# game played with keys, submitted, seen in the world table, then watched
# from its #watch= and #run= links.
#   world_test.sh WEB_DIR SERVER NATIVE_REPLAY MODULES_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
web="$1"
server="$2"
replay="$3"
modules="$4"
if [ ! -f "$web/index.html" ] || [ ! -f "$web/world.js" ]; then
  echo "no $web/index.html with world.js: make web builds it"
  exit 1
fi
"$here/node-modules.sh" "$modules"
data=$(mktemp -d)
"$server" --data "$data/db" --port 0 --web "$web" >"$data/out" &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$data"' EXIT
# The server says where it listens once it accepts connections.
for _ in $(seq 600); do
  grep -q "listening on" "$data/out" && break
  kill -0 "$pid" 2>/dev/null || { echo "the server ended: $(cat "$data/out")"; exit 1; }
  sleep 0.1
done
url=$(sed -n 's/^zumbo-server: listening on \(http:[^ ]*\).*/\1/p' "$data/out")
[ -n "$url" ] || { echo "the server did not start"; exit 1; }
NODE_PATH="$modules/node_modules" node "$here/world_test.js" "${url%/}" "$replay"
