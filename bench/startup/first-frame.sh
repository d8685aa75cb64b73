#!/usr/bin/env bash
# Start-up: how long from launch until a scene's first frame has run, as whole processes.
#   headless: `--frames 2` (the scene loads at the end of frame 1 and runs on frame 2), wall time of
#             the whole process, median of RUNS;
#   window:   the FRAMES line's "first frame of the scene" figure under Xvfb (llvmpipe), median of RUNS.
# With valgrind installed, also the instruction count of one headless run (steady on a noisy machine).
#
#   bench/startup/first-frame.sh [KERBSIDE] [RUNS]     (default build/release/src/kerbside, 9)
set -euo pipefail
bin=${1:-build/release/src/kerbside}
runs=${2:-9}
[ -x "$bin" ] || { echo "first-frame: no executable at $bin (cmake --preset release && cmake --build build/release)"; exit 2; }
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
median() { sort -n | awk '{v[NR]=$1} END {if (NR) print v[int((NR+1)/2)]; else print "-"}'; }

headless() {
  local label=$1; shift
  local ms=()
  for _ in $(seq "$runs"); do
    local t0 t1
    t0=$(date +%s%N)
    "$bin" --headless --frames 2 --data-dir "$data" "$@" >/dev/null 2>&1
    t1=$(date +%s%N)
    ms+=($(( (t1 - t0) / 1000000 )))
  done
  local ir="-"
  if command -v valgrind >/dev/null; then
    ir=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$bin" --headless --frames 2 --data-dir "$data" "$@" 2>&1 |
         awk '/Collected/ {print $NF}')
  fi
  printf '%-28s headless: median %s ms whole process (%s runs), %s instructions\n' "$label" \
    "$(printf '%s\n' "${ms[@]}" | median)" "$runs" "$ir"
}

window() {
  local label=$1; shift
  command -v xvfb-run >/dev/null || { printf '%-28s window: no xvfb-run\n' "$label"; return; }
  local ms=()
  for _ in $(seq "$runs"); do
    local line
    line=$(LP_NUM_THREADS=2 xvfb-run -a -s "-screen 0 1280x720x24" "$bin" --frames 12 --frame-stats \
           --data-dir "$data" "$@" 2>/dev/null | grep '^FRAMES:' || true)
    [[ $line =~ first\ frame\ of\ the\ scene\ ([0-9]+)\ ms ]] && ms+=("${BASH_REMATCH[1]}")
  done
  printf '%-28s window: median %s ms to the first frame (%s runs)\n' "$label" \
    "$(printf '%s\n' "${ms[@]:-}" | median)" "${#ms[@]}"
}

for entry in "Level 1|--level 1" "Arena|--scene Arena"; do
  label=${entry%%|*}
  read -r -a scene <<<"${entry#*|}"
  headless "$label" "${scene[@]}"
  window "$label" "${scene[@]}"
done
