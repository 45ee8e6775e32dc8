#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The replay tool as other programs use it: exit codes, lines, errors.
set -euo pipefail
REPLAY=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A malformed script: one line on standard error naming the line, exit 2, nothing run.
printf '0\n0\nnope\n' >"$tmp/bad"
set +e
"$REPLAY" --seed 1 --script "$tmp/bad" >"$tmp/out" 2>"$tmp/err"
code=$?
set -e
[ "$code" -eq 2 ] || fail "bad script gave $code"
[ ! -s "$tmp/out" ] || fail "a bad script still ran"
[ "$(wc -l <"$tmp/err")" -eq 1 ] || fail "error is not one line"
grep -q "line 3" "$tmp/err" || fail "error does not name line 3: $(cat "$tmp/err")"

set +e
"$REPLAY" --seed 1 --frames 0 >"$tmp/out" 2>"$tmp/err"; code=$?
set -e
[ "$code" -eq 2 ] && [ ! -s "$tmp/out" ] || fail "--frames 0 gave $code"

# Every input, output or shot that fails ends with a message and a non-zero
# code: 2 for bad input, 1 for output lost. Each row: code, what the message
# says, then the arguments after --seed 1.
mkdir -p "$tmp/shots/frame-000001.png"  # a folder where a shot must go
while IFS='|' read -r want says args; do
  set +e
  eval "\"\$REPLAY\" --seed 1 $args" >"$tmp/out" 2>"$tmp/err"
  code=$?
  set -e
  [ "$code" -eq "$want" ] || fail "$args gave $code, not $want: $(cat "$tmp/err")"
  grep -qF -- "$says" "$tmp/err" || fail "$args said '$(cat "$tmp/err")', not '$says'"
done <<'ROWS'
2|is larger than|--script /dev/zero
2|is a folder|--script "$tmp"
2|cannot open the script|--script "$tmp/missing"
2|No such file or directory|--script "$tmp/missing"
2|--script needs a file name|--script ""
2|--shots needs a folder name|--shots "" --shot 1
1|cannot write the output: No space left on device|--frames 3 >/dev/full
1|could not be written|--frames 3 --shots "$tmp/shots" --shot 1
1|no shot of frame 9: the run ended after frame 2|--frames 3 --shots "$tmp/shots" --shot 0,9
ROWS

# Too few file descriptors for the pictures: a message and 255, not a run
# whose every picture is missing.
set +e
(ulimit -n 5 && exec "$REPLAY" --seed 1 --frames 1) >"$tmp/out" 2>"$tmp/err"
code=$?
set -e
[ "$code" -eq 255 ] || fail "with ulimit -n 5 the run ended with $code"
grep -q "could not start: too few file descriptors" "$tmp/err" || fail "with ulimit -n 5: $(cat "$tmp/err")"

# --frames N prints frames 0..N-1 and ends with 0.
"$REPLAY" --seed 7 --frames 3 >"$tmp/out"
[ "$(wc -l <"$tmp/out")" -eq 3 ] || fail "--frames 3 printed $(wc -l <"$tmp/out") lines"
head -n 1 "$tmp/out" | grep -Eq '^\{"f":0,"scene":0,"pad":\[0,0\],"rand":\[-?[0-9]+,-?[0-9]+,-?[0-9]+,-?[0-9]+\],"title":\{"cursor":0,"fading":0,"fadeLevel":0,"frameCount":1\}\}$' \
  || fail "first line: $(head -n 1 "$tmp/out")"

# Down then Z on Exit: the program ends by itself with 0 after that frame.
printf '0\n1\n0\n10\n' | "$REPLAY" --seed 7 --script - >"$tmp/out"
[ "$(wc -l <"$tmp/out")" -eq 4 ] || fail "Exit did not end the run after frame 3"
tail -n 1 "$tmp/out" | grep -q '"scene":6' || fail "last frame is not SCENE_QUIT"

# A close ends the run with 0 after that frame; --quiet prints nothing.
printf '0*5\nclose\n' | "$REPLAY" --seed 7 --script - --quiet >"$tmp/out"
[ ! -s "$tmp/out" ] || fail "--quiet printed"

# The same seed and script give the same lines.
"$REPLAY" --seed -5 --frames 40 --draws >"$tmp/a"
"$REPLAY" --seed -5 --frames 40 --draws >"$tmp/b"
cmp -s "$tmp/a" "$tmp/b" || fail "two runs differ"

# A saved run names its seed on its first line; --seed given wins; a script
# with neither is refused like a missing --seed.
printf '# seed 77\n0*5\n10*2\n0*200\n' >"$tmp/run"
"$REPLAY" --script "$tmp/run" --frames 150 >"$tmp/from-line"
"$REPLAY" --seed 77 --script "$tmp/run" --frames 150 >"$tmp/given"
cmp -s "$tmp/from-line" "$tmp/given" || fail "the seed line did not seed the run"
"$REPLAY" --seed 78 --script "$tmp/run" --frames 150 >"$tmp/other"
cmp -s "$tmp/from-line" "$tmp/other" && fail "--seed given did not win over the seed line"
printf '0*5\n' >"$tmp/seedless"
set +e
"$REPLAY" --script "$tmp/seedless" >"$tmp/out" 2>"$tmp/err"; code=$?
set -e
[ "$code" -eq 2 ] && [ ! -s "$tmp/out" ] || fail "a script without seed gave $code"
grep -q -- "--seed is required" "$tmp/err" || fail "said $(cat "$tmp/err")"
echo "ok"
