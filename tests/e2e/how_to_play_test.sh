#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# How to play opens by itself over the title on a player's first start, with
# the game's own blocks in its pictures, turns its pages and closes to the
# title; it is not opened by itself again, and H on the title opens it.
source "$(dirname "$0")/lib.sh"
start_display
rm "$XDG_DATA_HOME/zumbo/welcomed"  # a new player

# The first page's line across: three red blocks, the first at (40, 234),
# each framed in white as one that vanishes. Its pixel (4, 16) is the red
# tile's own, opaque.
red=$(convert "$ROOT/resource/blocks.png" -crop 1x1+4+16 -depth 8 txt:- | tail -n 1 | grep -o '#[0-9A-F]\{6\}' | tr -d '#')
help_shown() { [ "$(pixel_at 44 250)" = "$red" ] && [ "$(pixel_at 40 240)" = FFFFFF ]; }

start_game
wait_window
wait_until 30 help_shown || fail "How to play did not open on the first start (pixel $(pixel_at 44 250), red is $red)"
wait_until 30 test -f "$XDG_DATA_HOME/zumbo/welcomed" || fail "no marker of the first start"
SHOT_CROP=800x540+0+40
first_page=$(shot)
press Right
[ "$(shot)" != "$first_page" ] || fail "Right did not turn the page"
help_shown && fail "the second page still shows the first"
press Left
[ "$(shot)" = "$first_page" ] || fail "Left did not turn back to the first page"
press Escape
wait_until 30 screen_is_white || fail "Escape did not close How to play"
close_expecting_zero "closing the title after How to play"

# Not by itself again; H opens it.
start_game
wait_title
settles 1 || true
help_shown && fail "How to play opened by itself a second time"
press h
wait_until 30 help_shown || fail "H did not open How to play"
press h
wait_until 30 screen_is_white || fail "H did not close How to play"
close_expecting_zero "closing the second start"
echo "ok: How to play on the first start and from the title, with the game's blocks"
