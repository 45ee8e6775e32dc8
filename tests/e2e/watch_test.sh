#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# zumbo --watch plays a saved run in the window: Space holds it and lets it
# go on, Right steps a held run and speeds up a running one, and its end
# screen stays until a key, which ends the program with 0. A file that is no saved run is refused with 2 before any window.
source "$(dirname "$0")/lib.sh"
start_display
run="$XDG_DATA_HOME/run.txt"
printf '# seed 5\n0*30\n10*3\n0*1200\n' >"$run"

printf '0*30\n' >"$XDG_DATA_HOME/seedless.txt"
set +e
"$GAME" --watch "$XDG_DATA_HOME/seedless.txt" 2>"$XDG_DATA_HOME/err"; code=$?
"$GAME" --watch "$XDG_DATA_HOME/missing.txt" 2>>"$XDG_DATA_HOME/err"; code2=$?
set -e
[ "$code" -eq 2 ] && [ "$code2" -eq 2 ] || fail "bad runs gave $code and $code2"
grep -q "not a saved run" "$XDG_DATA_HOME/err" || fail "said: $(cat "$XDG_DATA_HOME/err")"

SHOT_CROP=400x500+0+50

(cd "$ROOT" && exec "$GAME" --watch "$run") &
GAME_PID=$!
wait_window
# A run that notes no game is watched whole, held on its first frame.
settles || fail "the watching did not open held"
press space
# The run starts a game on its own: the title's white gives way to the well.
in_game() { local px; px=$(pixel_at 20 580); [ -n "$px" ] && [ "$px" != "FFFFFF" ]; }
wait_until 60 in_game || fail "the watched run did not start its game"
press space
settles || fail "Space did not hold the run"
held=$(shot)
# Right while held lets one frame through.
press Right
settles || fail "the step did not hold again"
[ "$(shot)" != "$held" ] || fail "Right did not step a frame"
press space
moves 100 || fail "the run did not go on after Space"
# 1200 frames are 20 s at game speed; at 16x they end well before, and the
# end screen stays until a key.
press Right Right Right
wait_until 90 watch_end_shown || fail "no end screen"
kill -0 "$GAME_PID" || fail "the watching ended without a key"
press Return
wait_exit "$GAME_PID" 30
[ "$EXIT_CODE" -eq 0 ] || fail "the watched run ended with $EXIT_CODE"
GAME_PID=

# The same run as a link (zumbo --link) is watched the same way; a link whose
# run is damaged is refused with 2 before any window.
link=$("$GAME" --link "$run" --page "http://example.invalid/zumbo/#old")
case "$link" in "http://example.invalid/zumbo/#run="?*) ;; *) fail "--link printed: $link" ;; esac
set +e
"$GAME" --watch "http://example.invalid/#run=AAAA" 2>"$XDG_DATA_HOME/err"; code=$?
set -e
[ "$code" -eq 2 ] && grep -q "damaged" "$XDG_DATA_HOME/err" || fail "a damaged link gave $code: $(cat "$XDG_DATA_HOME/err")"
(cd "$ROOT" && exec "$GAME" --watch "$link") &
GAME_PID=$!
wait_window
settles || fail "the linked run did not open held"
press space
wait_until 60 in_game || fail "the linked run did not start its game"
press Right Right Right
wait_until 90 watch_end_shown || fail "no end screen for the linked run"
press Return
wait_exit "$GAME_PID" 30
[ "$EXIT_CODE" -eq 0 ] || fail "the linked run ended with $EXIT_CODE"
GAME_PID=
echo "ok: a saved run watched, held, stepped, run fast and ended on a key; and as a link"
