#!/usr/bin/env bash
# tools/play against stand-ins: a `cmake` that records its arguments and "builds" a fake game, and a
# game that records its arguments, which data directory it got, and writes a save file there.
#   play-test.sh SOURCE_DIR
set -uo pipefail
src="${1:?source dir}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

mkdir -p "$work/tree/tools" "$work/bin" "$work/home" "$work/tmp"
cp "$src/tools/play" "$work/tree/tools/play"
printf '#!/bin/sh\nexit 0\n' >"$work/tree/tools/install-deps.sh"
chmod +x "$work/tree/tools/install-deps.sh"

cat >"$work/bin/cmake" <<'STUB'
#!/usr/bin/env bash
echo "$*" >>"$KB_STUB_LOG/cmake.log"
if [ "$1" = --build ]; then
  mkdir -p build/release/src
  cat >build/release/src/kerbside <<'GAME'
#!/usr/bin/env bash
: >"$KB_STUB_LOG/game.args"; [ $# -eq 0 ] || printf '%s\n' "$@" >"$KB_STUB_LOG/game.args"
data=""
while [ $# -gt 0 ]; do
  case "$1" in
    --data-dir) data="$2"; shift ;;
    --data-dir=*) data="${1#--data-dir=}" ;;
  esac
  shift
done
[ -z "$data" ] && data="$XDG_DATA_HOME/kerbside"
mkdir -p "$data" && echo progress >"$data/settings.json"
echo "$data" >"$KB_STUB_LOG/game.data"
exit "${KB_STUB_EXIT:-0}"
GAME
  chmod +x build/release/src/kerbside
fi
STUB
chmod +x "$work/bin/cmake"

# play [ENV=VALUE...] -- ARGS...: runs tools/play with a clean log; sets $rc.
play() {
  local envs=()
  while [ "$1" != -- ]; do envs+=("$1"); shift; done
  shift
  rm -f "$work"/cmake.log "$work"/game.args "$work"/game.data
  rm -rf "$work/home/.local"
  env -u DISPLAY -u WAYLAND_DISPLAY PATH="$work/bin:$PATH" HOME="$work/home" \
    XDG_DATA_HOME="$work/home/.local/share" TMPDIR="$work/tmp" KB_STUB_LOG="$work" "${envs[@]}" \
    "$work/tree/tools/play" "$@" >"$work/out" 2>&1
  rc=$?
}
game_args() { tr '\n' ' ' <"$work/game.args" 2>/dev/null; }
data_of_game() { cat "$work/game.data" 2>/dev/null; }

# Only the game is built, whatever the command.
play -- --level 2
grep -q -- '--build --preset release --target kerbside' "$work/cmake.log" ||
  fail "the build is not limited to the game: $(grep -- --build "$work/cmake.log")"

# The no-display demo: the bot plays level 1 in a temporary data directory, removed afterwards.
cases=(
  # name | play args | expected game args (prefix) | save used: temp / real / given
  "demo||--headless --bot --level 1 --screenshot build/play.png --data-dir|temp"
  "headless bot|--headless --level 3 --bot|--headless --level 3 --bot --data-dir|temp"
  "headless given dir|--headless --level 3 --data-dir GIVEN|--headless --level 3 --data-dir GIVEN |given"
  "headless given dir=|--headless --data-dir=GIVEN --seconds 1|--headless --data-dir=GIVEN --seconds 1 |given"
  "window level|--level 2 --bot|--level 2 --bot |real"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name args expect save <<<"$c"
  args="${args//GIVEN/$work/given}"
  expect="${expect//GIVEN/$work/given}"
  # shellcheck disable=SC2086
  play -- $args
  [ "$rc" -eq 0 ] || fail "$name: exit $rc: $(cat "$work/out")"
  [[ "$(game_args)" == "$expect"* ]] || fail "$name: game got '$(game_args)', expected '$expect…'"
  used="$(data_of_game)"
  case "$save" in
    temp)
      [[ "$used" == "$work/tmp/"* ]] || fail "$name: data directory '$used' is not a temporary one"
      [ ! -e "$used" ] || fail "$name: temporary data directory $used left behind"
      [ ! -e "$work/home/.local/share/kerbside" ] || fail "$name: wrote the player's save data" ;;
    given) [ "$used" = "$work/given" ] || fail "$name: data directory '$used', expected $work/given" ;;
    real) [ "$used" = "$work/home/.local/share/kerbside" ] || fail "$name: data directory '$used'" ;;
  esac
done

# A display: no arguments start the whole game, with the player's own data.
play DISPLAY=:42 --
[ "$rc" -eq 0 ] && [ "$(game_args)" = "" ] || fail "with a display: game got '$(game_args)' (exit $rc)"

# A failing headless run passes its status on and keeps its data directory (the log is in it).
play KB_STUB_EXIT=3 -- --headless --level 1 --bot
used="$(data_of_game)"
[ "$rc" -eq 3 ] || fail "failing run: tools/play exited $rc, expected 3"
[ -d "$used" ] || fail "failing run: data directory '$used' was removed"
grep -q "kept in $used" "$work/out" || fail "failing run: the kept directory is not named: $(cat "$work/out")"

# A run stopped with Ctrl-C (status 130) leaves nothing behind.
play KB_STUB_EXIT=130 -- --headless --level 1 --bot
used="$(data_of_game)"
[ "$rc" -eq 130 ] || fail "interrupted run: tools/play exited $rc, expected 130"
[ ! -e "$used" ] || fail "interrupted run: data directory $used left behind"

[ "$failures" -eq 0 ] || exit 1
echo "play-test: passed"
