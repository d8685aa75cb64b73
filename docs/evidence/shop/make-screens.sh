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
{ cat "$TMP/popup.txt"; tap 4.0 640 467; tap 5.0 546 333; } > "$TMP/bought.txt"   # BUY, then the card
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
# The pop-ups and the level tiles at 1280 x 720 and 1024 x 768, tapped by canvas position (the canvas is
# scaled by the window's height around its centre).
ctap() {  # time x y (canvas units) width height
  python3 -c "k = $5 / 1080; print($1, 'pointer down 0', $4 / 2 + $2 * k, $5 / 2 - $3 * k); print($1 + 0.05, 'pointer up 0', $4 / 2 + $2 * k, $5 / 2 - $3 * k)"
}
for size in "1280 720" "1024 768"; do
  set -- $size
  sfx=$([ "$1" = 1280 ] && echo "" || echo "-$1")
  ctap 1.5 0 -30 "$1" "$2" > "$TMP/shop$sfx.txt"                                      # PLAY
  { cat "$TMP/shop$sfx.txt"; ctap 3.0 -140 -185 "$1" "$2"; } > "$TMP/price$sfx.txt"    # the third card's price
  { cat "$TMP/price$sfx.txt"; ctap 4.0 0 -160 "$1" "$2"; } > "$TMP/short$sfx.txt"      # BUY, 200 short
  { cat "$TMP/shop$sfx.txt"; ctap 3.0 -420 -185 "$1" "$2"; } > "$TMP/level$sfx.txt"    # the second card's level
  { cat "$TMP/shop$sfx.txt"; ctap 3.0 140 -185 "$1" "$2"; } > "$TMP/video$sfx.txt"     # the fourth card's video
  { cat "$TMP/shop$sfx.txt"; ctap 3.0 640 -360 "$1" "$2"; } > "$TMP/tiles$sfx.txt"     # CONTINUE
  shot() {  # name frames script diamonds
    store "$1" "$4" 2
    $K --headless --build-index 1 --window-size "$W" "$H" --data-dir "$TMP/$1" --script "$TMP/$3" --frames "$2" \
      --screenshot "$OUT/$1.png"
  }
  W=$1 H=$2
  shot "popup-price$sfx" 235 "price$sfx.txt" 100
  shot "popup-short$sfx" 300 "short$sfx.txt" 100
  shot "popup-level$sfx" 235 "level$sfx.txt" 100
  shot "popup-video$sfx" 235 "video$sfx.txt" 100
  shot "levels-locked$sfx" 300 "tiles$sfx.txt" 100
  [ -n "$sfx" ] || continue  # pause-menu.png above is the 1280 x 720 one
  $K --headless --level 1 --window-size "$W" "$H" --data-dir "$TMP/pause$sfx" --script "$TMP/pause.txt" --frames 260 \
    --screenshot "$OUT/pause-effects$sfx.png"
done
