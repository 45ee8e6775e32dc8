#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows replay tool under Wine against the Linux one: every scenario
# script, with and without --draws, the same bytes on stdout and the same
# exit codes, bad input included (the comparison of the browser's tool,
# with Wine in place of node; /dev/stdin and <(...) are not Windows names).
#   replay_wine_test.sh NATIVE_REPLAY WINDOWS_REPLAY_EXE   (from the repository root)
set -uo pipefail
source "$(dirname "$0")/wine_lib.sh"
trap stop_wine EXIT
start_wine
NODE="$WINE" OTHER="under Wine" MADE_BY="make windows" NO_PIPES=1 "$(dirname "$0")/../web/replay_node_test.sh" "$1" "$2"
