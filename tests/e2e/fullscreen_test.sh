#!/usr/bin/env bash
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
kill "$WM_PID" 2>/dev/null || true
echo "ok: full screen on and off"
