#!/usr/bin/env bash
# The browser build's replay tool under node against the native one: every
# scenario script in the tests, with and without --draws, must give the same
# exit code and the same bytes on stdout, but for the title's turned
# pictures' angles, which may be an ulp apart (same_output.js says why).
#   replay_node_test.sh NATIVE_REPLAY WEB_REPLAY_JS   (from the repository root)
set -uo pipefail
native="$1"
web="$2"
if [ ! -f "$web" ]; then
  echo "no $web: make web builds it"
  exit 1
fi
node_bin="${NODE:-node}"
here=$(dirname "$0")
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
  elif ! verdict=$("$node_bin" "$here/same_output.js" "$work/native.out" "$work/web.out"); then
    echo "FAIL $name: $verdict"
    failures=$((failures + 1))
  elif [ -n "$verdict" ]; then
    echo "$name: $verdict"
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

# Errors: a missing script and a bad option end the same way.
compare "missing script" --seed 1 --script tests/web/no-such.script
compare "bad option" --seed 1 --no-such-option

echo "$runs runs, $failures differing"
[ "$failures" -eq 0 ]
