#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The committed pictures, window icon and desktop icons are exactly what the
# generator draws: same bytes every run, and none left stale after the art
# changed.
set -euo pipefail
GENERATOR=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/resource" "$tmp/icons"
"$GENERATOR" "$tmp/resource" "$tmp/icons" >/dev/null
# The sounds beside them have their own generator and check (sound_files).
diff -r -x "*.wav" "$tmp/resource" resource || { echo "FAIL: resource/ differs from the generator's output (make pictures)"; exit 1; }
diff -r "$tmp/icons" packaging/icons || { echo "FAIL: packaging/icons/ differs from the generator's output (make pictures)"; exit 1; }
echo ok
