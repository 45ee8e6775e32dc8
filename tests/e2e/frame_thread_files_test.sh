#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# No frame waits for the player's files: the real game under strace, its
# sound keys (M, -, +) pressed and a game played to its end, and after the
# first frame its own thread (whose id is the process's) makes none of the
# calls that write or sync a file, nor opens anything in the player's
# folder: those are the writer thread's. The sound device is SDL's dummy
# driver here, and the game's own pictures (read as each scene starts) are
# not looked at: only the player's files are.
source "$(dirname "$0")/lib.sh"
start_display
trace="$XDG_DATA_HOME/trace"
data="$XDG_DATA_HOME/zumbo"

(cd "$ROOT" && SDL_AUDIODRIVER=dummy exec strace -f -o "$trace" \
  -e trace=fsync,fdatasync,sync_file_range,openat,open,creat,mkdir,mkdirat,rename,renameat,renameat2,unlink,unlinkat,flock,clock_nanosleep \
  "$GAME" 2>/dev/null) &
GAME_PID=$!
wait_title
press m minus equal
play_to_the_end
close_expecting_zero "the game under strace"

grep -q '^sound on' "$data/sound" || fail "the sound setting was not kept: $(cat "$data/sound" 2>&1)"
grep -q '^game ' "$data/records.txt" || fail "the game was not kept: $(cat "$data/records.txt" 2>&1)"
game=$(awk 'NR == 1 { print $1 }' "$trace")
# The first frame ends in the frame pacer's first wait on the game's thread.
after=$(awk -v game="$game" '$1 == game && /clock_nanosleep/ { seen = 1; next }
  seen && $1 == game' "$trace")
grep -q "fsync(" "$trace" || fail "strace saw no fsync at all: $(head -n 5 "$trace")"
waited=$(grep -v clock_nanosleep <<<"$after" | grep -E "(fsync|fdatasync|sync_file_range|creat|mkdir|mkdirat|rename|renameat2?|unlink|unlinkat|flock)\(|\"$data" || true)
[ -z "$waited" ] || fail "the game's own thread waited on the player's files after its first frame:
$waited"
echo "ok: the sound keys and a game over wrote the player's files, none on the game's own thread"
