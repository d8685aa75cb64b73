#!/usr/bin/env bash
# The balance lab end to end: two levels, one seed, the starter fighter, in worker processes; then the
# options it refuses at the door (exit 2, one line).
#   balance-lab.sh PATH_TO_KERBSIDE
set -uo pipefail
exe="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/workers"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Workers make their temporary directories under TMPDIR: every one must be gone afterwards.
out="$(TMPDIR="$tmp/workers" timeout 240 "$exe" --balance --levels 1-2 --seeds 1 --fighters Hero --workers 2 \
  --report "$tmp/report" --data-dir "$tmp/data" 2>&1)"
rc=$?
[ "$rc" -eq 0 ] || fail "the lab exited $rc: $out"
csv="$tmp/report/balance.csv"
html="$tmp/report/balance.html"
if [ ! -f "$csv" ]; then
  fail "no CSV written: $out"
else
  header="$(head -n 1 "$csv")"
  [ "$header" = "variant,level,fighter,seed,outcome,seconds,hp_start,hp_left,blows_taken,blows_blocked,problem" ] ||
    fail "CSV header is '$header'"
  [ "$(wc -l <"$csv")" -eq 3 ] || fail "CSV should hold two runs: $(cat "$csv")"
  for level in 1 2; do
    # A real run: decided, timed, the fighter's health read, blows counted.
    grep -Eq "^0,$level,Hero,1,(won|lost),[0-9]+\.[0-9]{2},100,[0-9]+,[0-9]+,[0-9]+,$" "$csv" ||
      fail "no decided row for level $level: $(cat "$csv")"
  done
  awk -F, 'NR > 1 && ($6 <= 0 || $6 >= 900) { bad = 1 } END { exit bad }' "$csv" ||
    fail "a run's time is not a level's clear time: $(cat "$csv")"
fi
if [ ! -f "$html" ]; then
  fail "no HTML page written"
else
  for want in "<svg" "Difficulty curve" "Level 1, Hero" "Level 2, Hero" "</html>"; do
    grep -qF -- "$want" "$html" || fail "the page lacks '$want'"
  done
  # Self-contained: nothing fetched, no script.
  grep -Eiq "<script|https?://|<link|@import|url\(" "$html" && fail "the page refers outside itself"
fi
leftover="$(find "$tmp/workers" -mindepth 1 -maxdepth 1 | head -n 3)"
[ -z "$leftover" ] || fail "worker directories left behind: $leftover"

expect_refused() {
  local want="$1"
  shift
  local msg rc
  msg="$(TMPDIR="$tmp/workers" timeout 30 "$exe" --headless --data-dir "$tmp/data" "$@" 2>&1)"
  rc=$?
  if [ "$rc" -ne 2 ]; then
    fail "kerbside $* exited $rc, expected 2: $msg"
  elif ! grep -qF -- "$want" <<<"$msg"; then
    fail "kerbside $*: no '$want' in: $msg"
  elif [ "$(wc -l <<<"$msg")" -gt 2 ]; then
    fail "kerbside $*: more than one line: $msg"
  fi
}
r="$tmp/refused"
expect_refused "outside" --balance --levels 0-2 --report "$r"
expect_refused "first level is after the last" --balance --levels 3-1 --report "$r"
expect_refused "not a whole number" --balance --levels 1-x --report "$r"
expect_refused "has levels 1 to" --balance --levels 1-999 --report "$r"
expect_refused "no fighter 'Nobody'" --balance --fighters Hero Nobody --report "$r"
expect_refused "holds" --balance --variant 99 --report "$r"
expect_refused "outside" --balance --seeds 0 --report "$r"
expect_refused "outside" --balance --workers 0 --report "$r"
expect_refused "go with --balance" --levels 1-2
expect_refused "chooses its own levels" --balance --level 1 --report "$r"
expect_refused "no fighter 'Nobody'" --level 1 --bot --fighter Nobody
[ -e "$r" ] && fail "a refused run made its report directory"

[ "$failures" -eq 0 ] || exit 1
echo "balance lab: all checks passed"
