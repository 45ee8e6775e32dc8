#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Without a display the live game never runs unseen: with DISPLAY unset,
# empty, or naming no server (and SDL free to pick any driver), it says why
# and ends with 255 at once, and the next start is not blocked by it.
source "$(dirname "$0")/lib.sh"

n=900
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT

check() {
  local label=$1 expect=$2
  shift 2
  local start code elapsed_ms
  start=$(date +%s%N)
  set +e
  (cd / && exec env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$runtime" "$@" "$GAME" 2>"$runtime/err" >/dev/null)
  code=$?
  set -e
  elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
  [ "$code" -eq 255 ] || fail "$label: ended with $code"
  [ "$elapsed_ms" -lt 1000 ] || fail "$label: took ${elapsed_ms} ms"
  [ "$(wc -l <"$runtime/err")" -eq 1 ] || fail "$label: expected one line, got: $(cat "$runtime/err")"
  grep -q "^zumbo: $expect" "$runtime/err" || fail "$label: said: $(cat "$runtime/err")"
}

check "DISPLAY unset" "no display to open the window on (DISPLAY is not set)" env -u DISPLAY
check "DISPLAY empty" "no display to open the window on (DISPLAY is not set)" env DISPLAY=
check "DISPLAY=:$n" "no display server answers at DISPLAY=:$n" env DISPLAY=":$n"
# Twice: a copy that failed to start holds nothing that refuses the next.
check "DISPLAY unset, again" "no display to open the window on" env -u DISPLAY
echo "ok: no display, empty display, display with no server: a message and 255 at once"
