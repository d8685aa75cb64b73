#!/usr/bin/env bash
# Replays end to end on real levels: a recorded bot run and a recorded scripted run verify; one
# changed input byte is caught at the first digest after it; other content or another game version
# is refused; bad files get one line and status 2; a recording killed with SIGKILL verifies up to its
# last flush.
#   replay.sh PATH_TO_KERBSIDE
set -uo pipefail
exe="$1"
tool="$(dirname "$0")/replay-tool.py"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# expect STATUS TEXT -- ARGS: the run exits STATUS and prints exactly one line holding TEXT.
expect() {
  local want_rc="$1" want="$2"
  shift 3
  local out rc
  out="$(timeout 120 "$exe" "$@" 2>&1)"
  rc=$?
  if [ "$rc" -ne "$want_rc" ]; then
    fail "kerbside $* exited $rc, expected $want_rc: $out"
  elif ! grep -qF -- "$want" <<<"$out"; then
    fail "kerbside $*: no '$want' in: $out"
  elif [ "$(grep -c . <<<"$out")" -ne 1 ] || [ "${#out}" -gt 300 ]; then
    fail "kerbside $*: not one short line: $out"
  fi
}

# A bot run of level 1, recorded, verifies with the level's outcome.
timeout 120 "$exe" --headless --level 1 --bot --data-dir "$tmp/d1" --record "$tmp/bot.kbr" >/dev/null 2>&1 ||
  fail "the recorded bot run failed"
out="$(timeout 120 "$exe" --verify "$tmp/bot.kbr" 2>&1)" || fail "the bot replay did not verify: $out"
grep -q "^REPLAY OK: .*digests match; outcome: won level 1$" <<<"$out" || fail "bot replay: $out"

# A scripted run: the fighter walks left, punches, walks right, kicks.
cat >"$tmp/walk.txt" <<'SCRIPT'
0.5 key down left
2.5 key up left
3 key down c
3.1 key up c
3.5 key down right
5 key up right
5.2 key down x
5.3 key up x
SCRIPT
timeout 120 "$exe" --headless --level 1 --seconds 8 --script "$tmp/walk.txt" --data-dir "$tmp/d2" \
  --record "$tmp/walk.kbr" >/dev/null 2>&1 || fail "the recorded scripted run failed"
expect 0 "REPLAY OK: $tmp/walk.kbr: 481 frames, 8 digests match" -- --verify "$tmp/walk.kbr"

# The replay re-runs in a data directory of its own: the player's store is neither read nor written.
mkdir -p "$tmp/mine"
cp "$tmp/d2/settings.json" "$tmp/mine/before.json"
out="$(XDG_DATA_HOME="$tmp/mine" timeout 120 "$exe" --replay "$tmp/bot.kbr" --headless 2>&1)"
grep -q "^REPLAY OK: .*outcome: won level 1$" <<<"$out" || fail "--replay --headless: $out"
[ ! -e "$tmp/mine/kerbside/settings.json" ] || fail "--replay wrote the player's settings store"

# One byte changed: the held key of the first record that holds only "left" (the fighter walking)
# becomes "right"; the runs part from that frame, so the first digest after it differs.
left="$(python3 "$tool" keys "$tmp/walk.kbr" | awk 'NF == 2 { print $2; exit }')"
right="$(python3 "$tool" keys "$tmp/walk.kbr" | awk -v l="$left" 'NF == 2 && $2 != l { print $2; exit }')"
cp "$tmp/walk.kbr" "$tmp/tampered.kbr"
frame="$(python3 "$tool" swapkey "$tmp/tampered.kbr" "$left" "$right")"
[ "$(cmp -l "$tmp/walk.kbr" "$tmp/tampered.kbr" | wc -l)" -eq 1 ] || fail "the tamper changed more than one byte"
first=$(((frame + 59) / 60 * 60))
expect 1 "REPLAY DIVERGES: $tmp/tampered.kbr: first at frame $first (recorded digest" -- --verify "$tmp/tampered.kbr"

# Other content (one template changed) and another game version are refused, before any run.
cp -r "$(dirname "$0")/../../../content" "$tmp/content"
sed -i '0,/"name"/s/"name"/"name" /' "$tmp/content/templates/Player/Hero.json"
out="$(KB_CONTENT_DIR="$tmp/content" timeout 60 "$exe" --verify "$tmp/walk.kbr" 2>&1)"
rc=$?
[ "$rc" -eq 2 ] && grep -q "^REPLAY REFUSED: .*recorded with other content (hash [0-9a-f]*; this game's is" <<<"$out" &&
  [ "$(grep -c . <<<"$out")" -eq 1 ] || fail "changed content: exit $rc: $out"
# Sounds and pictures do not change play: a replay stays valid across them.
cp -r "$(dirname "$0")/../../../content" "$tmp/reskin"
printf 'x' >>"$(find "$tmp/reskin/pictures" -type f | head -1)"
KB_CONTENT_DIR="$tmp/reskin" timeout 60 "$exe" --verify "$tmp/walk.kbr" >/dev/null 2>&1 ||
  fail "a changed picture made the replay refused"
version="$(sed -n '2s/^{"game":"\([^"]*\)".*/\1/p' "$tmp/walk.kbr")"
sed "2s/\"game\":\"$version\"/\"game\":\"kerbside 9.9.9\"/" "$tmp/walk.kbr" >"$tmp/other-version.kbr"
expect 2 "REPLAY REFUSED: $tmp/other-version.kbr: recorded by kerbside 9.9.9; this is $version" -- \
  --verify "$tmp/other-version.kbr"

# Bad files: one line each, status 2, never a crash or a verdict.
head -c 40 "$tmp/walk.kbr" >"$tmp/truncated.kbr"
expect 2 "REPLAY BAD FILE: $tmp/truncated.kbr: the file ends inside its header" -- --verify "$tmp/truncated.kbr"
head -c 2000 /dev/urandom >"$tmp/garbage.kbr"
expect 2 "REPLAY BAD FILE: $tmp/garbage.kbr: not a replay file" -- --verify "$tmp/garbage.kbr"
sed '1s/ 1$/ 7/' "$tmp/walk.kbr" >"$tmp/format7.kbr"
expect 2 "replay format '7'; this game reads format 1" -- --verify "$tmp/format7.kbr"
truncate -s 300M "$tmp/huge.kbr"
expect 2 "REPLAY BAD FILE: $tmp/huge.kbr: too large (300 MiB; at most 256 MiB)" -- --verify "$tmp/huge.kbr"
expect 2 "REPLAY BAD FILE: $tmp/none.kbr: no such file" -- --replay "$tmp/none.kbr"
expect 2 "REPLAY BAD FILE: $tmp: not a regular file" -- --verify "$tmp"
{ head -n 2 "$tmp/walk.kbr"; printf 'Z\001\000\000\000\000'; } >"$tmp/junk-block.kbr"
expect 2 "REPLAY BAD FILE: $tmp/junk-block.kbr: garbage at byte" -- --verify "$tmp/junk-block.kbr"
{ head -n 2 "$tmp/walk.kbr"; } >"$tmp/empty.kbr"
expect 2 "holds no frames" -- --verify "$tmp/empty.kbr"
# A damaged frame record inside a whole block: the key count byte of the first record made huge.
cp "$tmp/walk.kbr" "$tmp/bad-record.kbr"
at="$(python3 - "$tmp/bad-record.kbr" <<'PY'
import sys
b = open(sys.argv[1], "rb").read()
i = b.index(b"\n", b.index(b"\n") + 1) + 1 + 5  # the first block's payload
i += 1  # its first frame number (1)
assert b[i] == 2  # the frame time record, then the input record
i += 1
while b[i] & 0x80: i += 1
i += 1
assert b[i] == 1
i += 2  # tag, length (short), then the flags byte
print(i + 1)
PY
)"
python3 "$tool" setbyte "$tmp/bad-record.kbr" "$at" 120
expect 2 "REPLAY BAD FILE: $tmp/bad-record.kbr: frame 1: more keys than there are" -- --verify "$tmp/bad-record.kbr"
expect 2 "go one at a time" -- --verify "$tmp/walk.kbr" --record "$tmp/x.kbr"
expect 2 "a replay starts as it was recorded" -- --verify "$tmp/walk.kbr" --level 2

# Killed while recording: the blocks written before the kill verify; the cut-off block is dropped.
timeout 120 "$exe" --headless --level 1 --seconds 100000 --data-dir "$tmp/d3" --record "$tmp/killed.kbr" \
  >/dev/null 2>&1 &
pid=$!
sleep 3
kill -9 "$pid"
wait "$pid" 2>/dev/null
out="$(timeout 120 "$exe" --verify "$tmp/killed.kbr" 2>&1)" || fail "the killed recording did not verify: $out"
grep -q "^REPLAY OK: .* (the recording was cut off; verified to its last flush at frame [0-9]*)$" <<<"$out" ||
  fail "killed recording: $out"

# A level played from the menu (start-up scene, title, shop, level grid, then the bot) is kept in
# the data directory's ring, closed at the level's end and marked to be watched from its start.
cat >"$tmp/menu.txt" <<'SCRIPT'
6 key down return
6.1 key up return
7 key down return
7.1 key up return
8 key down return
8.1 key up return
SCRIPT
timeout 120 "$exe" --headless --seconds 60 --bot --script "$tmp/menu.txt" --data-dir "$tmp/d4" >/dev/null 2>&1 ||
  fail "the menu-played run failed"
kept=("$tmp"/d4/replays/2*.kbr)
[ "${#kept[@]}" -eq 1 ] && [ -f "${kept[0]}" ] || fail "the ring holds ${#kept[@]} entries: ${kept[*]}"
[ ! -e "$tmp/d4/replays/live.kbr" ] || fail "a clean exit left the live recording"
grep -qa '"outcome":"won level 1","watchFrom":[1-9]' "${kept[0]}" || fail "the kept entry is not closed"
out="$(timeout 120 "$exe" --verify "${kept[0]}" 2>&1)" || fail "the kept level does not verify: $out"
grep -q "^REPLAY OK: .*outcome: won level 1$" <<<"$out" || fail "kept level: $out"
# Lost from the menu (the fighter stands idle), then WATCH REPLAY on the game-over screen: the level
# just lost plays in a process of its own (headless here, as its parent), and verifies as it plays.
cp "$tmp/menu.txt" "$tmp/watch.txt"
printf '115 pointer down 0 806 580\n115.1 pointer up 0 806 580\n' >>"$tmp/watch.txt"
out="$(timeout 120 "$exe" --headless --frames 7000 --script "$tmp/watch.txt" --data-dir "$tmp/d6" 2>&1)"
grep -q "^REPLAY OK: $tmp/d6/replays/2[0-9-]*\.kbr: .*outcome: lost level 1$" <<<"$out" ||
  fail "WATCH REPLAY on the game-over screen: $out"
# A run killed from the menu leaves its live recording; the next start keeps it as the interrupted one.
timeout 120 "$exe" --headless --seconds 100000 --data-dir "$tmp/d5" >/dev/null 2>&1 &
pid=$!
sleep 3
kill -9 "$pid"
wait "$pid" 2>/dev/null
[ -s "$tmp/d5/replays/live.kbr" ] || fail "the killed run left no live recording"
timeout 60 "$exe" --headless --frames 5 --data-dir "$tmp/d5" >/dev/null 2>&1
[ -s "$tmp/d5/replays/interrupted.kbr" ] || fail "the next start did not keep the interrupted recording"
out="$(timeout 120 "$exe" --verify "$tmp/d5/replays/interrupted.kbr" 2>&1)" || fail "interrupted: $out"

# Resume after a kill: a bot run of level 1 cut after its 8th block (where a kill after a flush leaves
# it) is continued; the continued run's trace equals the uninterrupted run's, line for line, up to the
# frame it plays on from (its digest included), and the pause panel opens there.
timeout 120 "$exe" --headless --level 1 --bot --data-dir "$tmp/d7" --record "$tmp/full.kbr" \
  --trace "$tmp/full.jsonl" >/dev/null 2>&1 || fail "the uninterrupted run failed"
python3 - "$tmp/full.kbr" "$tmp/cut.kbr" <<'PY'
import sys
b = open(sys.argv[1], "rb").read()
i = b.index(b"\n", b.index(b"\n") + 1) + 1
for _ in range(8):
    i += 5 + int.from_bytes(b[i + 1 : i + 5], "little")
open(sys.argv[2], "wb").write(b[:i])
PY
out="$(timeout 120 "$exe" --headless --continue "$tmp/cut.kbr" --data-dir "$tmp/d8" --frames 30 \
  --trace "$tmp/cont.jsonl" 2>&1)"
grep -q "^CONTINUE: $tmp/cut.kbr: at frame 960, 15 digests match$" <<<"$out" || fail "continue: $out"
cmp -s <(head -n 959 "$tmp/full.jsonl") <(head -n 959 "$tmp/cont.jsonl") || fail "the continued run parted before frame 960"
[ "$(sed -n '960s/.*"hash":"\([0-9a-f]*\)".*/\1/p' "$tmp/full.jsonl")" = \
  "$(sed -n '960s/.*"hash":"\([0-9a-f]*\)".*/\1/p' "$tmp/cont.jsonl")" ] || fail "the digest at frame 960 differs"
sed -n '960p' "$tmp/cont.jsonl" | grep -q '\["paused",true\]' || fail "the pause panel did not open at frame 960"
expect 2 "is past its last frame 960" -- --headless --continue "$tmp/cut.kbr" --at 5000 --data-dir "$tmp/d8"

# CONTINUE LEVEL on the title screen: offered for a run left in the middle of a level, it continues
# that run; then it is not offered again. DISCARD drops it; a stale one (other content) is dropped.
mkdir -p "$tmp/d9/replays"
timeout 120 "$exe" --headless --seconds 20 --script "$tmp/menu.txt" --data-dir "$tmp/d9" \
  --record "$tmp/mid-level.kbr" >/dev/null 2>&1
cp "$tmp/mid-level.kbr" "$tmp/d9/replays/interrupted.kbr"
printf '6.5 pointer down 0 1040 360\n6.6 pointer up 0 1040 360\n' >"$tmp/tap-continue.txt"
out="$(timeout 120 "$exe" --headless --data-dir "$tmp/d9" --script "$tmp/tap-continue.txt" --seconds 8 2>&1)"
grep -q "^CONTINUE: $tmp/d9/replays/interrupted.kbr: at frame 1201, 20 digests match$" <<<"$out" ||
  fail "CONTINUE LEVEL: $out"
[ ! -e "$tmp/d9/replays/interrupted.kbr" ] || fail "a continued run is still offered"
cp "$tmp/mid-level.kbr" "$tmp/d9/replays/interrupted.kbr"
printf '6.5 pointer down 0 1040 457\n6.6 pointer up 0 1040 457\n' >"$tmp/tap-discard.txt"
timeout 60 "$exe" --headless --data-dir "$tmp/d9" --script "$tmp/tap-discard.txt" --seconds 8 --trace "$tmp/discard.jsonl" \
  >/dev/null 2>&1
grep -q '\["continueOffered",1\]' "$tmp/discard.jsonl" || fail "CONTINUE LEVEL was not offered"
[ ! -e "$tmp/d9/replays/interrupted.kbr" ] || fail "DISCARD kept the interrupted run"
cp "$tmp/mid-level.kbr" "$tmp/d9/replays/interrupted.kbr"
KB_CONTENT_DIR="$tmp/content" timeout 60 "$exe" --headless --data-dir "$tmp/d9" --seconds 7 --trace "$tmp/stale.jsonl" \
  >/dev/null 2>&1
! grep -q continueOffered "$tmp/stale.jsonl" && [ ! -e "$tmp/d9/replays/interrupted.kbr" ] ||
  fail "a run recorded with other content was offered or kept"

# RETRY FROM 5 S BEFORE on the game-over screen: the level just lost re-runs to 5 s (300 frames)
# before the death and is handed back there.
cp "$tmp/menu.txt" "$tmp/retry.txt"
printf '115 pointer down 0 806 470\n115.1 pointer up 0 806 470\n' >>"$tmp/retry.txt"
out="$(timeout 120 "$exe" --headless --frames 7000 --script "$tmp/retry.txt" --data-dir "$tmp/d10" 2>&1)"
entry="$(ls "$tmp"/d10/replays/2*.kbr | head -1)"
death="$(grep -ao '"frames":[0-9]*,"outcome":"lost level 1"' "$entry" | sed 's/[^0-9]*\([0-9]*\).*/\1/')"
grep -q "^CONTINUE: $entry: at frame $((death - 301)), [0-9]* digests match$" <<<"$out" ||
  fail "RETRY FROM 5 S BEFORE (death at $death): $out"

echo "replay: $failures failures"
[ "$failures" -eq 0 ]
