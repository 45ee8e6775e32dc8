#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The browser build's replay tool under node against the native one: every
# scenario script in the tests, with and without --draws, must give the same
# exit code and the same bytes on stdout.
#   replay_node_test.sh NATIVE_REPLAY WEB_REPLAY_JS   (from the repository root)
# With NODE set to Wine, OTHER to "under Wine" and MADE_BY to "make windows",
# the Windows tool (the second argument a .exe) is compared the same way.
set -uo pipefail
native="$1"
web="$2"
other="${OTHER:-under node}"
if [ ! -f "$web" ]; then
  echo "no $web: ${MADE_BY:-make web} builds it"
  exit 1
fi
node_bin="${NODE:-node}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
runs=0

compare() {
  local name="$1"; shift
  "$native" "$@" >"$work/native.out" 2>/dev/null
  native_rc=$?
  "$node_bin" "$web" "$@" >"$work/web.out" 2>/dev/null
  web_rc=$?
  judge "$name"
}

# judge NAME: the two runs' exit codes (native_rc, web_rc) and outputs.
judge() {
  local name="$1"
  runs=$((runs + 1))
  if [ "$native_rc" -ne "$web_rc" ]; then
    echo "FAIL $name: exit code $native_rc natively, $web_rc $other"
    failures=$((failures + 1))
  elif ! difference=$(cmp "$work/native.out" "$work/web.out" 2>&1); then
    echo "FAIL $name: ${difference//$work\//}"
    failures=$((failures + 1))
  fi
}

# The committed golden cases, each as written and with --draws.
while read -r seed script options; do
  case "$seed" in ''|'#'*) continue ;; esac
  # shellcheck disable=SC2086
  compare "$seed $script $options" --seed "$seed" --script "tests/replay_golden/$script" $options
done <tests/replay_golden/cases

# Every other scenario script the tests keep, with its own seed where it
# names one, and a few seconds past its end (after the last entry the pad
# is 0 and the window open, so many would run for ever).
while IFS= read -r script; do
  seed=()
  grep -q '^# seed ' "$script" || seed=(--seed 5)
  frames=$(awk -F'*' '!/^#/ && NF == 2 { n += $2 } END { print n + 600 }' "$script")
  compare "$script" "${seed[@]}" --script "$script" --draws --frames "$frames"
done < <(find tests -name '*.script' -not -path 'tests/replay_golden/*' | sort)

# The title left alone for 200000 frames (55 minutes): it turns a picture by
# a sine of each frame's count, and a C library's sine, only within an ulp
# of the correctly rounded one, would turn it differently on about 200.
compare "the title for 200000 frames" --seed 1 --draws --frames 200000

# A script on a pipe, named /dev/stdin or given as <(...), read as from a
# file. Each row: the seed, a golden script, the way in. Not for a tool on
# Windows (NO_PIPES=1), which has no such names.
while [ -z "${NO_PIPES:-}" ] && read -r seed script how; do
  for side in native web; do
    tool=("$native")
    [ "$side" = web ] && tool=("$node_bin" "$web")
    if [ "$how" = /dev/stdin ]; then
      cat "tests/replay_golden/$script" | "${tool[@]}" --seed "$seed" --script /dev/stdin >"$work/$side.out" 2>/dev/null
      code=${PIPESTATUS[1]}
    else
      "${tool[@]}" --seed "$seed" --script <(cat "tests/replay_golden/$script") >"$work/$side.out" 2>/dev/null
      code=$?
    fi
    printf -v "${side}_rc" %d "$code"
  done
  judge "$script on a pipe, as $how"
done <<'ROWS'
7 title_start_close.script /dev/stdin
7 title_start_close.script <(...)
ROWS

# Errors: a missing script and a bad option end the same way.
compare "missing script" --seed 1 --script tests/web/no-such.script
compare "bad option" --seed 1 --no-such-option

echo "$runs runs, $failures differing"
[ "$failures" -eq 0 ]
