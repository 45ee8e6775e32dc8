#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Escape holds a game in play: the frame stands still under the pause screen
# and held keys do nothing, but the sound keys are applied and kept; Escape again lets it go on; Q while paused ends
# the program with 0.
source "$(dirname "$0")/lib.sh"
start_display

start_game
wait_title
press z
# Escape pauses only a game in play, and the fade from the title may take a
# while on a busy machine: the well must be there before Escape is pressed.
wait_until 60 screen_is_not_white || fail "no game after Start"
# In play the piece falls: the picture keeps changing.
moves || fail "the game does not move"
playing=$(shot)

press Escape
settles 1 || fail "the frame did not stand still after Escape"
paused=$(shot)
[ "$paused" != "$playing" ] || fail "no pause screen"
# Keys of the pad reach nothing while paused.
xdotool keydown Left
sleep 0.5
xdotool keyup Left
xdotool keydown Down
sleep 0.5
xdotool keyup Down
[ "$(shot)" = "$paused" ] || fail "the game moved under the pause screen"
# The pause screen dims the frame: the panel's middle is near black.
px=$(pixel_at 400 258)
[ "$((16#${px:0:2}))" -lt 64 ] || fail "no dimmed panel (pixel $px)"

# The sound keys work under the pause screen too: applied and kept at once.
setting="$XDG_DATA_HOME/zumbo/sound"
press m
wait_until 10 grep -qx "sound off" "$setting" || fail "M under the pause screen kept no 'sound off'"
press minus
wait_until 10 grep -qx "volume 6" "$setting" || fail "- under the pause screen kept no lower volume"
grep -qx "sound on" "$setting" || fail "a volume key under the pause screen did not switch sound on"
[ "$(shot)" = "$paused" ] || fail "a sound key moved the game under the pause screen"

press Escape
moves || fail "the game did not go on after the second Escape"

press p
settles 1 || fail "P did not pause"
press q
wait_exit "$GAME_PID" 10
[ "$EXIT_CODE" -eq 0 ] || fail "Q while paused ended with $EXIT_CODE"
GAME_PID=
echo "ok: pause, resume and quit from the pause"
