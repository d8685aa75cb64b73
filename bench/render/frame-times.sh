#!/usr/bin/env bash
# Frame times of the game's windowed scenes on Mesa's software rasteriser (llvmpipe, two threads), a
# stand-in for a weak phone GPU: 1280x720 under Xvfb, uncapped, with and without the render scale.
# Prints one FRAMES line per run (see src/platform/app/FrameStats.h).
#
#   bench/render/frame-times.sh [KERBSIDE] [FRAMES]     (default build/release/src/kerbside, 600)
#
# Needs xvfb-run (Debian package xvfb). The machine's other load shows in the figures: run it twice.
set -euo pipefail
bin=${1:-build/release/src/kerbside}
frames=${2:-600}
[ -x "$bin" ] || { echo "frame-times: no executable at $bin (cmake --preset release && cmake --build build/release)"; exit 2; }
run() {
  local label=$1; shift
  local line
  line=$(LP_NUM_THREADS=2 xvfb-run -a -s "-screen 0 1280x720x24" "$bin" --frames "$frames" --frame-stats "$@" 2>/dev/null |
         grep '^FRAMES:' || echo "FRAMES: (no figures)")
  printf '%-44s %s\n' "$label" "${line#FRAMES: }"
}
# Each entry: a label and the arguments that pick the scene.
for entry in "RenderTest|--scene RenderTest" "Arena, bot playing|--scene Arena --bot" \
             "Level 1, bot playing|--level 1 --bot"; do
  label=${entry%%|*}
  read -r -a scene <<<"${entry#*|}"
  run "$label, defaults" "${scene[@]}"
  run "$label, render scale 0.75" "${scene[@]}" --render-scale 0.75
  run "$label, render scale 0.5" "${scene[@]}" --render-scale 0.5
  run "$label, 4x multisampling" "${scene[@]}" --msaa 4
done
