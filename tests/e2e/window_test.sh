#!/usr/bin/env bash
# A real window: its title and size, one copy only, and a close ends with 0.
source "$(dirname "$0")/lib.sh"
start_display
start_game
wait_window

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
[ "$elapsed_ms" -lt 1000 ] || fail "second copy took ${elapsed_ms} ms"
kill -0 "$GAME_PID" || fail "the first copy died"
[ "$(xdotool search --name '^Zumbo' | wc -l)" -eq 1 ] || fail "the second copy opened a window"

"$CLOSE_WINDOW" "$WINDOW"
wait_exit "$GAME_PID" 5
[ "$EXIT_CODE" -eq 0 ] || fail "closing the window ended with $EXIT_CODE"
GAME_PID=
echo "ok: window, single copy, close"
