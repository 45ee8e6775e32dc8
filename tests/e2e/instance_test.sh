#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One copy per display: copies on two displays both run; a second copy on
# the same display brings the first one's minimised window back and ends
# with 255 and a message.
source "$(dirname "$0")/lib.sh"

start_display
first_display=$DISPLAY
first_xvfb=$XVFB_PID
start_display
second_display=$DISPLAY
second_xvfb=$XVFB_PID
tmp=$(mktemp -d)
other_pid=
trap 'kill $other_pid $first_xvfb 2>/dev/null || true; cleanup; rm -rf "$tmp"' EXIT

visible() { xdotool search --onlyvisible --name '^Zumbo' 2>/dev/null | sed -n 1p || true; }

export DISPLAY=$first_display
openbox >/dev/null 2>&1 &
other_pid=$!
# The game must meet the window manager already running: it learns at start
# whether there is one.
for _ in $(seq 200); do
  xprop -root _NET_SUPPORTING_WM_CHECK >"$tmp/wm" 2>/dev/null || true
  grep -q 'window id' "$tmp/wm" && break
  sleep 0.05
done
grep -q 'window id' "$tmp/wm" || fail "the window manager did not start"
(cd "$ROOT" && exec "$GAME" 2>"$tmp/first-err") &
GAME_PID=$!
wait_window
first_pid=$GAME_PID
first_window=$WINDOW

export DISPLAY=$second_display
start_game
wait_window
kill -0 "$first_pid" || fail "the copy on the first display ended when one started on the second"
close_expecting_zero "the copy on the second display"

export DISPLAY=$first_display
GAME_PID=$first_pid
WINDOW=$first_window
for _ in $(seq 100); do
  xdotool windowminimize "$WINDOW" 2>/dev/null || true
  [ -z "$(visible)" ] && break
  sleep 0.05
done
[ -z "$(visible)" ] || fail "the window could not be minimised"

set +e
(cd "$ROOT" && exec timeout 10 "$GAME" 2>"$tmp/err")
code=$?
set -e
[ "$code" -eq 255 ] || fail "a second copy on the same display ended with $code"
grep -q '^zumbo: another copy of the game is running on this display' "$tmp/err" ||
  fail "the second copy said: $(cat "$tmp/err")"
for _ in $(seq 100); do [ -n "$(visible)" ] && break; sleep 0.05; done
kill -0 "$first_pid" || fail "the first copy ended: $(cat "$tmp/first-err")"
[ -n "$(visible)" ] || fail "the first copy's window was not brought back"
WINDOW=$(visible)
close_expecting_zero "the first copy"

# The guard's name refused for any reason but a copy holding it: whether
# another copy runs cannot be told, so the game runs and says so. Each row:
# the errno the bind fails with, then what the game says.
while read -r number says; do
  (cd "$ROOT" && ZUMBO_FAIL_BIND=$number LD_PRELOAD="$FAULT_SHIM" exec "$GAME" 2>"$tmp/err") &
  GAME_PID=$!
  wait_window
  grep -qF "$says" "$tmp/err" || fail "the guard failing with errno $number: the game said: $(cat "$tmp/err")"
  close_expecting_zero "the game whose guard failed with errno $number"
done <<'ROWS'
13 cannot tell whether another copy runs (Permission denied)
12 cannot tell whether another copy runs (Cannot allocate memory)
ROWS
echo "ok: one copy per display; a second copy brings the first forward and ends with 255; a guard that fails otherwise lets the game run"
