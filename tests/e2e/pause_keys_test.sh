#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Escape holds a game in play: the frame stands still under the pause screen
# and held keys do nothing, but the sound keys are applied and kept; Escape again lets it go on; Q while paused asks
# whether to end the game, and yes brings the title back with the game kept.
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
above_bar=$(SHOT_CROP=800x560+0+0 shot)
press m
wait_until 10 grep -qx "sound off" "$setting" || fail "M under the pause screen kept no 'sound off'"
press minus
wait_until 10 grep -qx "volume 6" "$setting" || fail "- under the pause screen kept no lower volume"
grep -qx "sound on" "$setting" || fail "a volume key under the pause screen did not switch sound on"
# The volume bar at the bottom left: six of its ten marks lit.
mark_is() { [ "$(pixel_at $((56 + 14 * ($1 - 1) + 6)) 580)" = "$2" ]; }
mark_is_not() { ! mark_is "$@"; }
wait_until 10 mark_is 6 FFFFFF || fail "no volume bar: mark 6 is $(pixel_at 132 580)"
[ "$(pixel_at 146 580)" = 505050 ] || fail "the volume bar shows more than 6: mark 7 is $(pixel_at 146 580)"
[ "$(SHOT_CROP=800x560+0+0 shot)" = "$above_bar" ] || fail "a sound key moved the game under the pause screen"

press Escape
moves || fail "the game did not go on after the second Escape"
# In play the bar goes a second after the last sound key (its last mark,
# unlit at volume 7, is no colour of the play screen or the title).
press equal
wait_until 10 mark_is 7 FFFFFF || fail "no volume bar in play after +"
[ "$(pixel_at 188 580)" = 505050 ] || fail "the volume bar shows more than 7: mark 10 is $(pixel_at 188 580)"
wait_until 10 mark_is_not 10 505050 || fail "the volume bar stayed"

press p
settles 1 || fail "P did not pause"
paused=$(shot)
# Q asks before it ends anything; N takes the question back.
press q
settles 1 || fail "the question did not stand still"
[ "$(shot)" != "$paused" ] || fail "Q on the pause screen asked nothing"
press n
settles 1 || fail "N did not settle"
[ "$(shot)" = "$paused" ] || fail "N did not go back to the pause screen"
kill -0 "$GAME_PID" || fail "the game ended on Q"
press q y
wait_until 60 screen_is_white || fail "yes did not end the game and bring the title back"
# The title of the run now, for the replay to match: the records below the menu.
SHOT_CROP=800x84+0+516
settles 1 || fail "the title's records did not settle"
import -window "$WINDOW" -crop "$SHOT_CROP" +repage -depth 8 "$XDG_DATA_HOME/live-title.png"
close_expecting_zero "closing the title after ending a game"

# The ended game is kept, and its saved run, which says where it ended, plays
# it to the same score and the same title.
data="$XDG_DATA_HOME/zumbo"
read -r _ score _ _ _ run < <(grep '^game ' "$data/records.txt" | head -n 1) || fail "the ended game is not kept"
grep -qx endgame "$data/runs/$run" || fail "the saved run does not say where the game ended"
ended=$(grep -v '^#' "$data/runs/$run" | awk '/^endgame$/ {print n; exit} {split($0, a, "*"); n += (a[2] == "" ? 1 : a[2])}')
frames=$(timeout 120 "$REPLAY" --script "$data/runs/$run" | sed -n "$((ended + 1)),$((ended + 2))p")
grep -q '"scene":1,.*"score":'"$score"',' <<<"$(head -n 1 <<<"$frames")" || fail "the replayed game did not end with $score: $(head -c 300 <<<"$frames")"
grep -q '"title":{"cursor":0,"fading":0,"fadeLevel":0,"frameCount":1}' <<<"$(tail -n 1 <<<"$frames")" ||
  fail "the replay is not on the title after the ended game: $(tail -n 1 <<<"$frames" | head -c 300)"
timeout 120 "$REPLAY" --overlay --script "$data/runs/$run" --frames $((ended + 60)) --quiet \
  --shots "$XDG_DATA_HOME" --shot $((ended + 59)) || fail "no shot of the replayed title"
convert "$XDG_DATA_HOME/frame-$(printf %06d $((ended + 59))).png" -crop "$SHOT_CROP" +repage "$XDG_DATA_HOME/replayed-title.png"
differing=$(compare -metric AE "$XDG_DATA_HOME/replayed-title.png" "$XDG_DATA_HOME/live-title.png" null: 2>&1 || true)
[ "$differing" = 0 ] || fail "the replayed title's records differ from the live one's in $differing pixels"
echo "ok: pause, resume, Q asks, yes ends the game ($score), kept and replayed to the same title"
