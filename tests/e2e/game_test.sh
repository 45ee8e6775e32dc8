#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A whole game with real key events: Z on the title starts it, Down held
# stacks every piece on the spawn column until the game is over, the
# game-over sequence leads back to the title, and closing the window there
# ends the program with 0.
source "$(dirname "$0")/lib.sh"
start_display

start_game
wait_title
play_to_the_end
kill -0 "$GAME_PID" || fail "the game ended on its own"
close_expecting_zero "closing on the title after a game"
echo "ok: a game from the title to game over and back"
