#!/usr/bin/env bash
# The player's files as the programs meet them: a FIFO where a file should be
# is refused at once, never waited on; a path is shown quoted; a saved run
# with nothing to watch is refused. Each row: the item it stands for, the
# exit code, what stderr says (empty: anything), then the command. Nothing
# here needs a display: each refusal comes before any window.
set -euo pipefail
GAME=$1
REPLAY=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
unset DISPLAY WAYLAND_DISPLAY

mkfifo "$tmp/fifo"
# A table whose best game's run is a FIFO, and a table that is one.
best=run-000000000001-1.txt
mkdir -p "$tmp/fifo-run/zumbo/runs" "$tmp/fifo-table/zumbo"
printf 'zumbo-records 1\nbest-chain 1\ngame 100 1 1 60 %s\nend\n' "$best" >"$tmp/fifo-run/zumbo/records.txt"
mkfifo "$tmp/fifo-run/zumbo/runs/$best" "$tmp/fifo-table/zumbo/records.txt"
printf '# seed 5\n' >"$tmp/seed-only.txt"
odd="$tmp/"$'\e[31mred\r'

failed=0
row_fails() { echo "FAIL: item $item: $command $*" >&2; failed=1; }
while IFS='|' read -r item want says command; do
  set +e
  XDG_DATA_HOME="$tmp/none" eval "timeout -k 5 10 env $command" >"$tmp/out" 2>"$tmp/err"
  code=$?
  set -e
  if [ "$code" -eq 124 ]; then
    row_fails "still waits after 10 s"
  elif [ "$code" -ne "$want" ]; then
    row_fails "gave $code, not $want: $(cat -v "$tmp/err")"
  elif [ -n "$says" ] && ! grep -qF -- "$says" "$tmp/err"; then
    row_fails "said '$(cat -v "$tmp/err")', not '$says'"
  elif grep -q $'\e' "$tmp/err"; then
    row_fails "printed an escape byte: $(cat -v "$tmp/err")"
  fi
done <<'ROWS'
1|2|not a regular file (a FIFO)|"$GAME" --watch "$tmp/fifo"
1|2|not a regular file (a FIFO)|XDG_DATA_HOME="$tmp/fifo-run" "$GAME" --watch-best
1|0||XDG_DATA_HOME="$tmp/fifo-table" "$REPLAY" --overlay --seed 1 --frames 2 --quiet
9|2|\x1b[31mred\r'|"$GAME" --watch "$odd"
9|2|no frames|"$GAME" --watch "$tmp/seed-only.txt"
ROWS
[ "$failed" -eq 0 ] || exit 1
echo "ok: FIFOs refused at once, paths quoted, a run with no frames refused"
