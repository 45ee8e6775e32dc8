#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The programs at the edges of what they are given, as the player and a
# hostile file meet them: a FIFO where a file should be is refused at once,
# never waited on; a path is shown quoted; a saved run with nothing to watch
# is refused; counts that add up past 64 bits, a sound longer than a WAV file
# holds, an output that cannot be written or fails half-way are refused up
# front or fail honestly, never leaving half a file that looks whole; the
# largest scripts are kept small in memory.
#   cli_edges_test.sh GAME REPLAY
# Each row: the item of the issue it stands for, the exit code, what stderr
# says (empty: anything), the most memory the run may take in MiB (empty: no
# limit; not checked under the sanitizers, whose own memory would swamp it),
# a check afterwards (empty: none), then the command. Nothing here needs a
# display: the game refuses before its window, or finds none.
set -euo pipefail
export GAME=$1 REPLAY=$2
tmp=$(mktemp -d)
export tmp
trap 'rm -rf "$tmp"' EXIT
unset DISPLAY WAYLAND_DISPLAY
export XDG_DATA_HOME="$tmp/none"

mkfifo "$tmp/fifo"
# A table whose best game's run is a FIFO, and a table that is one.
export best=run-000000000001-1.txt
mkdir -p "$tmp/fifo-run/zumbo/runs" "$tmp/fifo-table/zumbo"
printf 'zumbo-records 1\nbest-chain 1\ngame 100 1 1 60 %s\nend\n' "$best" >"$tmp/fifo-run/zumbo/records.txt"
mkfifo "$tmp/fifo-run/zumbo/runs/$best" "$tmp/fifo-table/zumbo/records.txt"
printf '# seed 5\n' >"$tmp/seed-only.txt"
export odd="$tmp/"$'\e[31mred\r'
printf '# seed 1\n0*9223372036854775807\n0*9223372036854775807\n' >"$tmp/endless.txt"
# 16 MiB of one-frame lines, the most a script or a saved run may be.
{ printf '# seed 1\n'; yes $'0\n1' | head -c $(((16 << 20) - 9)) || true; } >"$tmp/big.txt"
printf 'old' >"$tmp/kept.wav"
sanitized=0
# Read whole first: grep -q stopping early would leave ldd to a SIGPIPE that
# pipefail takes for "not sanitized".
case "$(ldd "$REPLAY")" in *libasan*) sanitized=1 ;; esac

failed=0
row_fails() { echo "FAIL: item $item: $command: $*" >&2; failed=1; }
while IFS='|' read -r item want says mib after command; do
  set +e
  /usr/bin/time -f %M -o "$tmp/kib" timeout -k 5 60 bash -c "$command" >/dev/null 2>"$tmp/err"
  code=$?
  set -e
  kib=$(tail -n 1 "$tmp/kib")
  if [ "$code" -eq 124 ]; then
    row_fails "still running after 60 s"
  elif [ "$code" -ne "$want" ]; then
    row_fails "gave $code, not $want: $(head -c 400 "$tmp/err" | cat -v)"
  elif [ -n "$says" ] && ! grep -qF -- "$says" "$tmp/err"; then
    row_fails "said '$(head -c 400 "$tmp/err" | cat -v)', not '$says'"
  elif grep -q $'\e' "$tmp/err"; then
    row_fails "printed an escape byte: $(cat -v "$tmp/err")"
  elif [ -n "$mib" ] && [ "$sanitized" -eq 0 ] && [ "$kib" -gt $((mib * 1024)) ]; then
    row_fails "took $((kib / 1024)) MiB, more than $mib"
  elif [ -n "$after" ] && ! bash -c "$after"; then
    row_fails "afterwards, not: $after"
  fi
done <<'ROWS'
1|2|not a regular file (a FIFO)|||"$GAME" --watch "$tmp/fifo"
1|2|not a regular file (a FIFO)|||XDG_DATA_HOME="$tmp/fifo-run" "$GAME" --watch-best
1|0||||XDG_DATA_HOME="$tmp/fifo-table" "$REPLAY" --overlay --seed 1 --frames 2 --quiet
9|2|\x1b[31mred\r'|||"$GAME" --watch "$odd"
9|2|no frames|||"$GAME" --watch "$tmp/seed-only.txt"
5|2|add up past the largest frame number|||"$GAME" --watch "$tmp/endless.txt"
8|2|cannot write the sound to|||"$REPLAY" --seed 1 --frames 2000000 --quiet --audio "$tmp/no-such/a.wav"
8|2|a WAV file holds the sound of|||"$REPLAY" --seed 1 --frames 2700000 --quiet --audio "$tmp/long.wav"
8|2|not a regular file|||"$REPLAY" --seed 1 --frames 10 --quiet --audio /dev/full
8|1|File too large||[ "$(cat "$tmp/kept.wav")" = old ] && [ -z "$(find "$tmp" -name 'kept.wav.*')" ]|ulimit -f 1024; trap '' XFSZ; exec "$REPLAY" --seed 1 --frames 2000 --quiet --audio "$tmp/kept.wav"
8|0||48|[ "$(stat -c %s "$tmp/long.wav")" -ge 96000044 ]|"$REPLAY" --seed 1 --frames 60000 --quiet --audio "$tmp/long.wav"
9|0||64||"$REPLAY" --script "$tmp/big.txt" --frames 1 --quiet
9|255|no display|64||"$GAME" --watch "$tmp/big.txt"
ROWS
[ "$failed" -eq 0 ] || exit 1
echo "ok: FIFOs refused at once, paths quoted, runs with no frames or frames past 64 bits refused, sounds past a WAV refused, failed writes leave no file, big inputs kept small"
