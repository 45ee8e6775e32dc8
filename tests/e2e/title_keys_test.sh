#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Real key events on the title: Down then Z quits with 0; Z on Start fades to
# white and enters the game. Clicks on the entries do the same.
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

# A click on an entry is the pad presses a key would make: on EXIT, Down then
# Z, which quits; on START with the cursor on EXIT, Up then Z, which starts a
# game, and the saved run plays those presses again.
click() { xdotool mousemove --window "$WINDOW" "$1" "$2" click 1; }
start_game
wait_title
click 400 450
wait_exit "$GAME_PID" 30
[ "$EXIT_CODE" -eq 0 ] || fail "a click on EXIT ended with $EXIT_CODE"
GAME_PID=
start_game
wait_title
press Down
click 400 350
wait_until 30 screen_is_not_white || fail "a click on START started no game"
close_expecting_zero "closing the game a click started"
run=$(ls -t "$XDG_DATA_HOME/zumbo/runs/" | head -n 1)
grep -qx 8 "$XDG_DATA_HOME/zumbo/runs/$run" || fail "the click's Up is not in the saved run: $(cat "$XDG_DATA_HOME/zumbo/runs/$run")"
"$REPLAY" --script "$XDG_DATA_HOME/zumbo/runs/$run" >"$XDG_DATA_HOME/replayed"
grep -q '"puzzle"' "$XDG_DATA_HOME/replayed" || fail "the saved run of a click on START starts no game"
echo "ok: title keys and clicks"
