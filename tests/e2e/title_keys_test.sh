#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Real key events on the title: Down then Z quits with 0; Z on Start fades to
# white and enters the game.
source "$(dirname "$0")/lib.sh"
start_display

start_game
wait_title
press Down z
wait_exit "$GAME_PID" 30
[ "$EXIT_CODE" -eq 0 ] || fail "Down, Z ended with $EXIT_CODE"
GAME_PID=

start_game
wait_title
press z
[ "$(pixel_at 400 150)" != "000000" ] || fail "fading screen went black too early"
# The game screen replaces the white title.
wait_until 30 screen_is_not_white || fail "still on the white title after the fade"
kill -0 "$GAME_PID" || fail "the game ended after Start"
close_expecting_zero "closing during the game"
echo "ok: title keys"
