#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Frames per second of the replay tool over long scripted games.
#   bench/puzzle_replay.sh [--figures FILE] [BUILD_DIR] [FRAMES] [RUNS]
# The script comes from bench/puzzle_script.py (about 18 games in 200000
# frames, mostly puzzle frames). Reports the median of RUNS runs, wall time
# and CPU time, for --quiet (the game alone) and for the full JSON output
# written to /dev/null. With --figures, the --quiet frames per second also go
# to FILE for bench/figures.py.
set -euo pipefail

figures=""
if [ "${1:-}" = "--figures" ]; then
  figures="$2"
  shift 2
fi
build="${1:-build/release}"
frames="${2:-200000}"
runs="${3:-5}"
root="$(cd "$(dirname "$0")/.." && pwd)"
replay="$build/tools/zumbo-replay"
[ -x "$replay" ] || { echo "puzzle_replay: $replay is missing" >&2; exit 1; }
script=$(mktemp)
trap 'rm -f "$script"' EXIT
python3 "$root/bench/puzzle_script.py" "$frames" > "$script"

# One run: "wall_s cpu_s" on stdout. The wall clock is bash's own, to the
# microsecond: a run takes under a second, and time(1)'s hundredths would
# be a step of 1 % in the figure.
timed() {
  local t0 t1 out
  t0=$EPOCHREALTIME
  out=$( { /usr/bin/time -f "%U %S" "$replay" --seed 1 --script "$script" --frames "$frames" "$@" >/dev/null; } 2>&1 )
  t1=$EPOCHREALTIME
  awk -v t0="$t0" -v t1="$t1" '{ printf "%.4f %.3f\n", t1 - t0, $1 + $2 }' <<<"$out"
}

report() {
  local label=$1; shift
  local walls=() cpus=()
  for _ in $(seq "$runs"); do
    read -r wall cpu < <(timed "$@")
    walls+=("$wall"); cpus+=("$cpu")
  done
  last_walls=("${walls[@]}")
  python3 - "$label" "$frames" "${walls[*]}" "${cpus[*]}" <<'PY'
import statistics, sys
label, frames = sys.argv[1], int(sys.argv[2])
wall = statistics.median(float(x) for x in sys.argv[3].split())
cpu = statistics.median(float(x) for x in sys.argv[4].split())
print(f"replay {label}: {frames} frames, median wall {wall:.2f} s = {frames / max(wall, 1e-3):,.0f} frames/s, "
      f"median CPU {cpu:.2f} s = {frames / max(cpu, 1e-3):,.0f} frames/s per core")
PY
}

report "--quiet" --quiet
if [ -n "$figures" ]; then
  python3 - "$root/bench" "$figures" "$frames" "${last_walls[*]}" "$runs" <<'PY'
import statistics, sys
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[1])
import figures
frames, runs = int(sys.argv[3]), int(sys.argv[5])
fps = statistics.median(frames / max(float(x), 1e-3) for x in sys.argv[4].split())
figures.write(sys.argv[2], {"replay_fps": fps},
              [f"replay: median of {runs} runs of {frames} frames of scripted play, wall time"])
PY
fi
report "JSON lines" 
