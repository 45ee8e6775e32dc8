#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A picture that cannot be loaded is named on stderr once a run, with the
# places looked in and the reason; a game whose pictures are nowhere says so
# first, in words a player can act on.
set -euo pipefail
REPLAY=$1
ROOT=$(pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Start, Down held to game over and back to the title: the title's pictures
# are loaded twice.
script=$tmp/script
{ echo 0; echo 16; for _ in $(seq 3000); do echo 1; done; } >"$script"

mkdir -p "$tmp/game/resource"
cp "$ROOT"/resource/*.png "$tmp/game/resource/"
rm "$tmp/game/resource/title.png"
(cd "$tmp/game" && "$REPLAY" --seed 1 --frames 3000 --quiet --script "$script" 2>"$tmp/err" >/dev/null)
expected="zumbo: picture resource/title.png not loaded (looked in $tmp/game): cannot open resource/title.png: No such file or directory"
[ "$(cat "$tmp/err")" = "$expected" ] || fail "one missing picture: got
$(cat "$tmp/err")
expected
$expected"

# A copy of the tool with nothing beside it: in the build tree the checkout's
# pictures lie beside the tool.
mkdir "$tmp/empty" "$tmp/bin"
cp "$REPLAY" "$tmp/bin/"
(cd "$tmp/empty" && "$tmp/bin/$(basename "$REPLAY")" --seed 1 --frames 3000 --quiet --script "$script" 2>"$tmp/err" >/dev/null)
tools=$(realpath "$tmp/bin")
first="zumbo: the game's pictures were not found (looked in $tmp/empty, $tools, $(dirname "$tools")/share/zumbo): its screens stay blank until it is installed again"
[ "$(head -n 1 "$tmp/err")" = "$first" ] || fail "no pictures: first line $(head -n 1 "$tmp/err")"
[ "$(wc -l <"$tmp/err")" -eq 7 ] || fail "no pictures: expected 7 lines, got $(cat "$tmp/err")"
[ "$(sort "$tmp/err" | uniq -d)" = "" ] || fail "a line came twice: $(cat "$tmp/err")"
echo ok
