#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Without any font the game still runs: text is not drawn, and one clear
# line says which package to install.
set -euo pipefail
REPLAY=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat >"$tmp/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><cachedir>$tmp/cache</cachedir></fontconfig>
CONF
FONTCONFIG_FILE="$tmp/fonts.conf" "$REPLAY" --seed 3 --frames 80 --quiet --shots "$tmp/shots" --shot 0,79 \
  --script <(printf '0\n10\n') 2>"$tmp/err"
[ "$(wc -l <"$tmp/err")" -eq 1 ] || { echo "FAIL: expected one line, got:"; cat "$tmp/err"; exit 1; }
grep -q "fonts-ipafont-gothic" "$tmp/err" || { echo "FAIL: no package named: $(cat "$tmp/err")"; exit 1; }
[ -f "$tmp/shots/frame-000079.png" ] || { echo "FAIL: the game did not run on into the puzzle"; exit 1; }
echo ok
