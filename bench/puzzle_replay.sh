#!/usr/bin/env bash
# Frames per second of the replay tool over long scripted games.
#   bench/puzzle_replay.sh [BUILD_DIR] [FRAMES] [RUNS]
# The script comes from bench/puzzle_script.py (about 18 games in 200000
# frames, mostly puzzle frames). Reports the median of RUNS runs, wall time
# and CPU time, for --quiet (the game alone) and for the full JSON output
# written to /dev/null.
set -euo pipefail

build="${1:-build/release}"
frames="${2:-200000}"
runs="${3:-5}"
root="$(cd "$(dirname "$0")/.." && pwd)"
replay="$build/tools/zumbo-replay"
[ -x "$replay" ] || { echo "puzzle_replay: $replay is missing" >&2; exit 1; }
script=$(mktemp)
trap 'rm -f "$script"' EXIT
python3 "$root/bench/puzzle_script.py" "$frames" > "$script"

# One run: "wall_s cpu_s" on stdout.
timed() {
  local out
  out=$( { /usr/bin/time -f "%e %U %S" "$replay" --seed 1 --script "$script" --frames "$frames" "$@" >/dev/null; } 2>&1 )
  awk '{ printf "%s %.3f\n", $1, $2 + $3 }' <<<"$out"
}

report() {
  local label=$1; shift
  local walls=() cpus=()
  for _ in $(seq "$runs"); do
    read -r wall cpu < <(timed "$@")
    walls+=("$wall"); cpus+=("$cpu")
  done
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
report "JSON lines" 
