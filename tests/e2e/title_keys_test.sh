#!/usr/bin/env bash
# Real key events on the title: Down then Z quits with 0; Z on Start fades to
# white and enters the game.
source "$(dirname "$0")/lib.sh"
start_display

start_game
wait_window
sleep 0.3
press Down z
wait_exit "$GAME_PID" 5
[ "$EXIT_CODE" -eq 0 ] || fail "Down, Z ended with $EXIT_CODE"
GAME_PID=

start_game
wait_window
sleep 0.3
[ "$(pixel_at 20 580)" = "FFFFFF" ] || fail "the title is not on a white screen"
press z
sleep 0.3
[ "$(pixel_at 400 150)" != "000000" ] || fail "fading screen went black too early"
sleep 1.5
# The game screen has replaced the white title.
[ "$(pixel_at 20 580)" != "FFFFFF" ] || fail "still on the white title after the fade"
kill -0 "$GAME_PID" || fail "the game ended after Start"
close_expecting_zero "closing during the game"
echo "ok: title keys"
