#!/usr/bin/env bash
# A whole game with real key events: Z on the title starts it, Down held
# stacks every piece on the spawn column until the game is over, the
# game-over sequence leads back to the title, and closing the window there
# ends the program with 0.
source "$(dirname "$0")/lib.sh"
start_display

# The title is white at (20, 580); the game screen there is the background.
screen_is_white() { [ "$(pixel_at 20 580)" = "FFFFFF" ]; }

start_game
wait_window
sleep 0.3
screen_is_white || fail "the game did not open on the title"
press z
sleep 1.5
screen_is_white && fail "no game after Start"
xdotool windowfocus --sync "$WINDOW" 2>/dev/null || true
xdotool keydown Down
for _ in $(seq 300); do
  screen_is_white && break
  sleep 0.1
done
xdotool keyup Down
screen_is_white || fail "no title within 30 s of holding Down"
kill -0 "$GAME_PID" || fail "the game ended on its own"
close_expecting_zero "closing on the title after a game"
echo "ok: a game from the title to game over and back"
