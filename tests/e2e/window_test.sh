#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A real window: its title and size, one copy only, letterboxed when resized,
# and a close ends with 0; a start without a display fails with 255.
source "$(dirname "$0")/lib.sh"

set +e
(cd "$ROOT" && DISPLAY=:987 SDL_VIDEODRIVER=x11 "$GAME" 2>/dev/null)
code=$?
set -e
[ "$code" -eq 255 ] || fail "a start without a display ended with $code"

start_display
before=$(cd "$ROOT" && ls -A | sort)
start_game
wait_title

[ "$(xdotool getwindowname "$WINDOW")" = "Zumbo(笑)" ] || fail "title is '$(xdotool getwindowname "$WINDOW")'"
geometry=$(xdotool getwindowgeometry "$WINDOW" | grep Geometry | awk '{print $2}')
[ "$geometry" = "800x600" ] || fail "window is $geometry"

start=$(date +%s%N)
set +e
(cd "$ROOT" && "$GAME")
second=$?
set -e
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$second" -eq 255 ] || fail "second copy ended with $second"
# Refused at once, not after some wait (the limit leaves room for a busy machine).
[ "$elapsed_ms" -lt 5000 ] || fail "second copy took ${elapsed_ms} ms"
kill -0 "$GAME_PID" || fail "the first copy died"
[ "$(xdotool search --name '^Zumbo' | wc -l)" -eq 1 ] || fail "the second copy opened a window"

# A bigger window shows the 800 x 600 picture scaled, bars at the sides.
xdotool windowsize --sync "$WINDOW" 1000 600 || true
if [ "$(xdotool getwindowgeometry "$WINDOW" | grep Geometry | awk '{print $2}')" = "1000x600" ]; then
  letterboxed() { [ "$(pixel_at 50 300)" = "000000" ] && [ "$(pixel_at 500 590)" = "FFFFFF" ]; }
  wait_until 30 letterboxed ||
    fail "not scaled between bars: $(pixel_at 50 300) left, $(pixel_at 500 590) middle"
fi

close_expecting_zero "closing the window"

# A copy that dies hard leaves nothing behind that blocks the next start,
# and no copy leaves a file in the working directory.
start_game
wait_window
kill -9 "$GAME_PID"
wait "$GAME_PID" 2>/dev/null || true
sleep 0.2
start_game
wait_window
kill -0 "$GAME_PID" || fail "the game did not start after a killed copy"
close_expecting_zero "closing the restarted copy"

# Too few file descriptors: the game ends with a message, never runs blank
# (every picture failing) or unseen (no window).
for limit in 6 8; do
  set +e
  err=$( (cd "$ROOT" && ulimit -n "$limit" && exec timeout 30 "$GAME") 2>&1 >/dev/null)
  code=$?
  set -e
  [ "$code" -eq 255 ] || fail "with ulimit -n $limit the game ended with $code: $err"
  echo "$err" | tail -n 1 | grep -q '^zumbo: ' || fail "with ulimit -n $limit the game said: $err"
done

after=$(cd "$ROOT" && ls -A | sort)
[ "$before" = "$after" ] || fail "files changed in the working directory"
echo "ok: window, single copy, letterbox, close, restart after a crash, too few descriptors"
