#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Watching the best game of a run that began with a long wait on the title and
# a weaker first game: the watching opens held on the best game's first frame
# (the frames before it run unseen), plays it fast, stays on its end screen
# until a key, and the records are the same afterwards. W on the title watches
# it too.
source "$(dirname "$0")/lib.sh"
: "${SHIM:?}" "${REPLAY:?}"
start_display
keys="$ROOT/tests/e2e/two_games.keys"
data="$XDG_DATA_HOME/zumbo"
frames="$XDG_DATA_HOME/frames"

# The two games played live, frame-exactly, from seed 0.
(cd "$ROOT" && ZUMBO_KEYS_SCRIPT="$keys" ZUMBO_FRAMES_OUT="$frames" LD_PRELOAD="$SHIM" exec "$GAME" 2>/dev/null) &
GAME_PID=$!
wait_window
past_second_game() { [ -f "$frames" ] && [ "$(wc -l <"$frames")" -gt 2340 ]; }
wait_until 400 past_second_game || fail "the two games were not played"
close_expecting_zero "closing after the two games"
[ "$(grep -c '^game ' "$data/records.txt")" -eq 2 ] || fail "two games not kept: $(cat "$data/records.txt")"
records=$(md5sum <"$data/records.txt")
read -r _ best _ _ _ run < <(grep '^game ' "$data/records.txt" | head -n 1)
[ "$best" = 700 ] || fail "the best game scored $best, not the second game's 700"

# The best game's first frame, as the replay tool plays the saved run.
"$REPLAY" --script "$data/runs/$run" --frames 2400 >"$XDG_DATA_HOME/replayed"
first=$(awk -F'[:,]' '/"puzzle"/ { if (!inside) n++; inside = 1; if (n == 2) { print $2; exit } } /"title"/ { inside = 0 }' "$XDG_DATA_HOME/replayed")
[ "$first" = 1220 ] || fail "the replayed run's second game begins at frame $first"
"$REPLAY" --script "$data/runs/$run" --frames $((first + 1)) --quiet --shots "$XDG_DATA_HOME" --shot "$first"
# All but the banner at the bottom.
SHOT_CROP=800x570+0+0
convert "$XDG_DATA_HOME/frame-$(printf %06d "$first").png" -crop "$SHOT_CROP" +repage "$XDG_DATA_HOME/expected.png"

watch_held_on_first_frame() {
  wait_window
  settles 1 || fail "the watching did not open held"
  import -window "$WINDOW" -crop "$SHOT_CROP" +repage -depth 8 "$XDG_DATA_HOME/seen.png"
  local differing
  differing=$(compare -metric AE "$XDG_DATA_HOME/seen.png" "$XDG_DATA_HOME/expected.png" null: 2>&1 || true)
  [ "$differing" = 0 ] || fail "$1: the first frame shown is not the best game's first frame ($differing pixels differ)"
}

(cd "$ROOT" && exec "$GAME" --watch-best) &
GAME_PID=$!
watch_held_on_first_frame "--watch-best"
watch_end_shown && fail "the background is dark before the end"
# Space lets it go; Right three times is 16x.
press space Right Right Right
wait_until 120 watch_end_shown || fail "no end screen"
settles 1 || fail "the end screen does not stand still"
kill -0 "$GAME_PID" || fail "the watching ended without a key"
press x
wait_exit "$GAME_PID" 30
[ "$EXIT_CODE" -eq 0 ] || fail "the watching ended with $EXIT_CODE"
GAME_PID=
[ "$(md5sum <"$data/records.txt")" = "$records" ] || fail "watching changed the records: $(cat "$data/records.txt")"

# From the title: W watches the same game, Q leaves it, and the title is back.
start_game
wait_title
press w
wait_until 30 screen_is_not_white || fail "W on the title watched nothing"
watch_held_on_first_frame "W on the title"
press q
wait_title
close_expecting_zero "closing the title after watching"
[ "$(md5sum <"$data/records.txt")" = "$records" ] || fail "watching from the title changed the records"
echo "ok: the best game watched from its first frame ($first), to its end screen, from the command line and the title"
