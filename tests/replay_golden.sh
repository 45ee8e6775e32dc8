#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The game itself must not change: the replay tool's output over the scenario
# scripts of tests/replay_golden/ matches the hashes recorded there, byte for
# byte. After a deliberate change of the game, rewrite them with
#   tests/replay_golden.sh REPLAY --record
set -euo pipefail
REPLAY=$1
dir="$(cd "$(dirname "$0")" && pwd)/replay_golden"
record=${2:-}
actual=$(mktemp)
trap 'rm -f "$actual"' EXIT
while read -r seed script options; do
  case "$seed" in ''|'#'*) continue ;; esac
  # shellcheck disable=SC2086
  sum=$("$REPLAY" --seed "$seed" --script "$dir/$script" $options | sha256sum | cut -d' ' -f1)
  echo "$sum $seed $script $options" >>"$actual"
done <"$dir/cases"
if [ "$record" = "--record" ]; then
  cp "$actual" "$dir/expected.sha256"
  echo "recorded $(wc -l <"$actual") runs"
  exit 0
fi
if ! diff -u "$dir/expected.sha256" "$actual"; then
  echo "FAIL: the replay tool's output changed (lines above: expected, then actual)" >&2
  exit 1
fi
echo "ok: $(wc -l <"$actual") runs byte-identical"
