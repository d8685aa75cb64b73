#!/usr/bin/env bash
# The command line refuses bad numbers and files at the door (exit 2, one line quoting at most 80
# characters of the value) and writes every log line to kerbside.log in the data directory.
#   cli-numbers.sh PATH_TO_KERBSIDE
set -uo pipefail
exe="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/dir"
failures=0

expect_refused() {
  local want="$1"
  shift
  local out rc
  out="$(timeout 20 "$exe" --headless --data-dir "$tmp/data" "$@" 2>&1)"
  rc=$?
  if [ "$rc" -ne 2 ]; then
    echo "FAIL: kerbside $* exited $rc, expected 2: $out"
    failures=$((failures + 1))
  elif ! grep -qF -- "$want" <<<"$out"; then
    echo "FAIL: kerbside $*: no '$want' in: $out"
    failures=$((failures + 1))
  elif [ "${#out}" -gt 400 ]; then
    echo "FAIL: kerbside $*: the message is ${#out} characters long"
    failures=$((failures + 1))
  fi
}

expect_refused "not a finite number" --seconds nan
expect_refused "not a finite number" --seconds inf
expect_refused "outside" --seconds 1e300
expect_refused "outside" --seconds -1
expect_refused "not a whole number >= 0" --seed -1
expect_refused "outside" --seed 99999999999999999999
expect_refused "not a whole number" --frames 1e3
expect_refused "outside" --frames 99999999999999999999999
expect_refused "outside" --level -1
expect_refused "has no such level" --level 31
expect_refused "cannot be combined" --level 1 --scene Arena
expect_refused "bytes)" --seconds "$(printf '9%.0s' {1..5000})x"
expect_refused "--log-level" --log-level verbose
expect_refused "not a regular file" --frames 2 --script "$tmp/dir"
printf '0.5 key down left\n300 key down nosuchkey\n' >"$tmp/bad.txt"
expect_refused "line 2: unknown key name 'nosuchkey'" --frames 2 --script "$tmp/bad.txt"

# Numbers are decimal: a leading zero is not octal.
out="$(timeout 60 "$exe" --headless --data-dir "$tmp/data" --level 010 --frames 3 --log-level info 2>&1)"
if ! grep -qF "level 10 starts" <<<"$out"; then
  echo "FAIL: --level 010 did not start level 10: $(grep -F 'starts in scene' <<<"$out")"
  failures=$((failures + 1))
fi
timeout 60 "$exe" --headless --data-dir "$tmp/data" --scene Smoke --frames 010 --trace "$tmp/f.jsonl" >/dev/null 2>&1
frames="$(grep -c '"frame"' "$tmp/f.jsonl")"
if [ "$frames" != 10 ]; then
  echo "FAIL: --frames 010 ran $frames frames, not 10"
  failures=$((failures + 1))
fi
for seed in 010 10 8; do
  timeout 60 "$exe" --headless --data-dir "$tmp/data" --scene Arena --bot --frames 120 --seed "$seed" \
    --trace "$tmp/s$seed.jsonl" >/dev/null 2>&1
done
if ! cmp -s "$tmp/s010.jsonl" "$tmp/s10.jsonl" || cmp -s "$tmp/s010.jsonl" "$tmp/s8.jsonl"; then
  echo "FAIL: --seed 010 does not run as seed 10"
  failures=$((failures + 1))
fi

# An output that cannot be written whole is an error line and exit status 1, not a quiet success.
expect_failed_output() {
  local want="$1"
  shift
  local out rc
  out="$(timeout 60 "$exe" --headless --scene Smoke --data-dir "$tmp/data" "$@" 2>&1)"
  rc=$?
  if [ "$rc" -ne 1 ] || ! grep -qF -- "$want" <<<"$out"; then
    echo "FAIL: kerbside $* exited $rc (expected 1) or said no '$want': $out"
    failures=$((failures + 1))
  fi
}
expect_failed_output "the trace could not be written whole (No space left on device)" --frames 30 --trace /dev/full
expect_failed_output "could not write PNG: No space left on device" --frames 3 --screenshot /dev/full
expect_failed_output "could not write PNG: No space left on device" --seconds 0.1 --screenshot /dev/full
out="$(timeout 60 "$exe" --view-clip Fighter_Red Punch1 --screenshot /dev/full --data-dir "$tmp/data" 2>&1)"
rc=$?
if [ "$rc" -ne 1 ] || ! grep -qF "cannot write the contact sheet" <<<"$out"; then
  echo "FAIL: a contact sheet to /dev/full exited $rc: $out"
  failures=$((failures + 1))
fi
expect_failed_output "could not write PNG: No such file or directory" --frames 3 --screenshot "$tmp/missing/s.png"

# A good run: info lines stay off the terminal but reach the log file; the next run keeps it as .1.
out="$(timeout 60 "$exe" --headless --frames 5 --scene Smoke --data-dir "$tmp/data" 2>&1)"
rc=$?
if [ "$rc" -ne 0 ] || grep -q '\[info\]' <<<"$out"; then
  echo "FAIL: a good run exited $rc or showed info lines: $out"
  failures=$((failures + 1))
fi
timeout 60 "$exe" --headless --frames 5 --scene Smoke --data-dir "$tmp/data" --log-level info >/dev/null 2>&1
if [ ! -s "$tmp/data/kerbside.log" ] || [ ! -e "$tmp/data/kerbside.log.1" ]; then
  echo "FAIL: no kerbside.log and kerbside.log.1 in the data directory: $(ls "$tmp/data")"
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "cli-numbers: all cases passed"
exit "$failures"
