#!/usr/bin/env bash
# F11 and Alt+Enter switch desktop full screen on and off under a window
# manager; the 800 x 600 picture is scaled into the wide screen with bars.
source "$(dirname "$0")/lib.sh"
start_display 1280x720x24
openbox >/dev/null 2>&1 &
WM_PID=$!
sleep 0.5
start_game
wait_window
xdotool windowactivate --sync "$WINDOW" 2>/dev/null || xdotool windowfocus --sync "$WINDOW"
sleep 0.3

size() { xdotool getwindowgeometry "$WINDOW" | grep Geometry | awk '{print $2}'; }
wait_size() {
  for _ in $(seq 40); do
    [ "$(size)" = "$1" ] && return 0
    sleep 0.05
  done
  fail "window is $(size), not $1"
}

xdotool key F11
wait_size 1280x720
sleep 0.3
[ "$(pixel_at 40 360)" = "000000" ] || fail "no bar beside the scaled picture: $(pixel_at 40 360)"
[ "$(pixel_at 640 700)" = "FFFFFF" ] || fail "the title is not scaled into the screen: $(pixel_at 640 700)"

xdotool key alt+Return
wait_size 800x600

close_expecting_zero "closing"
kill "$WM_PID" 2>/dev/null || true
echo "ok: full screen on and off"
