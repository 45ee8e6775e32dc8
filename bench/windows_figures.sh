#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows artefacts' figures: the zip's and the installer's sizes, and
# the replay tool's frames per second under Wine beside the Linux tool's in
# the same run, over the same long scripted game (bench/puzzle_script.py).
# Wall time, median of RUNS runs; Wine's own start (its prefix already made)
# is inside the Windows figure, as a player's would be.
#   bench/windows_figures.sh BUILD_DIR [--figures FILE]   (after make windows)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "$1")
figures=${3:-}
windows="$root/build/windows"
version=$(sed -n 's/^project(zumbo VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
zip="$windows/Zumbo-$version-win64.zip"
setup="$windows/Zumbo-$version-setup.exe"
for file in "$zip" "$setup" "$windows/tools/zumbo-replay.exe"; do
  [ -f "$file" ] || { echo "windows_figures: no $file: make windows builds it" >&2; exit 1; }
done
source "$root/tests/windows/wine_lib.sh"
trap stop_wine EXIT
start_wine

frames=200000
runs=3
script="$WINE_HOME/long.script"
python3 "$root/bench/puzzle_script.py" "$frames" >"$script"
# median wall seconds of RUNS runs of the command
median_wall() {
  local walls=()
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s.%N)
    "$@" --seed 1 --script "$script" --frames "$frames" --quiet >/dev/null 2>&1
    end=$(date +%s.%N)
    walls+=("$(echo "$end - $start" | bc)")
  done
  printf '%s\n' "${walls[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p"
}
native=$(median_wall "$build/tools/zumbo-replay")
wine=$(median_wall "$WINE" "$windows/tools/zumbo-replay.exe")
python3 - "$zip" "$setup" "$frames" "$native" "$wine" "$figures" <<'PY'
import json, os, sys
zip_path, setup_path, frames, native, wine, out = sys.argv[1:]
frames, native, wine = int(frames), float(native), float(wine)
figures = {
    "windows_zip_mib": os.path.getsize(zip_path) / 2**20,
    "windows_setup_mib": os.path.getsize(setup_path) / 2**20,
    "windows_replay_fps_native": frames / native,
    "windows_replay_fps_wine": frames / wine,
}
print(f"zip {figures['windows_zip_mib']:.2f} MiB, installer {figures['windows_setup_mib']:.2f} MiB")
print(f"zumbo-replay --quiet, {frames} frames: Linux {native:.2f} s = {figures['windows_replay_fps_native']:,.0f} frames/s, "
      f"Windows under Wine {wine:.2f} s = {figures['windows_replay_fps_wine']:,.0f} frames/s")
if out:
    with open(out, "w") as f:
        json.dump({"figures": figures, "notes": []}, f, indent=1)
PY
