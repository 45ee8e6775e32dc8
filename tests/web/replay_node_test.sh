#!/usr/bin/env bash
# The browser build's replay tool under node against the native one: every
# scenario script in the tests, with and without --draws, must give the same
# bytes on stdout and the same exit code. Not yet in the test suite: the
# turned pictures' angles differ in their last digits (the two C libraries'
# sin and cos), so the --draws runs of the title still differ.
#   replay_node_test.sh NATIVE_REPLAY WEB_REPLAY_JS   (from the repository root)
#   replay_node_test.sh NATIVE_REPLAY WEB_REPLAY_JS   (from the repository root)
set -uo pipefail
native="$1"
web="$2"
node_bin="${NODE:-node}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
runs=0

compare() {
  local name="$1"; shift
  "$native" "$@" >"$work/native.out" 2>/dev/null
  local native_rc=$?
  "$node_bin" "$web" "$@" >"$work/web.out" 2>/dev/null
  local web_rc=$?
  runs=$((runs + 1))
  if [ "$native_rc" -ne "$web_rc" ]; then
    echo "FAIL $name: exit code $native_rc natively, $web_rc under node"
    failures=$((failures + 1))
  elif ! cmp -s "$work/native.out" "$work/web.out"; then
    echo "FAIL $name: output differs"
    cmp "$work/native.out" "$work/web.out" | head -n 1
    failures=$((failures + 1))
  fi
}

# The committed golden cases, each as written and with --draws.
while read -r seed script options; do
  case "$seed" in ''|'#'*) continue ;; esac
  # shellcheck disable=SC2086
  compare "$seed $script $options" --seed "$seed" --script "tests/replay_golden/$script" $options
done <tests/replay_golden/cases

# Every other scenario script the tests keep.
while IFS= read -r script; do
  compare "$script" --seed 5 --script "$script" --draws
done < <(find tests -name '*.script' -not -path 'tests/replay_golden/*' | sort)

# Errors: a missing script and a bad option end the same way.
compare "missing script" --seed 1 --script tests/web/no-such.script
compare "bad option" --seed 1 --no-such-option

echo "$runs runs, $failures differing"
[ "$failures" -eq 0 ]
