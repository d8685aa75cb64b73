#!/usr/bin/env bash
# The speed figures in one table, this build beside a baseline build, measured in one run:
#   - the enemy workload (`--bench-n N --bench-physics-hz 60`, 600 frames): µs per enemy per frame at
#     N = 100, 1000 and 5000 (median of RUNS runs, the two builds alternating), and N=1000 over N=100;
#   - instructions, L1 data misses and last-level misses per enemy per frame under valgrind (callgrind
#     with its cache simulation; the last level modelled as one core's private 1 MB, 8-way cache: the
#     host's L3 is shared by every core, and modelled whole it holds even N=5000): two runs of F1 and F2
#     timed frames, the difference over (F2 - F1) x N, so the set-up and the warm-up frames cancel out;
#   - frame times in a window (1280x720 under Xvfb, Mesa's software rasteriser on two threads): p99 of
#     level 1 with the bot and of each map's boss level (the most enemies of its map), median of RUNS;
#   - the windowed first frame of level 1 (median of RUNS).
#
#   bench/speed-table.sh [--bin KERBSIDE] [--baseline KERBSIDE | --baseline-rev REV] [--runs R]
#                        [--no-timing] [--no-valgrind] [--no-window] [--sizes "100 1000 5000"] [--levels "1 6 12 18 24 30"]
#
# --bin defaults to build/release/src/kerbside. --baseline-rev builds that commit's release executable
# into build/baseline/ (once per commit) from `git archive`; the baseline then reads its own content.
# JOBS (default 4) sets the parallel jobs of that build. Without a baseline only this build's column is printed. Needs valgrind and xvfb-run for those rows.
set -euo pipefail
cd "$(dirname "$0")/.."

bin=build/release/src/kerbside
base=""
base_rev=""
runs=5
timing_rows=1
valgrind_rows=1
window_rows=1
sizes="100 1000 5000"
levels="1 6 12 18 24 30"
while [ $# -gt 0 ]; do
  case $1 in
    --bin) bin=$2; shift 2 ;;
    --baseline) base=$2; shift 2 ;;
    --baseline-rev) base_rev=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --no-timing) timing_rows=0; shift ;;
    --no-valgrind) valgrind_rows=0; shift ;;
    --no-window) window_rows=0; shift ;;
    --sizes) sizes=$2; shift 2 ;;
    --levels) levels=$2; shift 2 ;;
    *) echo "speed-table: unknown argument '$1'"; exit 2 ;;
  esac
done
[ -x "$bin" ] || { echo "speed-table: no executable at $bin (cmake --preset release && cmake --build --preset release)"; exit 2; }

if [ -n "$base_rev" ]; then
  sha=$(git rev-parse --verify "$base_rev^{commit}") || { echo "speed-table: no commit '$base_rev'"; exit 2; }
  dir=build/baseline/$sha
  if [ ! -x "$dir/build/src/kerbside" ]; then
    echo "speed-table: building the baseline $sha in $dir ..." >&2
    rm -rf "$dir" && mkdir -p "$dir/src"
    git archive "$sha" | tar -x -C "$dir/src"
    cmake -S "$dir/src" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKB_TESTS=OFF -DKB_BENCH=OFF >/dev/null
    cmake --build "$dir/build" -j "${JOBS:-4}" --target kerbside >/dev/null
  fi
  base=$dir/build/src/kerbside
fi
[ -z "$base" ] || [ -x "$base" ] || { echo "speed-table: no baseline executable at $base"; exit 2; }

builds=("$bin")
[ -n "$base" ] && builds=("$base" "$bin")
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
median() { sort -g | awk '{v[NR]=$1} END {if (NR) print v[int((NR+1)/2)]; else print "-"}'; }
field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p"; }

declare -A fig   # fig[build index, row key] = value

# [SECTION] The enemy workload, the builds alternating run by run
for n in $sizes; do
  [ "$timing_rows" = 1 ] || break
  for b in "${!builds[@]}"; do : >"$data/us.$b.$n"; done
  for _ in $(seq "$runs"); do
    for b in "${!builds[@]}"; do
      "${builds[$b]}" --bench-n "$n" --bench-physics-hz 60 --data-dir "$data" | field us_per_enemy >>"$data/us.$b.$n"
    done
  done
  for b in "${!builds[@]}"; do fig[$b,us$n]=$(median <"$data/us.$b.$n"); done
done
for b in "${!builds[@]}"; do
  fig[$b,flat]=$(awk -v a="${fig[$b,us100]:-}" -v c="${fig[$b,us1000]:-}" 'BEGIN {if (a > 0 && c > 0) printf "%.3f", c / a; else print "-"}')
done

# [SECTION] Instructions and simulated last-level misses per enemy per frame
collected() {  # build n frames -> "Ir D1misses LLmisses"
  valgrind --tool=callgrind --cache-sim=yes --LL=1048576,8,64 --trace-children=yes --callgrind-out-file=/dev/null \
    "$1" --bench-n "$2" --bench-physics-hz 60 --bench-frames "$3" --data-dir "$data" 2>&1 >/dev/null |
    awk '/Collected/ {print $4, $8 + $9, $10 + $11 + $12}'
}
per() { awk -v a="$1" -v c="$2" -v n="$3" -v f="$4" -v fmt="$5" 'BEGIN {printf fmt, (c - a) / f / n}'; }
if [ "$valgrind_rows" = 1 ] && command -v valgrind >/dev/null; then
  for n in $sizes; do
    f1=20 f2=80
    [ "$n" -gt 1000 ] && f1=10 f2=30  # a large N gives enough frames to average over in fewer frames
    for b in "${!builds[@]}"; do
      read -r ir1 d1 ll1 <<<"$(collected "${builds[$b]}" "$n" $f1)"
      read -r ir2 d2 ll2 <<<"$(collected "${builds[$b]}" "$n" $f2)"
      fig[$b,ir$n]=$(per "$ir1" "$ir2" "$n" $((f2 - f1)) "%.0f")
      fig[$b,d1$n]=$(per "$d1" "$d2" "$n" $((f2 - f1)) "%.1f")
      fig[$b,ll$n]=$(per "$ll1" "$ll2" "$n" $((f2 - f1)) "%.1f")
    done
  done
fi

# [SECTION] Frames in a window, the builds alternating run by run
window() {  # build frames args... -> the FRAMES line
  local b=$1 frames=$2; shift 2
  LP_NUM_THREADS=2 xvfb-run -a -s "-screen 0 1280x720x24" "$b" --frames "$frames" --frame-stats \
    --data-dir "$data" "$@" 2>/dev/null | grep '^FRAMES:' || true
}
if [ "$window_rows" = 1 ] && command -v xvfb-run >/dev/null; then
  for l in $levels; do
    for b in "${!builds[@]}"; do : >"$data/p99.$b.$l"; done
    for _ in $(seq "$runs"); do
      for b in "${!builds[@]}"; do
        window "${builds[$b]}" 600 --level "$l" --bot | sed -n 's/.* p99 \([0-9.]*\).*/\1/p' >>"$data/p99.$b.$l"
      done
    done
    for b in "${!builds[@]}"; do fig[$b,p99_$l]=$(median <"$data/p99.$b.$l"); done
  done
  for b in "${!builds[@]}"; do : >"$data/first.$b"; done
  for _ in $(seq "$runs"); do
    for b in "${!builds[@]}"; do
      window "${builds[$b]}" 12 --level 1 | sed -n 's/.*first frame of the scene \([0-9]*\) ms.*/\1/p' >>"$data/first.$b"
    done
  done
  for b in "${!builds[@]}"; do fig[$b,first]=$(median <"$data/first.$b"); done
fi

# [SECTION] The table
row() {  # label key goal
  local label=$1 key=$2 goal=$3 cells=() b
  for b in "${!builds[@]}"; do cells+=("${fig[$b,$key]:--}"); done
  if [ ${#builds[@]} = 2 ]; then
    local ratio
    ratio=$(awk -v a="${cells[0]}" -v c="${cells[1]}" 'BEGIN {if (a + 0 > 0 && c != "-") printf "%.2fx", c / a; else print "-"}')
    printf '| %-44s | %12s | %12s | %7s | %-10s |\n' "$label" "${cells[0]}" "${cells[1]}" "$ratio" "$goal"
  else
    printf '| %-44s | %12s | %-10s |\n' "$label" "${cells[0]}" "$goal"
  fi
}
if [ ${#builds[@]} = 2 ]; then
  printf '| %-44s | %12s | %12s | %7s | %-10s |\n' "figure (median of $runs)" baseline this "ratio" goal
  printf '|%s|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..46})" "$(printf -- '-%.0s' {1..14})" \
    "$(printf -- '-%.0s' {1..14})" "$(printf -- '-%.0s' {1..9})" "$(printf -- '-%.0s' {1..12})"
else
  printf '| %-44s | %12s | %-10s |\n' "figure (median of $runs)" this goal
  printf '|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..46})" "$(printf -- '-%.0s' {1..14})" "$(printf -- '-%.0s' {1..12})"
fi
for n in $sizes; do row "us per enemy per frame, N=$n" "us$n" ""; done
row "cost per enemy, N=1000 over N=100" flat "<= 1.15"
for n in $sizes; do row "instructions per enemy per frame, N=$n" "ir$n" "<= 20000"; done
for n in $sizes; do row "L1 data misses per enemy per frame, N=$n" "d1$n" ""; done
for n in $sizes; do row "LL (1 MB) misses per enemy per frame, N=$n" "ll$n" "flat"; done
for l in $levels; do row "level $l, bot, 1280x720, p99 ms" "p99_$l" "$([ "$l" = 1 ] && echo '<= 16.6')"; done
row "level 1 windowed first frame, ms" first "<= 300"
