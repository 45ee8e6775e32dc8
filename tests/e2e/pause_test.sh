#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# In the background the game stands still; back in front it goes on.
source "$(dirname "$0")/lib.sh"
start_display
start_game
wait_title
xdotool windowfocus --sync "$WINDOW"

# The selected menu entry rocks every frame while the game runs.
SHOT_CROP=260x140+270+280
still() {
  local a b
  local c
  for _ in $(seq 20); do
    # Twice in a row: a starved game can miss one interval without pausing.
    a=$(shot); sleep 0.4; b=$(shot); sleep 0.4; c=$(shot)
    [ "$a" = "$b" ] && [ "$b" = "$c" ] && return 0
  done
  return 1
}
moves || fail "the title does not move while focused"

xmessage -geometry +0+0 "another window" &
OTHER=$!
find_other() { other=$(xdotool search --name '^xmessage$' 2>/dev/null | head -n 1 || true); [ -n "$other" ]; }
wait_until 30 find_other || fail "no second window"
xdotool windowfocus --sync "$other"
sleep 0.3
if ! still; then
  kill "$OTHER" 2>/dev/null || true
  fail "the game ran on in the background"
fi
# Once still, it stays still.
a=$(shot); sleep 0.5; b=$(shot)
kill "$OTHER" 2>/dev/null || true
[ "$a" = "$b" ] || fail "the game moved again in the background"

xdotool windowfocus --sync "$WINDOW"
sleep 0.3
moves || fail "the game did not go on after focus came back"

close_expecting_zero "close while focused"
echo "ok: pause in the background"
