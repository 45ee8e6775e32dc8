#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The controls that show after ten idle seconds in play cover no pixel of the
# well, the panel or the logo: the frame drawn with the overlay differs from
# the one without it only on the bare background between them.
set -euo pipefail
REPLAY=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Start, then leave the pad alone; the hint shows from 600 idle frames of play.
printf '0*5\n10*2\n0*1200\n' >"$tmp/script"
XDG_DATA_HOME="$tmp" "$REPLAY" --seed 7 --script "$tmp/script" --frames 1200 >"$tmp/frames"
frame=$(awk -F'[:,]' '/"phase":1,/ && $2 > 700 { print $2; exit }' "$tmp/frames")
[ -n "$frame" ] || fail "no frame in play after ten idle seconds"
for way in plain overlay; do
  mkdir "$tmp/$way"
  XDG_DATA_HOME="$tmp" "$REPLAY" --seed 7 --script "$tmp/script" --frames $((frame + 1)) --quiet \
    --shots "$tmp/$way" --shot "$frame" $([ "$way" = overlay ] && echo --overlay)
done
shot=$(printf 'frame-%06d.png' "$frame")
# The box around every pixel the overlay changed: WxH+X+Y.
box=$(compare "$tmp/plain/$shot" "$tmp/overlay/$shot" -compose src -highlight-color white -lowlight-color black \
  "$tmp/diff.png" 2>/dev/null || true; convert "$tmp/diff.png" -trim -format '%w %h %X %Y' info:)
read -r w h x y <<<"${box//+/}"
[ "$w" -gt 1 ] && [ "$h" -gt 1 ] || fail "no hint drawn at frame $frame"
# The free background: right of the well (x 432) and the panel's bottom (y 184),
# above the logo (y 436).
[ "$x" -ge 432 ] && [ "$y" -ge 184 ] && [ $((y + h)) -le 436 ] ||
  fail "the hint at ${w}x${h}+${x}+${y} covers the well, the panel or the logo"
echo "ok: the idle hint at ${w}x${h}+${x}+${y}, on the bare background"
