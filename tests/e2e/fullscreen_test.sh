#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# F11 and Alt+Enter switch desktop full screen on and off under a window
# manager; the 800 x 600 picture is scaled into the wide screen with bars.
source "$(dirname "$0")/lib.sh"
start_display 1280x720x24
openbox >/dev/null 2>&1 &
WM_PID=$!
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_until 30 wm_running || fail "the window manager did not start"
start_game
wait_title
xdotool windowactivate --sync "$WINDOW" 2>/dev/null || xdotool windowfocus --sync "$WINDOW"

size() { xdotool getwindowgeometry "$WINDOW" | grep Geometry | awk '{print $2}'; }
is_size() { [ "$(size)" = "$1" ]; }
wait_size() { wait_until 30 is_size "$1" || fail "window is $(size), not $1"; }

press F11
wait_size 1280x720
letterboxed() { [ "$(pixel_at 40 360)" = "000000" ] && [ "$(pixel_at 640 700)" = "FFFFFF" ]; }
wait_until 30 letterboxed ||
  fail "not scaled between bars: $(pixel_at 40 360) beside, $(pixel_at 640 700) inside"

press alt+Return
wait_size 800x600

close_expecting_zero "closing"

# A switch the window system refuses changes nothing, is told once, and the
# next press tries the same switch again. Each row: how many switches fail,
# then the window's size after each press of F11.
err=$(mktemp)
while read -r failing sizes; do
  (cd "$ROOT" && ZUMBO_FAIL_FULLSCREEN=$failing LD_PRELOAD="$FAULT_SHIM" exec "$GAME" 2>"$err") &
  GAME_PID=$!
  wait_title
  xdotool windowactivate --sync "$WINDOW" 2>/dev/null || xdotool windowfocus --sync "$WINDOW"
  for want in $sizes; do
    press F11
    wait_size "$want"
  done
  [ "$(grep -c 'cannot switch full screen on' "$err")" -eq 1 ] || fail "$failing refused: the game said: $(cat "$err")"
  close_expecting_zero "closing after $failing refused switches"
done <<'ROWS'
1 800x600 1280x720 800x600
2 800x600 800x600 1280x720
ROWS
rm -f "$err"
kill "$WM_PID" 2>/dev/null || true
echo "ok: full screen on and off, and on again after a refused switch"
