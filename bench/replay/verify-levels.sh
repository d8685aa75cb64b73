#!/usr/bin/env bash
# How much faster than real time replays verify: the bot plays levels A..B (default 1..30) with
# --record, then each replay is verified; prints the game time, the wall time of the verifications
# and their ratio.
#   bench/replay/verify-levels.sh [PATH_TO_KERBSIDE] [A-B]
set -euo pipefail
exe="${1:-build/release/src/kerbside}"
range="${2:-1-30}"
first="${range%-*}"
last="${range#*-}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
for level in $(seq "$first" "$last"); do
  "$exe" --headless --level "$level" --bot --data-dir "$tmp/d$level" --record "$tmp/l$level.kbr" >/dev/null 2>&1
done
frames=0
start=$(date +%s.%N)
for level in $(seq "$first" "$last"); do
  out="$("$exe" --verify "$tmp/l$level.kbr" 2>/dev/null | grep '^REPLAY')"
  case "$out" in REPLAY\ OK*) ;; *) echo "level $level: $out" >&2; exit 1 ;; esac
  n="$(sed -n 's/^REPLAY OK: [^:]*: \([0-9]*\) frames.*/\1/p' <<<"$out")"
  frames=$((frames + n))
done
end=$(date +%s.%N)
bytes="$(cat "$tmp"/l*.kbr | wc -c)"
awk -v f="$frames" -v s="$start" -v e="$end" -v b="$bytes" -v n="$((last - first + 1))" 'BEGIN {
  game = f / 60; wall = e - s;
  printf "RESULT replay_verify levels=%d frames=%d game_s=%.1f wall_s=%.2f ratio=%.4f (x%.0f real time) bytes=%d\n",
         n, f, game, wall, wall / game, game / wall, b }'
