#!/usr/bin/env bash
# shellcheck disable=SC2034 # song settings are read through indirect expansion
# Rebuilds every sound of the game into content/sounds/ from synthesis recipes
# (sox) and speech (espeak-ng), encoded as mono 44.1 kHz OGG Vorbis.
#
# The list of sounds lives in content/sounds/names.txt; each name has a recipe
# function snd_<name> below ("music/Menu" -> snd_music_Menu). Output is
# deterministic (repeatable noise and dither, fixed Ogg serials), so running
# the script again leaves the committed files unchanged.
#
# Usage: tools/make-sounds.sh [-j JOBS] [NAME...]   (no NAME: everything)
set -euo pipefail
shopt -s inherit_errexit
export LC_ALL=C

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
OUT=$ROOT/content/sounds
NAMES=$OUT/names.txt
JOBS=$(nproc 2>/dev/null || echo 4)
SR=44100
SFX_QUALITY=1   # oggenc -q for effects, voices and interface sounds
MUSIC_QUALITY=0 # oggenc -q for the music loops

for tool in sox soxi espeak-ng oggenc; do
    command -v "$tool" >/dev/null || { echo "make-sounds: missing $tool" >&2; exit 1; }
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/kerbside-sounds.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

# ---------------------------------------------------------------------------
# Primitives. Every intermediate file is mono, 44.1 kHz, 16-bit.

# -R: repeatable noise and dither, so output is identical from run to run.
S() { sox -R -V1 "$@"; }
# gen OUT EFFECTS...: synthesise from nothing.
gen() {
    local out=$1
    shift
    S -n -r "$SR" -c 1 -b 16 "$out" "$@"
}
# fx IN OUT EFFECTS...
fx() {
    local in=$1 out=$2
    shift 2
    S "$in" -r "$SR" -c 1 -b 16 "$out" "$@"
}
# calc EXPR: floating-point arithmetic.
calc() { awk "BEGIN { printf \"%.6g\", $1 }"; }

# place OUT ITEM...: mixes items at unity gain; an item is FILE, FILE@SECONDS
# or FILE@SECONDS@GAIN. Output runs to the end of the longest item.
place() {
    local out=$1
    shift
    local args=() item file at gain
    for item in "$@"; do
        IFS=@ read -r file at gain <<<"$item"
        at=${at:-0}
        gain=${gain:-1}
        if [[ $at == 0 ]]; then
            args+=(-v "$gain" "$file")
        else
            args+=(-v "$gain" "|sox -R -V1 $file -p pad $at")
        fi
    done
    if ((${#args[@]} == 3)); then
        S "${args[@]}" -r "$SR" -c 1 -b 16 "$out"
    else
        S -m "${args[@]}" -r "$SR" -c 1 -b 16 "$out"
    fi
}

# finish IN OUT PEAK_DB [EFFECTS...]: DC removal, effects, the inaudible end
# of any tail cut off, then peak level. (Effects that need a tail, such as
# reverb, get "pad 0 SECONDS" before them: sox does not lengthen the sound.
# Do not put fade after reverb: sox then miscounts the length.)
finish() {
    local in=$1 out=$2 peak=$3
    shift 3
    # Vorbis overshoots sharp transients by up to about 1 dB: keep that room.
    fx "$in" "$out" highpass 25 "$@" reverse silence 1 0.002 -70d reverse norm "$(calc "$peak - 1")"
}

# tmp NAME: path of a scratch file private to the running recipe.
tmp() { echo "$T/$1.wav"; }

# --- building blocks -------------------------------------------------------

# decay SECONDS ATTACK: fade arguments for a sharp attack and a decay over the
# rest of the sound (the attack shrinks for very short sounds).
decay() { awk -v d="$1" -v a="$2" 'BEGIN { if (a > d / 10) a = d / 10; printf "%.6g %.6g %.6g", a, d, (d - a) * 0.97 }'; }
# thump OUT F_START F_END SECONDS: falling sine body of an impact.
thump() {
    # shellcheck disable=SC2046
    # Two linear fades: a quadratic decay, between linear (boomy) and log (clipped).
    gen "$1" synth "$4" sine "$2/$3" fade t $(decay "$4" 0.001) fade t $(decay "$4" 0.001)
}
# burst OUT SECONDS NOISE LOW HIGH: band-limited noise with a fast decay.
burst() {
    # shellcheck disable=SC2046
    gen "$1" synth "$2" "$3" sinc "$4-$5" fade l $(decay "$2" 0.0005)
}
# ring OUT SECONDS FREQ...: inharmonic partials decaying together (metal).
ring() {
    local out=$1 dur=$2
    shift 2
    local args=(synth "$dur" sine "$1") f
    shift
    for f in "$@"; do args+=(synth "$dur" sine mix "$f"); done
    # shellcheck disable=SC2046
    gen "$out" "${args[@]}" fade l $(decay "$dur" 0.001)
}
# note OUT TYPE FREQ SECONDS [DECAY]: one enveloped note.
note() {
    local decay=${5:-$(calc "$4 * 0.6")}
    gen "$1" synth "$4" "$2" "$3" fade q 0.004 "$4" "$decay"
}
# splinters OUT SECONDS COUNT SEED LOW HIGH: a scatter of tiny noise pops.
splinters() {
    local out=$1 dur=$2 count=$3 seed=$4 lo=$5 hi=$6 i items=() at gain
    local pop
    pop=$(tmp "pop$seed")
    burst "$pop" 0.012 whitenoise "$lo" "$hi"
    local ms
    ms=$(calc "$dur * 1000")
    ms=${ms%.*}
    for ((i = 0; i < count; i++)); do
        seed=$(((seed * 1103515245 + 12345) % 2147483648))
        at=$(((seed / 65536) % ms))
        gain=$(calc "0.9 - 0.7 * $at / $ms")
        items+=("$pop@$(printf '%d.%03d' $((at / 1000)) $((at % 1000)))@$gain")
    done
    items+=("$(silence "$dur")")
    place "$out" "${items[@]}"
}
# silence SECONDS: prints the path of a silent file of that length.
silence() {
    local f
    f=$(tmp "silence$1")
    [[ -f $f ]] || gen "$f" trim 0 "$1"
    echo "$f"
}

# punch OUT F_START F_END BODY_S CRACK_LO CRACK_HI CRACK_S DRIVE PEAK
punch() {
    local out=$1 body crack slap
    body=$(tmp punch_body) crack=$(tmp punch_crack) slap=$(tmp punch_slap)
    thump "$body" "$2" "$3" "$4"
    burst "$crack" "$7" pinknoise "$5" "$6"
    burst "$slap" 0.006 whitenoise 2500 9000
    place "$(tmp punch_mix)" "$body" "$crack@0@0.7" "$slap@0@0.35"
    finish "$(tmp punch_mix)" "$out" "${9:--1}" overdrive "$8" fade t 0 0 0.02
}

# whoosh OUT SECONDS LOW HIGH PEAK: air swept past: the lower band leads and
# the upper band peaks later, which reads as a rising sweep.
whoosh() {
    local out=$1 dur=$2 lo=$3 hi=$4 mid lowb highb
    mid=$(calc "sqrt($lo * $hi)")
    lowb=$(tmp whoosh_low) highb=$(tmp whoosh_high)
    local env_low env_high
    # Each fade is applied twice: the squared envelope swells and dies faster.
    env_low=(fade h "$(calc "$dur * 0.35")" "$dur" "$(calc "$dur * 0.6")")
    env_high=(fade h "$(calc "$dur * 0.6")" "$dur" "$(calc "$dur * 0.38")")
    gen "$lowb" synth "$dur" pinknoise sinc "$lo-$mid" "${env_low[@]}" "${env_low[@]}"
    gen "$highb" synth "$dur" pinknoise sinc "$mid-$hi" "${env_high[@]}" "${env_high[@]}"
    place "$(tmp whoosh_mix)" "$lowb" "$highb@0@0.8"
    finish "$(tmp whoosh_mix)" "$out" "$5" flanger 0 3 0 60 0.6 sine 40 lin
}

# block OUT: a hard clack with a metallic ring.
block() {
    local clack knock metal
    clack=$(tmp block_clack) knock=$(tmp block_knock) metal=$(tmp block_ring)
    burst "$clack" 0.025 whitenoise 1800 9000
    thump "$knock" 950 480 0.06
    ring "$metal" 0.5 1870 2790 4130 5420
    place "$(tmp block_mix)" "$clack" "$knock@0@0.8" "$metal@0.004@0.35"
    finish "$(tmp block_mix)" "$1" -1 pad 0 0.6 reverb 20 50 40
}

# thud OUT F_START F_END SECONDS PEAK: a body or heavy object hitting the floor.
thud() {
    local body floor dust
    body=$(tmp thud_body) floor=$(tmp thud_floor) dust=$(tmp thud_dust)
    thump "$body" "$2" "$3" "$4"
    burst "$floor" "$(calc "$4 * 0.8")" brownnoise 30 350
    burst "$dust" 0.15 pinknoise 300 1600
    place "$(tmp thud_mix)" "$body" "$floor@0@0.9" "$dust@0.01@0.3"
    finish "$(tmp thud_mix)" "$1" "$5" overdrive 6 fade t 0 0 0.05
}

# voice OUT VOICE ESPEAK_PITCH CENTS TEXT [EFFECTS...]: a spoken word trimmed
# of silence, moved by CENTS (down for men, up for women).
voice() {
    local out=$1 v=$2 p=$3 cents=$4 text=$5 raw
    shift 5
    raw=$(tmp voice_raw)
    espeak-ng -v "$v" -p "$p" -s 150 -a 180 -w "$raw" "$text"
    fx "$raw" "$(tmp voice_trim)" rate -v "$SR" \
        silence 1 0.005 1% reverse silence 1 0.005 1% reverse \
        pitch "$cents" "$@"
    finish "$(tmp voice_trim)" "$out" -2 highpass 90 lowpass 7500 overdrive 3 fade t 0.005 0 0.04
}

# Fighter and enemy voices: one espeak voice per kind, pitch down for men and
# up for women.
PLAYER_M=(en+m3 38 -250)
PLAYER_F=(en+f3 55 200)
ENEMY_M=(en+m1 30 -350)
ENEMY_F=(en+f4 45 120)

# tones OUT TYPE SECONDS_EACH GAP FREQ...: a run of notes GAP seconds apart.
tones() {
    local out=$1 type=$2 each=$3 gap=$4 i=0 f items=() n
    shift 4
    for f in "$@"; do
        n=$(tmp "tone$i")
        note "$n" "$type" "$f" "$each"
        items+=("$n@$(calc "$i * $gap")")
        i=$((i + 1))
    done
    place "$out" "${items[@]}" "$(silence "$(calc "($i - 1) * $gap + $each")")"
}

# click OUT FREQ PEAK: a short sine blip with a tiny noise tick.
click() {
    local blip tick
    blip=$(tmp click_blip) tick=$(tmp click_tick)
    gen "$blip" synth 0.025 sine "$2" fade l 0.001 0.025 0.022
    burst "$tick" 0.004 whitenoise 2000 12000
    place "$(tmp click_mix)" "$blip" "$tick@0@0.6"
    finish "$(tmp click_mix)" "$1" "$3"
}

# ---------------------------------------------------------------------------
# Hits

snd_DefaultHit() { punch "$1" 150 42 0.20 900 3500 0.05 8; }
snd_Punch1() { punch "$1" 175 50 0.17 1300 4800 0.04 8; }
snd_Punch2() { punch "$1" 140 40 0.22 700 3000 0.06 10; }
snd_Punch3() { punch "$1" 195 55 0.16 1600 6500 0.035 7; }
snd_Kick1() { punch "$1" 115 34 0.27 500 2600 0.07 10; }
snd_Kick2() { punch "$1" 128 38 0.24 650 2200 0.08 12; }

snd_HeavyHit() {
    local p
    p=$(tmp heavy_punch)
    punch "$p" 165 30 0.36 600 5000 0.09 16
    finish "$p" "$1" -1 pad 0 0.6 reverb 25 50 35
}

snd_GroundPunchHit() {
    local p f
    p=$(tmp gp_punch) f=$(tmp gp_floor)
    punch "$p" 105 30 0.30 400 1800 0.06 12
    burst "$f" 0.25 brownnoise 30 300
    place "$(tmp gp_mix)" "$p" "$f@0.005@0.8"
    finish "$(tmp gp_mix)" "$1" -1
}

snd_DefendHit() { block "$1"; }

snd_KnifeHit() {
    local slash tick flesh
    slash=$(tmp knife_slash) tick=$(tmp knife_tick) flesh=$(tmp knife_flesh)
    gen "$slash" synth 0.14 whitenoise sinc 3000-10000 fade h 0.04 0.14 0.09
    ring "$tick" 0.12 5200 7900
    thump "$flesh" 190 70 0.1
    place "$(tmp knife_mix)" "$slash" "$tick@0.035@0.3" "$flesh@0.04@0.8"
    finish "$(tmp knife_mix)" "$1" -1
}

snd_BaseballBatHit() {
    local tock body crack
    tock=$(tmp bat_tock) body=$(tmp bat_body) crack=$(tmp bat_crack)
    ring "$tock" 0.14 420 980 1650
    thump "$body" 140 40 0.2
    burst "$crack" 0.04 pinknoise 800 3200
    place "$(tmp bat_mix)" "$tock@0@0.8" "$body" "$crack@0@0.7"
    finish "$(tmp bat_mix)" "$1" -1 overdrive 8
}

snd_BaseballBatBreak() {
    local crack knock sp
    crack=$(tmp batb_crack) knock=$(tmp batb_knock) sp=$(tmp batb_splinters)
    burst "$crack" 0.05 whitenoise 900 7000
    ring "$knock" 0.16 310 720 1190
    splinters "$sp" 0.35 10 7 1500 8000
    place "$(tmp batb_mix)" "$crack" "$knock@0@0.7" "$sp@0.02@0.6"
    finish "$(tmp batb_mix)" "$1" -1 overdrive 6 pad 0 0.6 reverb 20 50 30
}

snd_PipeHit() {
    local clang body
    clang=$(tmp pipe_clang) body=$(tmp pipe_body)
    ring "$clang" 0.8 523 1371 2243 3011
    thump "$body" 150 45 0.18
    place "$(tmp pipe_mix)" "$clang@0@0.5" "$body"
    finish "$(tmp pipe_mix)" "$1" -1 overdrive 5
}

snd_BulletHit() {
    local body crack ric
    body=$(tmp bh_body) crack=$(tmp bh_crack) ric=$(tmp bh_ric)
    thump "$body" 210 60 0.12
    burst "$crack" 0.04 whitenoise 1500 7000
    gen "$ric" synth 0.18 sine 3300/1700 fade l 0.002 0.18 0.16
    place "$(tmp bh_mix)" "$body" "$crack@0@0.8" "$ric@0.02@0.12"
    finish "$(tmp bh_mix)" "$1" -1 overdrive 6
}

snd_GunShot() {
    local blast boom snap
    blast=$(tmp gun_blast) boom=$(tmp gun_boom) snap=$(tmp gun_snap)
    burst "$blast" 0.35 whitenoise 60 5500
    thump "$boom" 110 35 0.28
    burst "$snap" 0.01 whitenoise 2000 12000
    place "$(tmp gun_mix)" "$blast" "$boom@0@0.9" "$snap"
    finish "$(tmp gun_mix)" "$1" -1 overdrive 14 pad 0 0.6 reverb 35 50 60
}

snd_GunEmpty() {
    local c1 c2
    c1=$(tmp ge_c1) c2=$(tmp ge_c2)
    gen "$(tmp ge_a)" synth 0.004 whitenoise highpass 3000
    ring "$(tmp ge_b)" 0.012 4100 6300
    place "$c1" "$(tmp ge_a)" "$(tmp ge_b)@0@0.6"
    gen "$(tmp ge_d)" synth 0.004 whitenoise highpass 2200
    ring "$(tmp ge_e)" 0.015 3300 5100
    place "$c2" "$(tmp ge_d)" "$(tmp ge_e)@0@0.6"
    place "$(tmp ge_mix)" "$c1" "$c2@0.075@0.9" "$(silence 0.12)"
    finish "$(tmp ge_mix)" "$1" -4
}

# ---------------------------------------------------------------------------
# Movement, falls and scenery

snd_Whoosh() { whoosh "$1" 0.38 250 4000 -4; }
snd_WhooshLight() { whoosh "$1" 0.22 600 6500 -6; }
snd_WhooshHeavy() { whoosh "$1" 0.52 150 2500 -3; }

snd_Land() { thud "$1" 85 30 0.38 -1; }
snd_BodyFall() {
    local a b
    a=$(tmp fall_a) b=$(tmp fall_b)
    thud "$a" 95 32 0.32 -1
    thud "$b" 80 30 0.3 -1
    place "$(tmp fall_mix)" "$a" "$b@0.16@0.5"
    finish "$(tmp fall_mix)" "$1" -1
}

snd_Drop() {
    local knock rattle
    knock=$(tmp drop_knock) rattle=$(tmp drop_rattle)
    thump "$knock" 160 70 0.14
    splinters "$rattle" 0.22 5 3 900 3500
    place "$(tmp drop_mix)" "$knock" "$rattle@0.01@0.7"
    finish "$(tmp drop_mix)" "$1" -3
}

snd_FootStep() {
    local heel toe
    heel=$(tmp step_heel) toe=$(tmp step_toe)
    burst "$heel" 0.06 brownnoise 40 900
    burst "$toe" 0.04 pinknoise 200 2500
    place "$(tmp step_mix)" "$heel" "$toe@0.035@0.5"
    finish "$(tmp step_mix)" "$1" -10
}

snd_CrateHit() {
    local crack knock sp
    crack=$(tmp crate_crack) knock=$(tmp crate_knock) sp=$(tmp crate_splinters)
    burst "$crack" 0.05 pinknoise 500 2600
    ring "$knock" 0.15 185 390 610
    splinters "$sp" 0.3 8 11 700 4000
    place "$(tmp crate_mix)" "$crack" "$knock@0@0.9" "$sp@0.015@0.6"
    finish "$(tmp crate_mix)" "$1" -1 overdrive 5
}

snd_DrumBarrelHit() {
    local bong hit
    bong=$(tmp barrel_bong) hit=$(tmp barrel_hit)
    ring "$bong" 0.9 155 243 412 596 877
    burst "$hit" 0.05 pinknoise 100 1500
    place "$(tmp barrel_mix)" "$bong@0@0.7" "$hit"
    finish "$(tmp barrel_mix)" "$1" -1 overdrive 4 pad 0 0.6 reverb 30 50 40
}

# A 4 s seamless loop: low roar, flickering hiss and random crackles. The
# extra half second at the end is cross-faded over the start.
snd_FireLoop() {
    local roar hiss cr body tail
    roar=$(tmp fire_roar) hiss=$(tmp fire_hiss) cr=$(tmp fire_crackle)
    gen "$roar" synth 4.5 brownnoise lowpass 450 tremolo 0.7 30
    gen "$hiss" synth 4.5 pinknoise sinc 900-3500 tremolo 3.3 60
    splinters "$cr" 4.5 40 5 1200 7000
    place "$(tmp fire_mix)" "$roar" "$hiss@0@0.35" "$cr@0@0.5"
    body=$(tmp fire_body) tail=$(tmp fire_tail)
    fx "$(tmp fire_mix)" "$body" trim 0 4 fade q 0.5
    fx "$(tmp fire_mix)" "$tail" trim 4 0.5 fade q 0 0.5 0.5
    place "$(tmp fire_loop)" "$body" "$tail"
    fx "$(tmp fire_loop)" "$1" norm -6
}

# ---------------------------------------------------------------------------
# Voices

snd_PlayerHit() { voice "$1" "${PLAYER_M[@]}" "ugh"; }
snd_PlayerHit_F() { voice "$1" "${PLAYER_F[@]}" "ugh"; }
snd_PlayerKnockDownVoice() { voice "$1" "${PLAYER_M[@]}" "oof" tempo 0.8; }
snd_PlayerKnockDownVoice_F() { voice "$1" "${PLAYER_F[@]}" "oof" tempo 0.8; }
snd_PlayerDeath() { voice "$1" "${PLAYER_M[@]}" "aargh" tempo 0.55 bend 0.15,-300,0.5; }
snd_PlayerDeath_F() { voice "$1" "${PLAYER_F[@]}" "aargh" tempo 0.55 bend 0.15,-300,0.5; }
snd_PlayerJump() { voice "$1" "${PLAYER_M[@]}" "hah" tempo 1.3; }
snd_PlayerJump_F() { voice "$1" "${PLAYER_F[@]}" "hah" tempo 1.3; }
snd_PlayerLand() { voice "$1" "${PLAYER_M[@]}" "huh" tempo 1.2 vol 0.5; }
snd_PlayerLand_F() { voice "$1" "${PLAYER_F[@]}" "huh" tempo 1.2 vol 0.5; }

# The cry of a thrown enemy: a long wavering "aah".
snd_Player_Ahh() { voice "$1" "${ENEMY_M[@]}" "aah" tempo 0.45 tremolo 6 25 bend 0.1,200,0.3 0.1,-500,0.5; }
snd_Player_Ahh_F() { voice "$1" "${ENEMY_F[@]}" "aah" tempo 0.45 tremolo 6 25 bend 0.1,200,0.3 0.1,-500,0.5; }
snd_EnemyDeath() { voice "$1" "${ENEMY_M[@]}" "urgh" tempo 0.5 bend 0.2,-400,0.6; }
snd_EnemyDeath_F() { voice "$1" "${ENEMY_F[@]}" "urgh" tempo 0.5 bend 0.2,-400,0.6; }

# hit_and_voice OUT IMPACT_RECIPE VOICE_ARGS...: an impact with a grunt on top.
hit_and_voice() {
    local out=$1 recipe=$2 imp v
    shift 2
    imp=$(tmp hv_impact) v=$(tmp hv_voice)
    "$recipe" "$imp"
    voice "$v" "$@"
    place "$(tmp hv_mix)" "$imp@0@0.8" "$v@0.04@0.9"
    finish "$(tmp hv_mix)" "$out" -1
}
snd_EnemyGroundPunchHit() { hit_and_voice "$1" snd_GroundPunchHit "${ENEMY_M[@]}" "ugh"; }
snd_EnemyGroundPunchHit_F() { hit_and_voice "$1" snd_GroundPunchHit "${ENEMY_F[@]}" "ugh"; }
snd_EnemyKnockDownHit() { hit_and_voice "$1" snd_HeavyHit "${ENEMY_M[@]}" "oof" tempo 0.8; }
snd_EnemyKnockDownHit_F() { hit_and_voice "$1" snd_HeavyHit "${ENEMY_F[@]}" "oof" tempo 0.8; }

# ---------------------------------------------------------------------------
# Pickups

snd_ItemPickup() {
    local a b
    a=$(tmp item_a) b=$(tmp item_b)
    gen "$a" synth 0.08 triangle 480/960 fade q 0.003 0.08 0.03
    gen "$b" synth 0.12 triangle 960/1440 fade q 0.003 0.12 0.08
    place "$(tmp item_mix)" "$a" "$b@0.07"
    finish "$(tmp item_mix)" "$1" -4
}

snd_DiamondPickup() {
    local notes sparkle
    notes=$(tmp dia_notes) sparkle=$(tmp dia_sparkle)
    tones "$notes" square 0.07 0.07 988
    note "$(tmp dia_hi)" square 1319 0.3 0.27
    ring "$sparkle" 0.35 2637 3951 5274
    place "$(tmp dia_mix)" "$notes" "$(tmp dia_hi)@0.07" "$sparkle@0.07@0.25"
    finish "$(tmp dia_mix)" "$1" -5 lowpass 7000
}

snd_HealthPickup() {
    local arp
    arp=$(tmp health_arp)
    tones "$arp" triangle 0.3 0.07 523 659 784 1047
    finish "$arp" "$1" -4 chorus 0.6 0.9 50 0.4 0.25 2 -t pad 0 0.6 reverb 40 50 60
}

snd_WeaponPickup() {
    local shing sweep click
    shing=$(tmp wp_shing) sweep=$(tmp wp_sweep) click=$(tmp wp_click)
    ring "$shing" 0.5 2100 3300 4700 6100
    gen "$sweep" synth 0.15 whitenoise sinc 2000-9000 fade h 0.1 0.15 0.05
    thump "$click" 400 150 0.05
    place "$(tmp wp_mix)" "$sweep@0@0.5" "$click@0.1" "$shing@0.1@0.5"
    finish "$(tmp wp_mix)" "$1" -4
}

# ---------------------------------------------------------------------------
# Interface

snd_Button() { click "$1" 1100 -3; }
snd_Tab() { click "$1" 1650 -6; }

snd_DoubleClick() {
    local a b
    a=$(tmp dc_a) b=$(tmp dc_b)
    click "$a" 1100 -3
    click "$b" 1300 -3
    place "$(tmp dc_mix)" "$a" "$b@0.09"
    finish "$(tmp dc_mix)" "$1" -3
}

snd_ButtonStart() {
    local c up
    c=$(tmp bs_click) up=$(tmp bs_up)
    click "$c" 1100 -3
    tones "$up" square 0.1 0.08 660 990
    place "$(tmp bs_mix)" "$c" "$up@0.01@0.5"
    finish "$(tmp bs_mix)" "$1" -3 lowpass 6000 pad 0 0.6 reverb 20 50 30
}

snd_Squish() {
    local blob air
    blob=$(tmp squish_blob) air=$(tmp squish_air)
    gen "$blob" synth 0.14 sine 260/720 tremolo 28 50 fade q 0.01 0.14 0.06
    gen "$air" synth 0.12 pinknoise sinc 400-1400 fade h 0.05 0.12 0.06
    place "$(tmp squish_mix)" "$blob" "$air@0@0.4"
    finish "$(tmp squish_mix)" "$1" -5
}

snd_CharSelect() {
    local arp
    arp=$(tmp cs_arp)
    tones "$arp" triangle 0.18 0.05 784 988 1319 1568
    finish "$arp" "$1" -4 pad 0 0.6 reverb 30 50 50
}

snd_NotEnoughCoin() {
    local a
    a=$(tmp nec)
    tones "$a" square 0.16 0.14 311 233
    finish "$a" "$1" -5 lowpass 2500 tremolo 30 30
}

snd_Purchase() {
    local arp sh
    arp=$(tmp buy_arp) sh=$(tmp buy_shimmer)
    tones "$arp" square 0.09 0.08 1047 1319
    note "$(tmp buy_top)" square 1568 0.35 0.3
    ring "$sh" 0.4 2093 3136
    place "$(tmp buy_mix)" "$arp" "$(tmp buy_top)@0.16" "$sh@0.16@0.2"
    finish "$(tmp buy_mix)" "$1" -3 lowpass 7000 pad 0 0.6 reverb 25 50 40
}

# The reward for a watched video: a brighter, longer purchase.
snd_Reward() {
    local arp sh
    arp=$(tmp rew_arp) sh=$(tmp rew_sh)
    tones "$arp" triangle 0.4 0.07 784 988 1175 1568 2093
    splinters "$sh" 0.6 9 21 5000 11000
    place "$(tmp rew_mix)" "$arp" "$sh@0.3@0.25"
    finish "$(tmp rew_mix)" "$1" -3 pad 0 0.6 reverb 40 50 60
}

snd_HandPointer() {
    local pop
    pop=$(tmp hp_pop)
    gen "$pop" synth 0.06 sine 700/1300 fade q 0.002 0.06 0.045
    finish "$pop" "$1" -9
}

snd_CountdownTick() {
    local a
    a=$(tmp tick)
    ring "$a" 0.06 1210 2420 3630
    finish "$a" "$1" -6
}

# ---------------------------------------------------------------------------
# Stings

snd_LevelComplete() {
    local run chord hit
    run=$(tmp lc_run) chord=$(tmp lc_chord) hit=$(tmp lc_hit)
    tones "$run" square 0.14 0.12 523 659 784
    gen "$chord" synth 1.2 sawtooth 1047 synth 1.2 triangle mix 659 synth 1.2 triangle mix 784 \
        synth 1.2 sawtooth mix 1051 lowpass 3500 fade q 0.01 1.2 0.7
    punch "$hit" 140 40 0.25 500 3000 0.05 6
    place "$(tmp lc_mix)" "$run@0@0.6" "$chord@0.36@0.55" "$hit@0.36@0.5"
    finish "$(tmp lc_mix)" "$1" -2 pad 0 0.6 reverb 40 50 60
}

snd_GameOver() {
    local run last bass
    run=$(tmp go_run) last=$(tmp go_last) bass=$(tmp go_bass)
    tones "$run" sawtooth 0.3 0.28 392 370 349
    gen "$last" synth 1.3 sawtooth 330 synth 1.3 sawtooth mix 331.5 tremolo 5 25 fade q 0.01 1.3 0.9
    note "$bass" sine 82.4 1.6 1.2
    place "$(tmp go_mix)" "$run@0@0.6" "$last@0.84@0.6" "$bass@0.84@0.6"
    finish "$(tmp go_mix)" "$1" -3 lowpass 2200 pad 0 0.6 reverb 50 50 70
}

snd_Revive() {
    local sweep arp
    sweep=$(tmp rv_sweep) arp=$(tmp rv_arp)
    gen "$sweep" synth 0.6 sine 300/1200 fade q 0.05 0.6 0.2
    tones "$arp" triangle 0.25 0.06 1047 1319 1568 2093
    place "$(tmp rv_mix)" "$sweep@0@0.7" "$arp@0.45@0.6"
    finish "$(tmp rv_mix)" "$1" -3 pad 0 0.6 reverb 40 50 60
}

# ---------------------------------------------------------------------------
# Music: 120 BPM, 16 bars (32 s) of sixteenth-note steps, 0.125 s each.
#
# A song sets these (dynamically scoped) variables and calls song:
#   KICK SNARE HAT OHAT CLAP[_FILL|_BREAK]  16-character step patterns,
#       x = hit, o = soft hit, anything else = rest
#   BASS<i> LEAD_A<i> LEAD_B<i>  16 tokens per bar i of the 4-bar cycle:
#       a note name (A2, C#4, Bb3), "." rest, "-" hold the previous note
#   PAD<i>  the notes of the bar's chord
#   LEAD_TYPE (square|pluck|triangle) BASS_CUT SWING_MS REVERB
#   FX (extra effects on the mix) PAD_FX (effects on the chord pad)

STEP_MS=125
BAR_S=2

midi() { # note name -> MIDI number
    local n=$1 name acc oct base
    name=${n:0:1}
    n=${n:1}
    acc=0
    case ${n:0:1} in
    '#') acc=1 n=${n:1} ;;
    b) acc=-1 n=${n:1} ;;
    esac
    oct=$n
    case $name in
    C) base=0 ;; D) base=2 ;; E) base=4 ;; F) base=5 ;; G) base=7 ;; A) base=9 ;; B) base=11 ;;
    *) echo "bad note $1" >&2; return 1 ;;
    esac
    echo $(((oct + 1) * 12 + base + acc))
}
hz() { calc "440 * 2 ^ (($(midi "$1") - 69) / 12)"; }
step_at() { # step index -> seconds, with swing on the off sixteenths
    local ms=$(($1 * STEP_MS + ($1 % 2) * SWING_MS))
    printf '%d.%03d' $((ms / 1000)) $((ms % 1000))
}

drum_kit() {
    local k1 k2
    k1=$(tmp kick_body) k2=$(tmp kick_click)
    gen "$k1" synth 0.32 sine 140/44 fade l 0.002 0.32 0.29
    burst "$k2" 0.006 whitenoise 1000 6000
    place "$(tmp kick_mix)" "$k1" "$k2@0@0.4"
    fx "$(tmp kick_mix)" "$T/d_kick.wav" overdrive 4 norm -1
    gen "$(tmp sn_noise)" synth 0.2 whitenoise sinc 1200-8000 fade l 0.001 0.2 0.19
    thump "$(tmp sn_body)" 210 160 0.1
    place "$(tmp sn_mix)" "$(tmp sn_noise)@0@0.7" "$(tmp sn_body)"
    fx "$(tmp sn_mix)" "$T/d_snare.wav" norm -1
    burst "$T/d_hat.wav" 0.045 whitenoise 7000 16000
    burst "$T/d_ohat.wav" 0.22 whitenoise 6500 16000
    local c1
    c1=$(tmp clap_burst)
    burst "$c1" 0.012 whitenoise 900 3500
    burst "$(tmp clap_tail)" 0.14 whitenoise 900 3500
    place "$T/d_clap.wav" "$c1" "$c1@0.011" "$(tmp clap_tail)@0.022"
}

# inst_note INSTRUMENT NOTE STEPS -> path of the cached rendered note.
inst_note() {
    local inst=$1 n=$2 steps=$3 f dur out
    out=$T/n_${inst}_${n//#/s}_$steps.wav
    if [[ ! -f $out ]]; then
        f=$(hz "$n")
        dur=$(calc "$steps * $STEP_MS / 1000")
        case $inst in
        bass)
            gen "$out" synth "$dur" sawtooth "$f" synth "$dur" sawtooth mix "$(calc "$f * 1.007")" \
                synth "$dur" sine mix "$(calc "$f / 2")" \
                lowpass "$BASS_CUT" fade q 0.003 "$dur" 0.03
            ;;
        square)
            gen "$out" synth "$dur" square "$f" synth "$dur" square mix "$(calc "$f * 1.004")" \
                lowpass 3000 fade q 0.004 "$dur" "$(calc "$dur * 0.5")"
            ;;
        pluck)
            gen "$out" synth "$(calc "$dur + 0.25")" pluck "$f" lowpass 5000 fade q 0.002 "$(calc "$dur + 0.25")" 0.25
            ;;
        triangle)
            gen "$out" synth "$dur" triangle "$f" synth "$dur" sine mix "$(calc "$f * 2")" \
                fade q 0.01 "$dur" "$(calc "$dur * 0.4")"
            ;;
        *) echo "unknown instrument $inst" >&2; return 1 ;;
        esac
    fi
    echo "$out"
}

# pad_chord NOTE...: a soft two-second chord -> path.
pad_chord() {
    local key out args=() n f first=1
    key=$(printf '%s_' "$@")
    out=$T/pad_${key//#/s}.wav
    if [[ ! -f $out ]]; then
        for n in "$@"; do
            f=$(hz "$n")
            if ((first)); then
                args+=(synth 2.5 triangle "$f")
                first=0
            else
                args+=(synth 2.5 triangle mix "$f")
            fi
            args+=(synth 2.5 sine mix "$(calc "$f * 1.003")")
        done
        gen "$out" "${args[@]}" lowpass 1800 $PAD_FX fade q 0.3 2.5 0.7
    fi
    echo "$out"
}

# events_steps SAMPLE GAIN PATTERN: appends drum hits to EV.
events_steps() {
    local s=$1 g=$2 pat=$3 i c
    for ((i = 0; i < 16; i++)); do
        c=${pat:i:1}
        case $c in
        x) EV+=("$s@$(step_at "$i")@$g") ;;
        o) EV+=("$s@$(step_at "$i")@$(calc "$g * 0.45")") ;;
        esac
    done
}

# events_notes INSTRUMENT GAIN TOKENS...: appends notes to EV.
events_notes() {
    local inst=$1 g=$2 toks i=0 len
    shift 2
    toks=("$@")
    while ((i < ${#toks[@]})); do
        if [[ ${toks[i]} == . || ${toks[i]} == - ]]; then
            i=$((i + 1))
            continue
        fi
        len=1
        while ((i + len < ${#toks[@]})) && [[ ${toks[i + len]} == - ]]; do len=$((len + 1)); done
        EV+=("$(inst_note "$inst" "${toks[i]}" "$len")@$(step_at "$i")@$g")
        i=$((i + len))
    done
}

# bar OUT CYCLE_INDEX DRUMS(main|fill|break|intro) BASS(0|1) LEAD(-|A|B) PAD(0|1)
bar() {
    local out=$1 ci=$2 drums=$3 bass=$4 lead=$5 pad=$6 suffix=""
    EV=("$(silence 2)")
    case $drums in
    fill) suffix=_FILL ;;
    break) suffix=_BREAK ;;
    intro) suffix=_INTRO ;;
    esac
    local k=KICK$suffix s=SNARE$suffix h=HAT$suffix o=OHAT$suffix c=CLAP$suffix
    # An unset section pattern falls back to the main one; an empty one is silent.
    events_steps "$T/d_kick.wav" 0.9 "${!k-$KICK}"
    events_steps "$T/d_snare.wav" 0.55 "${!s-$SNARE}"
    events_steps "$T/d_hat.wav" 0.3 "${!h-$HAT}"
    events_steps "$T/d_ohat.wav" 0.22 "${!o-$OHAT}"
    events_steps "$T/d_clap.wav" 0.45 "${!c-$CLAP}"
    if ((bass)); then
        local b=BASS$ci
        # shellcheck disable=SC2086
        events_notes bass 0.55 ${!b}
    fi
    if [[ $lead != - ]]; then
        local l=LEAD_$lead$ci
        # shellcheck disable=SC2086
        events_notes "$LEAD_TYPE" 0.3 ${!l}
    fi
    if ((pad)); then
        local p=PAD$ci
        # shellcheck disable=SC2086
        EV+=("$(pad_chord ${!p})@0@0.22")
    fi
    place "$out" "${EV[@]}"
}

# song OUT: renders the 16-bar arrangement; tails that run past the end are
# folded back onto the start so the loop is seamless.
ARRANGEMENT=(
    "intro 1 - 1" "intro 1 - 1" "main 1 - 1" "fill 1 - 1"
    "main 1 A 1" "main 1 A 1" "main 1 A 1" "main 1 A 1"
    "main 1 B 1" "main 1 B 1" "main 1 B 1" "fill 1 B 1"
    "break 0 A 1" "break 1 A 1" "main 1 B 1" "fill 1 B 1"
)
song() {
    local out=$1 b items=() layout full wet main tail
    drum_kit
    for ((b = 0; b < 16; b++)); do
        layout=${ARRANGEMENT[b]}
        # shellcheck disable=SC2086
        bar "$T/bar$b.wav" $((b % 4)) $layout
        items+=("$T/bar$b.wav@$((b * BAR_S))")
    done
    full=$(tmp song_full) wet=$(tmp song_wet)
    place "$full" "${items[@]}" "$(silence 36)"
    # shellcheck disable=SC2086
    fx "$full" "$wet" highpass 30 $FX reverb $REVERB 50 70 \
        compand 0.01,0.25 6:-60,-60,-24,-16,-10,-8,0,-5 -2
    main=$(tmp song_main) tail=$(tmp song_tail)
    fx "$wet" "$main" trim 0 32
    fx "$wet" "$tail" trim 32 3.5
    place "$(tmp song_loop)" "$main" "$tail"
    fx "$(tmp song_loop)" "$1" norm -2
}

music_defaults() {
    KICK="x...x...x...x..." SNARE="....x.......x..." HAT="x.x.x.x.x.x.x.x." OHAT="" CLAP=""
    KICK_INTRO="x.......x......." SNARE_INTRO="" HAT_INTRO="x.x.x.x.x.x.x.x."
    KICK_BREAK="x..............." SNARE_BREAK="" HAT_BREAK="" OHAT_BREAK="" CLAP_BREAK=""
    SNARE_FILL="....x.......xoxx"
    LEAD_TYPE=square BASS_CUT=700 SWING_MS=0 REVERB=20 FX="" PAD_FX="tremolo 4 15"
}

# Menu: bright C major, four on the floor, plucked arpeggios.
snd_music_Menu() {
    music_defaults
    OHAT="..x...x...x...x."
    LEAD_TYPE=pluck REVERB=30
    PAD0="C4 E4 G4" PAD1="A3 C4 E4" PAD2="F3 A3 C4" PAD3="G3 B3 D4"
    BASS0="C2 - . C3 . C2 . C3 C2 - . C3 . C2 C3 ."
    BASS1="A1 - . A2 . A1 . A2 A1 - . A2 . A1 A2 ."
    BASS2="F1 - . F2 . F1 . F2 F1 - . F2 . F1 F2 ."
    BASS3="G1 - . G2 . G1 . G2 G1 - . G2 . B1 D2 ."
    LEAD_A0="C5 E5 G5 E5 C5 E5 G5 E5 C5 E5 G5 E5 C6 G5 E5 G5"
    LEAD_A1="A4 C5 E5 C5 A4 C5 E5 C5 A4 C5 E5 C5 A5 E5 C5 E5"
    LEAD_A2="F4 A4 C5 A4 F4 A4 C5 A4 F4 A4 C5 A4 F5 C5 A4 C5"
    LEAD_A3="G4 B4 D5 B4 G4 B4 D5 B4 G4 B4 D5 B4 G5 D5 B4 D5"
    LEAD_B0="E5 - - . G5 - . E5 D5 - C5 - . . . ."
    LEAD_B1="C5 - - . E5 - . C5 B4 - A4 - . . . ."
    LEAD_B2="A4 - - . C5 - . F5 E5 - C5 - . . . ."
    LEAD_B3="B4 - - . D5 - . G5 F5 - D5 - B4 - . ."
    song "$1"
}

# Day street: funky A minor, syncopated octave bass, square riff.
snd_music_DayStreet() {
    music_defaults
    KICK="x.....x...x....." SNARE="....x.......x..o" HAT="x.xxx.x.x.xxx.x." OHAT=".......x.......x"
    PAD0="A3 C4 E4" PAD1="A3 C4 E4" PAD2="G3 B3 D4" PAD3="F3 A3 C4"
    BASS0="A1 . A2 . . A1 . G2 . A1 . A2 A1 . C2 ."
    BASS1="A1 . A2 . . A1 . G2 . A1 . A2 E2 . G2 ."
    BASS2="G1 . G2 . . G1 . F2 . G1 . G2 G1 . B1 ."
    BASS3="F1 . F2 . . F1 . E2 . F1 . F2 G1 . G2 ."
    LEAD_A0="A4 . C5 . A4 D5 . C5 . A4 . G4 A4 - . ."
    LEAD_A1="A4 . C5 . A4 D5 . E5 . D5 . C5 A4 - . ."
    LEAD_A2="G4 . B4 . G4 C5 . B4 . G4 . F4 G4 - . ."
    LEAD_A3="F4 . A4 . F4 C5 . A4 . G4 . E4 G4 - . ."
    LEAD_B0="E5 - . E5 D5 . C5 . A4 - - . C5 . D5 ."
    LEAD_B1="E5 - . G5 E5 . D5 . C5 - - . A4 . C5 ."
    LEAD_B2="D5 - . D5 C5 . B4 . G4 - - . B4 . C5 ."
    LEAD_B3="C5 - . A4 C5 . D5 . E5 - - - . . . ."
    song "$1"
}

# Dusk alley: swung, half-time D minor, warm pad, sparse plucks.
snd_music_DuskAlley() {
    music_defaults
    KICK="x.......x.x....." SNARE="........x......." HAT="x.xxx.xxx.xxx.xx" OHAT="" CLAP=""
    SNARE_FILL="........x...x.xx" SWING_MS=22 LEAD_TYPE=pluck REVERB=45 BASS_CUT=500
    PAD0="D4 F4 A4" PAD1="Bb3 D4 F4" PAD2="G3 Bb3 D4" PAD3="A3 C#4 E4"
    BASS0="D2 - - - . . D2 . F2 - . . A1 - . ."
    BASS1="Bb1 - - - . . Bb1 . D2 - . . F2 - . ."
    BASS2="G1 - - - . . G1 . Bb1 - . . D2 - . ."
    BASS3="A1 - - - . . A1 . C#2 - . . E2 - A1 ."
    LEAD_A0="D5 . . F5 . . A5 . . . G5 . F5 . . ."
    LEAD_A1="D5 . . F5 . . Bb5 . . . A5 . F5 . . ."
    LEAD_A2="Bb4 . . D5 . . G5 . . . F5 . D5 . . ."
    LEAD_A3="C#5 . . E5 . . A5 . . . G5 . E5 . C#5 ."
    LEAD_B0="A5 . F5 . D5 . . . E5 . F5 . . . . ."
    LEAD_B1="F5 . D5 . Bb4 . . . C5 . D5 . . . . ."
    LEAD_B2="G5 . D5 . Bb4 . . . A4 . Bb4 . . . . ."
    LEAD_B3="E5 . C#5 . A4 . . . E5 . G5 . A5 . . ."
    song "$1"
}

# Night docks: dark E minor, deep drone, lots of space and echo.
snd_music_NightDocks() {
    music_defaults
    KICK="x.........x....." SNARE="........x......." HAT="o.o.o.o.o.o.o.o." OHAT="" CLAP=""
    KICK_INTRO="x..............." HAT_INTRO="o...o...o...o..."
    SNARE_FILL="........x.....xx" LEAD_TYPE=triangle REVERB=70 BASS_CUT=380
    FX="echo 0.8 0.7 375 0.35"
    PAD0="E3 G3 B3" PAD1="C3 E3 G3" PAD2="A2 C3 E3" PAD3="B2 D#3 F#3"
    BASS0="E1 - - - - - - - . . E1 - G1 - . ."
    BASS1="C1 - - - - - - - . . C1 - E1 - . ."
    BASS2="A0 - - - - - - - . . A0 - C1 - . ."
    BASS3="B0 - - - - - - - . . B0 - D#1 - F#1 ."
    LEAD_A0="E5 - - - . . . . B4 - - - . . . ."
    LEAD_A1="E5 - - - . . . . G5 - - - . . . ."
    LEAD_A2="C5 - - - . . . . E5 - - - . . . ."
    LEAD_A3="D#5 - - - . . . . F#5 - - - . . . ."
    LEAD_B0="G5 - - - F#5 - - - E5 - - - B4 - - -"
    LEAD_B1="E5 - - - G5 - - - C5 - - - E5 - - -"
    LEAD_B2="A4 - - - C5 - - - E5 - - - D5 - - -"
    LEAD_B3="B4 - - - D#5 - - - F#5 - - - . . . ."
    song "$1"
}

# Subway: driving G minor, sixteenth-note bass, claps and a humming pad.
snd_music_Subway() {
    music_defaults
    KICK="x...x...x...x..." SNARE="" CLAP="....x.......x..." HAT="xxxxxxxxxxxxxxxx" OHAT="..x...x...x...x."
    SNARE_FILL="............xxxx" CLAP_FILL="....x..........." BASS_CUT=900
    PAD_FX="tremolo 12 45"
    PAD0="G3 Bb3 D4" PAD1="G3 Bb3 D4" PAD2="Eb3 G3 Bb3" PAD3="F3 A3 C4"
    BASS0="G1 G1 G2 G1 G1 G1 G2 G1 G1 G1 G2 G1 Bb1 G1 D2 G1"
    BASS1="G1 G1 G2 G1 G1 G1 G2 G1 G1 G1 G2 G1 F2 G1 D2 G1"
    BASS2="Eb1 Eb1 Eb2 Eb1 Eb1 Eb1 Eb2 Eb1 Eb1 Eb1 Eb2 Eb1 G1 Eb1 Bb1 Eb1"
    BASS3="F1 F1 F2 F1 F1 F1 F2 F1 F1 F1 F2 F1 A1 F1 C2 F1"
    LEAD_A0="G4 - . G4 . Bb4 - . D5 - . C5 . Bb4 - ."
    LEAD_A1="G4 - . G4 . Bb4 - . A4 - . F4 . G4 - ."
    LEAD_A2="Eb4 - . Eb4 . G4 - . Bb4 - . A4 . G4 - ."
    LEAD_A3="F4 - . F4 . A4 - . C5 - . D5 . C5 - ."
    LEAD_B0="D5 . D5 . C5 . Bb4 . C5 - D5 - . . G5 ."
    LEAD_B1="F5 . F5 . D5 . C5 . Bb4 - A4 - . . G4 ."
    LEAD_B2="G5 . G5 . F5 . Eb5 . D5 - Bb4 - . . G4 ."
    LEAD_B3="A4 . C5 . F5 . A5 . G5 - F5 - D5 - C5 ."
    song "$1"
}

# Rooftop at sunset: heroic F major, bigger drums and a soaring square lead.
snd_music_Rooftop() {
    music_defaults
    KICK="x.......x.x....." SNARE="....x.......x..." HAT="x.x.x.x.x.x.x.x." OHAT="......x.......x."
    CLAP="....x.......x..." SNARE_FILL="....x...xoxoxxxx" REVERB=35 BASS_CUT=800
    PAD0="F3 A3 C4" PAD1="C3 E3 G3" PAD2="D3 F3 A3" PAD3="Bb2 D3 F3"
    BASS0="F1 . F2 F1 . F1 F2 . F1 . F2 F1 . C2 F2 ."
    BASS1="C2 . C3 C2 . C2 C3 . C2 . C3 C2 . G1 C2 ."
    BASS2="D2 . D3 D2 . D2 D3 . D2 . D3 D2 . A1 D2 ."
    BASS3="Bb1 . Bb2 Bb1 . Bb1 Bb2 . C2 . C3 C2 . E2 C2 ."
    LEAD_A0="C5 - - - A4 - F4 - A4 - C5 - F5 - - -"
    LEAD_A1="E5 - - - C5 - G4 - C5 - E5 - G5 - - -"
    LEAD_A2="F5 - - - D5 - A4 - D5 - F5 - A5 - - -"
    LEAD_A3="F5 - - - D5 - Bb4 - E5 - - - G5 - - -"
    LEAD_B0="A5 - - - G5 - F5 - G5 - A5 - C6 - - -"
    LEAD_B1="G5 - - - E5 - C5 - D5 - E5 - G5 - - -"
    LEAD_B2="A5 - - - F5 - D5 - E5 - F5 - A5 - - -"
    LEAD_B3="Bb5 - - - A5 - F5 - G5 - - - E5 - C5 -"
    song "$1"
}

# ---------------------------------------------------------------------------
# Driver

# read_names: prints "name target" for every line of names.txt.
read_names() {
    local line name arrow target
    while IFS= read -r line || [[ -n $line ]]; do
        line=${line%%#*}
        read -r name arrow target <<<"$line" || true
        [[ -z $name ]] && continue
        if [[ -n $arrow ]]; then
            [[ $arrow == "->" && -n $target ]] || { echo "names.txt: bad line: $line" >&2; return 1; }
        else
            target=$name
        fi
        echo "$name $target"
    done <"$NAMES"
}

serial_of() { echo $(($(printf %s "$1" | cksum | cut -d' ' -f1) % 2147483647)); }

# build STEM: renders one file; leaves $WORK/ok.<id> on success.
build() {
    local stem=$1 id fn q
    id=${stem//\//_}
    fn=snd_$id
    T=$WORK/tmp/$id
    mkdir -p "$T"
    "$fn" "$T/final.wav"
    fx "$T/final.wav" "$T/encode.wav" # guarantees mono, 44.1 kHz, 16-bit
    q=$SFX_QUALITY
    [[ $stem == music/* ]] && q=$MUSIC_QUALITY
    mkdir -p "$(dirname "$OUT/$stem.ogg")"
    oggenc -Q -q "$q" --serial "$(serial_of "$stem")" -o "$OUT/$stem.ogg.part" "$T/encode.wav"
    mv "$OUT/$stem.ogg.part" "$OUT/$stem.ogg"
    rm -rf "$T"
    touch "$WORK/ok.$id"
}

main() {
    local only=() stem target all=() targets=()
    while (($#)); do
        case $1 in
        -j) JOBS=$2; shift 2 ;;
        -h | --help) sed -n '2,10p' "$0"; exit 0 ;;
        *) only+=("$1"); shift ;;
        esac
    done
    while read -r _ target; do
        [[ " ${all[*]} " == *" $target "* ]] || all+=("$target")
    done < <(read_names)
    for target in "${all[@]}"; do
        declare -F "snd_${target//\//_}" >/dev/null ||
            { echo "make-sounds: no recipe for $target (snd_${target//\//_})" >&2; exit 1; }
    done
    if ((${#only[@]})); then
        for stem in "${only[@]}"; do
            [[ " ${all[*]} " == *" $stem "* ]] || { echo "make-sounds: unknown sound $stem" >&2; exit 1; }
        done
        targets=("${only[@]}")
    else
        targets=("${all[@]}")
        # Full rebuild: drop files that no longer belong to any name.
        find "$OUT" -name '*.ogg' -type f | while read -r f; do
            stem=${f#"$OUT"/}
            stem=${stem%.ogg}
            [[ " ${all[*]} " == *" $stem "* ]] || { echo "removing stale $stem.ogg"; rm -f "$f"; }
        done
    fi

    mkdir -p "$WORK/tmp"
    # Music first: it takes longest.
    local ordered=()
    for stem in "${targets[@]}"; do [[ $stem == music/* ]] && ordered+=("$stem"); done
    for stem in "${targets[@]}"; do [[ $stem != music/* ]] && ordered+=("$stem"); done
    for stem in "${ordered[@]}"; do
        while (($(jobs -rp | wc -l) >= JOBS)); do wait -n || true; done
        (build "$stem") &
    done
    wait
    local failed=0
    for stem in "${ordered[@]}"; do
        [[ -f $WORK/ok.${stem//\//_} ]] || { echo "make-sounds: FAILED $stem" >&2; failed=1; }
    done
    ((failed == 0)) || exit 1
    echo "make-sounds: built ${#ordered[@]} files into ${OUT#"$ROOT"/}"
}

main "$@"
