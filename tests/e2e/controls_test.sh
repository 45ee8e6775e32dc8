#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# K on the title opens the Controls screen; "turn clockwise" is given J in
# place of Z, and leaving keeps it in the player's folder. Z then does
# nothing and J starts and turns; the game's saved run, which knows nothing
# of the keys, replays to the same score. How to play names J. After a
# restart J is still the key.
source "$(dirname "$0")/lib.sh"
start_display
data="$XDG_DATA_HOME/zumbo"

# The screen's panel fills the window (the title is white there), and the
# cursor sits on the first place (move left's first key).
controls_shown() { [ "$(pixel_at 20 580)" = 101828 ] && [ "$(pixel_at 300 88)" = 384870 ]; }
# Z on the title: were it still a turn key the title would fade to a game at
# once, and K would open nothing.
z_does_nothing() {
  press z k
  wait_until 30 controls_shown || fail "after Z the title was gone: Z still starts a game"
  press Escape
  wait_until 30 screen_is_white || fail "Escape did not leave the Controls screen"
}

# How to play's keys page (its third) and there the key column of its first
# rows, which name the player's keys.
keys_written() {
  press h
  wait_until 30 eval '[ "$(pixel_at 20 580)" = 101828 ]' || fail "H did not open How to play"
  press Right Right Right
  SHOT_CROP=100x110+40+52 shot
  press Escape
  wait_until 30 screen_is_white || fail "Escape did not close How to play"
}

start_game
wait_title
default_keys=$(keys_written)
press k
wait_until 30 controls_shown || fail "K did not open the Controls screen (pixels $(pixel_at 20 580), $(pixel_at 300 88))"
# Down to "turn clockwise", Enter, then the new key.
press Down Down Down Down Return j Escape
wait_until 30 screen_is_white || fail "Escape did not leave the Controls screen"
wait_until 10 grep -qx "clockwise keys J C" "$data/controls" ||
  fail "the controls kept are not J and C for clockwise: $(cat "$data/controls" 2>&1)"

[ "$(keys_written)" != "$default_keys" ] || fail "How to play still names the default keys"
z_does_nothing
press j
wait_until 60 screen_is_not_white || fail "J did not start a game"
xdotool windowfocus --sync "$WINDOW" 2>/dev/null || true
press j j
xdotool keydown Down
wait_until 180 screen_is_white || { xdotool keyup Down; fail "no title within 180 s of holding Down"; }
xdotool keyup Down
close_expecting_zero "closing the title after a game played with J"

read -r _ score _ _ _ run < <(grep '^game ' "$data/records.txt" | head -n 1) || fail "the game is not kept"
# J gave the clockwise button's bit, alone: on the title and in play.
turns=$(grep -cE '^10(\*[0-9]+)?$' "$data/runs/$run" || true)
[ "$turns" -ge 2 ] || fail "the saved run has $turns presses of the clockwise button alone, fewer than the title's and the game's"
last=$(timeout 120 "$REPLAY" --script "$data/runs/$run" | grep '"phase":4' | tail -n 1)
replayed=$(grep -o '"score":[0-9]*' <<<"$last" | cut -d: -f2)
[ "$replayed" = "$score" ] || fail "the replayed game scored '$replayed', the records say $score"

# A new start reads the same controls.
start_game
wait_title
z_does_nothing
press j
wait_until 60 screen_is_not_white || fail "J did not start a game after a restart"
close_expecting_zero "closing the game after the restart"
grep -qx "clockwise keys J C" "$data/controls" || fail "the controls changed: $(cat "$data/controls")"
echo "ok: turn clockwise on J, played, replayed to the same score ($score), and kept across a restart"
