#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package: its dependencies found by dpkg-shlibdeps, nothing in it
# but the game's own files and no maintainer scripts (removing it leaves
# nothing behind), its copyright file in Debian's format with the licence,
# and the game unpacked into a throwaway root plays from /.
# Usage: deb_test.sh [PACKAGE.deb]; without one, a package is made from the
# build folder BUILD.
source "$(dirname "$0")/lib.sh"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
deb=${1:-}
if [ -z "$deb" ]; then
  (cd "$tmp" && cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$tmp/out" >/dev/null) || fail "cpack failed"
  deb=$(ls "$tmp"/out/zumbo_*.deb)
fi

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libpng16-16 libminizip1 libc6 fonts-ipafont-gothic; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
dpkg-deb -I "$deb" | grep -Eq '^ *[0-9]+ bytes, +[0-9]+ lines +(pre|post)(inst|rm)' &&
  fail "the package has maintainer scripts"

files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sort)
expected=$(
  {
    echo ./usr/bin/zumbo
    for p in blocks exit gameover icon start title zumboback; do echo "./usr/share/zumbo/resource/$p.png"; done
    for s in cursor confirm fade step turn refused land clear{1..8} gameover; do echo "./usr/share/zumbo/resource/$s.wav"; done
    echo ./usr/share/applications/org.zumbo.Zumbo.desktop
    echo ./usr/share/metainfo/org.zumbo.Zumbo.metainfo.xml
    echo ./usr/share/man/man6/zumbo.6.gz
    echo ./usr/share/doc/zumbo/copyright
    for s in 16 32 48 64 128 256; do echo "./usr/share/icons/hicolor/${s}x${s}/apps/org.zumbo.Zumbo.png"; done
  } | sort
)
[ "$files" = "$expected" ] || fail "package files differ: $(diff <(echo "$expected") <(echo "$files"))"

dpkg -x "$deb" "$tmp/root"
check_copyright "$tmp/root/usr/share/doc/zumbo/copyright"
start_display
trap 'cleanup; rm -rf "$tmp"' EXIT
# No sound device here: the one line that says so is all the game may say.
(cd / && SDL_AUDIODRIVER=dummy exec "$tmp/root/usr/bin/zumbo" 2>"$tmp/stderr") &
GAME_PID=$!
wait_window
for _ in $(seq 100); do
  [ "$(pixel_at 20 580)" = "FFFFFF" ] && [ "$(pixel_at 499 448)" = "2E346B" ] && break
  sleep 0.05
done
[ "$(pixel_at 499 448)" = "2E346B" ] || fail "the unpacked game shows no title with its pictures"
close_expecting_zero "the unpacked game"
grep -vxF "zumbo: no sound device: SDL's dummy driver; playing on without sound" "$tmp/stderr" >"$tmp/said" || true
[ ! -s "$tmp/said" ] || fail "the unpacked game said: $(cat "$tmp/said")"
echo "ok: package contents, dependencies, no scripts, copyright; the unpacked game plays from /"
