#!/usr/bin/env bash
# A level won on a full disk: the bot's result line says the progress is NOT stored, and the settings
# file from before is left as it was; on a disk with room the same run says "stored".
#   full-disk.sh PATH_TO_KERBSIDE
set -uo pipefail
exe="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
failures=0

mkdir -p "$tmp/data"
printf '{"version":1,"ints":{"Diamond":77},"floats":{},"texts":{}}\n' >"$tmp/data/settings.json"
cp "$tmp/data/settings.json" "$tmp/before.json"
# The run goes on from the won level's progress (in memory): the next level is level 2.
# A file size limit of 0 fails every write with EFBIG (SIGXFSZ ignored), as a full disk would.
out="$(bash -c "trap '' XFSZ; ulimit -f 0; exec \"$exe\" --headless --level 1 --bot --data-dir \"$tmp/data\"" 2>&1)"
if ! grep -q '^BOT: won level 1 .*; NOT stored (.* store writes failed), kept currentLevel 2, levelReach 2' <<<"$out"; then
  echo "FAIL: on a full disk the bot's line does not say NOT stored: $(grep '^BOT:' <<<"$out")"
  failures=$((failures + 1))
fi
if ! grep -qF "the progress to level 2 could not be stored" <<<"$out"; then
  echo "FAIL: no error line for the progress that was not stored"
  failures=$((failures + 1))
fi
if ! cmp -s "$tmp/data/settings.json" "$tmp/before.json"; then
  echo "FAIL: the settings file changed on a full disk"
  failures=$((failures + 1))
fi

out="$(timeout 120 "$exe" --headless --level 1 --bot --data-dir "$tmp/data" 2>&1)"
if ! grep -q '^BOT: won level 1 .*; stored currentLevel 2, levelReach 2' <<<"$out"; then
  echo "FAIL: with room the bot's line does not say stored: $(grep '^BOT:' <<<"$out")"
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "full-disk: all cases passed"
exit "$failures"
