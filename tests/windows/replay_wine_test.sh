#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows replay tool under Wine against the Linux one: every scenario
# script, with and without --draws, the same bytes on stdout and the same
# exit codes, bad input included (the comparison of the browser's tool,
# with Wine in place of node; /dev/stdin and <(...) are not Windows names).
# Then --audio: the same WAV file, also when written over one already there.
#   replay_wine_test.sh NATIVE_REPLAY WINDOWS_REPLAY_EXE   (from the repository root)
set -uo pipefail
source "$(dirname "$0")/wine_lib.sh"
trap stop_wine EXIT
start_wine
NODE="$WINE" OTHER="under Wine" MADE_BY="make windows" NO_PIPES=1 "$(dirname "$0")/../web/replay_node_test.sh" "$1" "$2" ||
  exit 1

native=$(realpath "$1")
exe=$(realpath "$2")
script=$(realpath tests/sound/chain_two.script)
cd "$WINE_HOME"
run=(--seed 0 --script "$script" --frames 900 --audio)
"$native" "${run[@]}" native.wav >/dev/null || { echo "FAIL: the Linux tool's --audio ended with $?"; exit 1; }
for pass in first again; do
  "$WINE" "$exe" "${run[@]}" windows.wav >/dev/null 2>"$pass.err" ||
    { echo "FAIL: --audio under Wine, $pass, ended with $?: $(cat "$pass.err")"; exit 1; }
  cmp -s native.wav windows.wav || { echo "FAIL: --audio under Wine ($pass) wrote other bytes than the Linux tool"; exit 1; }
done
echo "ok: --audio under Wine writes the Linux tool's bytes, also over its own file"
