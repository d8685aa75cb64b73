#!/bin/bash
# Draws the menu's screens and the level's end screens headless at 1280 x 720, driven by scripted taps
# (canvas 1920 x 1080: pixel x = 640 + x * 2/3, y = 360 - y * 2/3). Run from the repository root after
# a dev build:  docs/evidence/shop/make-screens.sh
set -e
K=${K:-build/dev/src/kerbside}
OUT=${OUT:-docs/evidence/shop}
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
store() {  # a data directory holding a balance and a reached level
  rm -rf "$TMP/$1"; mkdir -p "$TMP/$1"
  printf '{"floats": {}, "ints": {"Diamond": %s, "levelReach": %s}, "texts": {}, "version": 1}\n' "$2" "$3" > "$TMP/$1/settings.json"
}
tap() { echo "$1 pointer down 0 $2 $3"; echo "$(python3 -c "print($1 + 0.05)") pointer up 0 $2 $3"; }
run() {  # name frames script
  store "$1" 350 2
  $K --headless --build-index 1 --data-dir "$TMP/$1" --script "$TMP/$3" --frames "$2" --screenshot "$OUT/$1.png"
}
: > "$TMP/none.txt"
tap 1.5 640 380 > "$TMP/shop.txt"                                    # PLAY
{ cat "$TMP/shop.txt"; tap 3.0 546 481; } > "$TMP/popup.txt"         # Bruno's price (the third card)
{ cat "$TMP/popup.txt"; tap 4.0 640 420; tap 5.0 546 333; } > "$TMP/bought.txt"   # BUY, then the card
{ cat "$TMP/bought.txt"; tap 5.5 1067 600; } > "$TMP/levels.txt"     # CONTINUE
{ cat "$TMP/levels.txt"; tap 8.0 500 178; } > "$TMP/loading.txt"     # level 2 (first row: the first map)
{ cat "$TMP/shop.txt"; echo "2.5 key down right"; echo "2.55 key up right"; } > "$TMP/keys.txt"  # onto Rika (locked)
run menu-title 150 none.txt
run shop 250 shop.txt
run shop-popup 235 popup.txt
run shop-keys 200 keys.txt
run shop-bought 360 bought.txt
run levels 450 levels.txt
run loading 520 loading.txt
run level-bought 720 loading.txt
printf '3.0 key down escape\n3.05 key up escape\n' > "$TMP/pause.txt"
$K --headless --level 1 --data-dir "$TMP/pause" --script "$TMP/pause.txt" --frames 260 --screenshot "$OUT/pause-menu.png"
echo "2.0 message Hero SubstractHealth 1000" > "$TMP/die.txt"
$K --headless --level 1 --data-dir "$TMP/over" --script "$TMP/die.txt" --frames 1000 --screenshot "$OUT/gameover.png"
# The last level of the variant: the bot's run is found first (the same seed plays the same), then drawn
# 6 s after the win, once the screen has faded in.
last=30  # seed 2: a run the bot wins
won=$($K --headless --level $last --bot --seed 2 --data-dir "$TMP/complete-try" | sed -n "s/^BOT: won level $last after \([0-9.]*\) s.*/\1/p")
[ -n "$won" ] || { echo "make-screens: the bot did not win level $last"; exit 1; }
$K --headless --level $last --bot --seed 2 --data-dir "$TMP/complete" --seconds "$(python3 -c "print($won + 6)")" \
  --screenshot "$OUT/levelcomplete.png"
