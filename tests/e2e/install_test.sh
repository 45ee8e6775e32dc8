#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# An installed game plays from anywhere: `cmake --install` into a fresh
# prefix, then the game started from / shows the title with its pictures
# and its icon, and so does a copy of the prefix moved elsewhere, with its
# pictures in a resource.dat archive. The
# installed desktop entry, AppStream file, icons, manual page and copyright
# file pass their checkers.
source "$(dirname "$0")/lib.sh"

tmp=$(mktemp -d)
start_display
trap 'cleanup; rm -rf "$tmp"' EXIT

cmake --install "$BUILD" --prefix "$tmp/prefix" >/dev/null
share="$tmp/prefix/share"
id=org.zumbo.Zumbo
out=$(desktop-file-validate "$share/applications/$id.desktop" 2>&1) || fail "desktop entry: $out"
[ -z "$out" ] || fail "desktop-file-validate says: $out"
appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml" >"$tmp/appstream" 2>&1 ||
  fail "AppStream file: $(cat "$tmp/appstream")"
grep -q '<screenshot' "$share/metainfo/$id.metainfo.xml" || fail "no screenshot in the AppStream file"
grep -q '<release version=' "$share/metainfo/$id.metainfo.xml" || fail "no release in the AppStream file"
grep -q '<project_license>MIT</project_license>' "$share/metainfo/$id.metainfo.xml" ||
  fail "the AppStream file names no MIT licence"
check_copyright "$share/doc/zumbo/copyright"
for size in 16 32 48 64 128 256; do
  icon="$share/icons/hicolor/${size}x${size}/apps/$id.png"
  [ "$(identify -format %wx%h "$icon")" = "${size}x${size}" ] || fail "icon $icon is not ${size}x${size}"
done
warnings=$(gzip -dc "$share/man/man6/zumbo.6.gz" | LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z 2>&1)
[ -z "$warnings" ] || fail "manual page: $warnings"

# The title with its pictures: white at the bottom, the Exit entry's navy
# pill where a title without pictures is white too.
title_with_pictures() {
  for _ in $(seq 100); do
    [ "$(pixel_at 20 580)" = "FFFFFF" ] && [ "$(pixel_at 499 448)" = "2E346B" ] && return 0
    sleep 0.05
  done
  fail "$1: no title with its pictures (pixel $(pixel_at 499 448))"
}

play_from_root() {
  local prefix=$1
  # No sound device here: the one line that says so is all the game may say
  # (a sound file it could not find would add another).
  (cd / && SDL_AUDIODRIVER=dummy exec "$prefix/bin/zumbo" 2>"$tmp/stderr") &
  GAME_PID=$!
  wait_window
  title_with_pictures "$prefix"
  xprop -id "$WINDOW" _NET_WM_ICON >"$tmp/icon"
  grep -q 'Icon (64 x 64)' "$tmp/icon" || fail "$prefix: the window has no 64 x 64 icon: $(head -n 2 "$tmp/icon")"
  close_expecting_zero "$prefix"
  grep -vxF "zumbo: no sound device: SDL's dummy driver; playing on without sound" "$tmp/stderr" >"$tmp/said" || true
  [ ! -s "$tmp/said" ] || fail "$prefix: the game said: $(cat "$tmp/said")"
}

play_from_root "$tmp/prefix"
mv "$tmp/prefix" "$tmp/moved"
play_from_root "$tmp/moved"
# The archive rule holds at the install's place too: resource.dat there
# stands in for the folder.
(cd "$tmp/moved/share/zumbo/resource" && zip -q -r ../resource.dat .)
rm -r "$tmp/moved/share/zumbo/resource"
play_from_root "$tmp/moved"
echo "ok: installed, moved and archived prefix play from /, with icon; desktop entry, AppStream, icons, manual and copyright pass"
