#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A game played with real keys to its end is kept: the records file under
# XDG_DATA_HOME names it, the next start shows it on the title, and the run
# saved beside it, played by the replay tool, ends that game with that score.
# A second copy of the game, on another display, started before that game
# and ending one of its own after it, keeps both games in the table.
source "$(dirname "$0")/lib.sh"
start_display
first_display=$DISPLAY
first_xvfb=$XVFB_PID
data_home=$XDG_DATA_HOME
start_display
second_display=$DISPLAY
rm -r "$XDG_DATA_HOME"  # both displays' copies play for one player
export XDG_DATA_HOME=$data_home
other_pid=
trap 'kill $other_pid $first_xvfb 2>/dev/null || true; rm -rf "$data_home"; cleanup' EXIT
data="$XDG_DATA_HOME/zumbo"

# Whether the strip where the best game's line ends (right of "no games yet",
# below the headings)
# holds any ink.
record_line_shown() {
  local strip
  strip=$(import -window "$WINDOW" -crop 150x12+430+532 -depth 8 txt:- 2>/dev/null | tail -n +2)
  [ -n "$strip" ] || fail "no screenshot of the title"
  grep -qv '#FFFFFF' <<<"$strip"
}

# The second copy reads the table while it is still empty.
export DISPLAY=$second_display
start_game
wait_title
other_pid=$GAME_PID
other_window=$WINDOW

export DISPLAY=$first_display
start_game
wait_title
record_line_shown && fail "a record shown before any game"
play_to_the_end
close_expecting_zero "closing on the title after a game"

[ -f "$data/records.txt" ] || fail "no records file in $data"
read -r _ score _ _ _ run < <(grep '^game ' "$data/records.txt" | head -n 1)
[ -n "${run:-}" ] || fail "no game in the records: $(cat "$data/records.txt")"
[ -f "$data/runs/$run" ] || fail "the best game's run $run is not kept"
head -n 1 "$data/runs/$run" | grep -q '^# seed -\?[0-9]\+$' || fail "the run does not start with its seed"

export DISPLAY=$second_display
GAME_PID=$other_pid
WINDOW=$other_window
other_pid=
play_to_the_end
close_expecting_zero "closing the second copy after its game"
games=$(grep -c '^game ' "$data/records.txt")
[ "$games" -eq 2 ] || fail "the two copies' games are not both kept: $(cat "$data/records.txt")"
grep -q " $run\$" "$data/records.txt" || fail "the first copy's game is gone: $(cat "$data/records.txt")"
read -r _ score _ _ _ run < <(grep '^game ' "$data/records.txt" | head -n 1)
[ -f "$data/runs/$run" ] || fail "the best game's run $run is not kept"

export DISPLAY=$first_display
start_game
wait_title
wait_until 30 record_line_shown || fail "the record is not on the title"
close_expecting_zero "closing the second start"

# The saved run ends by itself (its last frame closes the window).
last=$(timeout 120 "$REPLAY" --script "$data/runs/$run" | grep '"phase":4' | tail -n 1)
[ -n "$last" ] || fail "the replayed run has no game over"
replayed=$(echo "$last" | grep -o '"score":[0-9]*' | cut -d: -f2)
[ "$replayed" = "$score" ] || fail "the replayed game scored $replayed, the records say $score"
echo "ok: two copies' games kept, the best shown on the title and replayed to the same score ($score)"
