#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows installer under Wine, in a prefix of its own on a private
# display: it installs silently into the player's programs folder and the
# list of programs; a start that fails says why in a message box; the
# installed game opens its window titled "Zumbo(笑)", whose title picture
# and lettering are the Linux game's pixel for pixel; a game played with
# real keys ends and its record lands in %APPDATA%\Zumbo; a second start
# brings the first in front of another window and ends; the uninstaller
# takes every file it put there and leaves the records.
#   installer_wine_test.sh SETUP_EXE LINUX_GAME CLOSE_WINDOW   (from the repository root)
setup=$1
GAME=$2
CLOSE_WINDOW=$3
ROOT=$(pwd)
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/wine_lib.sh"
[ -f "$setup" ] || fail "no $setup: make windows builds it"
tmp=$(mktemp -d)

# The Linux game on a display of its own, for its pictures.
start_display
linux_xvfb=$XVFB_PID
linux_display=$DISPLAY
start_game
wait_title
linux_pid=$GAME_PID
linux_window=$WINDOW
start_display
# After the displays: each start_display sets its own trap.
trap 'kill $linux_pid $linux_xvfb 2>/dev/null || true; stop_wine; cleanup; rm -rf "$tmp"' EXIT
start_wine

drive_c="$WINEPREFIX/drive_c"
find "$drive_c" -type f | sort >"$tmp/before"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zumbo'

"$WINE" "$setup" /S >"$tmp/setup.log" 2>&1 || fail "the installer ended with $?: $(cat "$tmp/setup.log")"
"$WINESERVER" -w
install_dir=$(wine_path "$("$WINE" cmd /c 'echo %LOCALAPPDATA%\Programs\Zumbo' | tr -d '\r')")
records_dir=$(wine_path "$("$WINE" cmd /c 'echo %APPDATA%\Zumbo' | tr -d '\r')")
for file in zumbo.exe zumbo-replay.exe uninstall.exe LICENSE.txt README.txt resource/title.png font/ipag.ttf \
            licences/NOTICES.txt licences/IPA_Font_License_Agreement_v1.0.txt; do
  [ -f "$install_dir/$file" ] || fail "the installer did not put $file in $install_dir"
done
"$WINE" reg query "$uninstall_key" /v UninstallString >/dev/null 2>&1 ||
  fail "the uninstaller is not in the list of programs"
find "$drive_c" -path '*Start Menu*' -name 'Zumbo.lnk' | grep -q . || fail "no Start-menu entry"
# This player has seen How to play, which a first start opens over the title.
mkdir -p "$records_dir" && : >"$records_dir/welcomed"

# A start that fails says why in a message box too: a game started from the
# Start menu has no console. Return dismisses it and the game ends.
(cd "$install_dir" && SDL_VIDEODRIVER=dummy exec "$WINE" ./zumbo.exe >"$tmp/failed.log" 2>&1) &
failed_pid=$!
find_box() { box=$(xdotool search --name '^Zumbo\(笑\)$' 2>/dev/null | head -n 1 || true); [ -n "$box" ]; }
wait_until 60 find_box || fail "a failed start showed no message box: $(grep zumbo "$tmp/failed.log")"
kill -0 "$failed_pid" || fail "the failed start ended before its message box was answered"
xdotool windowfocus --sync "$box" key Return 2>/dev/null || true
wait_until 30 eval '! kill -0 $failed_pid 2>/dev/null' || fail "Return did not dismiss the message box"
set +e
wait "$failed_pid"
code=$?
set -e
[ "$code" -ne 0 ] || fail "a failed start ended with 0"
grep -q 'zumbo: the window system could not be reached' "$tmp/failed.log" ||
  fail "a failed start said on stderr: $(cat "$tmp/failed.log")"

# The installed game, started as the Start menu starts it.
find_zumbo() { WINDOW=$(xdotool search --name '^Zumbo\(笑\)$' 2>/dev/null | head -n 1 || true); [ -n "$WINDOW" ]; }
(cd "$install_dir" && exec "$WINE" ./zumbo.exe >"$tmp/game.log" 2>&1) &
GAME_PID=$!
wait_until 60 find_zumbo || fail "no window titled Zumbo(笑): $(grep zumbo "$tmp/game.log")"
wait_until 60 screen_is_white || fail "the game did not open on the title"

# The title picture and the records' lettering stand still: both games must
# show them alike. A region that differs is kept beside the test's output.
windows_window=$WINDOW
windows_display=$DISPLAY
# shoot SIDE CROP: the still region of that side's title as $tmp/SIDE.png.
shoot() {
  local DISPLAY WINDOW
  if [ "$1" = linux ]; then DISPLAY=$linux_display WINDOW=$linux_window; else DISPLAY=$windows_display WINDOW=$windows_window; fi
  export DISPLAY
  SHOT_CROP=$2 settles 0.5 || fail "the $1 title does not stand still in $2"
  import -window "$WINDOW" -crop "$2" -depth 8 "$tmp/$1.png"
}
for crop in 700x170+50+60 420x40+40+515; do
  shoot linux "$crop"
  shoot windows "$crop"
  differing=$(compare -metric AE "$tmp/linux.png" "$tmp/windows.png" "$tmp/diff.png" 2>&1 || true)
  if [ "$differing" != 0 ]; then
    cp "$tmp/linux.png" "$tmp/windows.png" "$tmp/diff.png" "${TEST_OUTPUT:-/tmp}/" 2>/dev/null || true
    fail "the title's $crop differs from the Linux game's on $differing pixels (${TEST_OUTPUT:-/tmp}/diff.png)"
  fi
done
WINDOW=$windows_window
# The Linux game has shown what it had to.
kill "$linux_pid"
wait "$linux_pid" 2>/dev/null || true
linux_pid=

# A game with real keys: Z starts, Down held until the well is full.
play_to_the_end
wait_until 30 test -s "$records_dir/records.txt" || fail "no records.txt in %APPDATA%\\Zumbo after a game"
grep -q . "$records_dir/records.txt" || fail "records.txt is empty"

# A second start brings the first forward, in front of another program's
# window in use, and ends at once. Stacking needs a window manager.
openbox >/dev/null 2>&1 &
wm_pid=$!
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_until 20 wm_running || fail "the window manager did not start"
xmessage -geometry 800x700+0+0 "another program" &
other_pid=$!
find_other() { other=$(xdotool search --name '^xmessage$' 2>/dev/null | head -n 1 || true); [ -n "$other" ]; }
wait_until 20 find_other || fail "the other program's window did not open"
xdotool windowactivate --sync "$other" 2>/dev/null || true
# The window stacked highest, as the window manager keeps them.
on_top() { xprop -root _NET_CLIENT_LIST_STACKING | awk '{ print $NF }' | xargs printf '%d'; }
zumbo_on_top() { [ "$(on_top)" -eq "$WINDOW" ]; }
wait_until 20 eval '! zumbo_on_top' || fail "the other program's window could not be put in front of the game"
set +e
(cd "$install_dir" && exec timeout 60 "$WINE" ./zumbo.exe >"$tmp/second.log" 2>&1)
code=$?
set -e
[ "$code" -eq 255 ] || fail "a second copy ended with $code: $(grep zumbo "$tmp/second.log")"
grep -q 'another copy of the game is running' "$tmp/second.log" || fail "the second copy said: $(cat "$tmp/second.log")"
kill -0 "$GAME_PID" || fail "the first copy ended when a second one started"
wait_until 20 zumbo_on_top || fail "the second start did not bring the game in front of the other window"
kill "$other_pid" "$wm_pid"
wait "$other_pid" "$wm_pid" 2>/dev/null || true
close_expecting_zero "the installed game"

# The uninstaller, silent: every file it put there goes, the records stay.
"$WINE" "$install_dir/uninstall.exe" /S >"$tmp/uninstall.log" 2>&1 || fail "the uninstaller ended with $?"
"$WINESERVER" -w
wait_until 30 test ! -e "$install_dir/zumbo.exe" || fail "zumbo.exe is still installed"
find "$drive_c" -type f | sort >"$tmp/after"
left=$(comm -13 "$tmp/before" "$tmp/after" | grep -v '/AppData/Roaming/Zumbo/' |
       grep -iE 'zumbo|/Programs/|Start Menu' || true)
[ -z "$left" ] || fail "the uninstaller left: $left"
[ ! -d "$install_dir" ] || fail "the uninstaller left the folder $install_dir"
"$WINE" reg query "$uninstall_key" >/dev/null 2>&1 && fail "the uninstaller is still in the list of programs"
[ -s "$records_dir/records.txt" ] || fail "the uninstaller took the player's records"
echo "ok: installed silently, a failed start told in a message box, window Zumbo(笑), title as on Linux, a played game recorded in %APPDATA%\\Zumbo, a second copy brought the first forward, uninstalled cleanly"
