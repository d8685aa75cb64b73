#!/usr/bin/env bash
# Verifies the sound set against content/sounds/names.txt: every name has a
# file, and every file decodes, is mono 44.1 kHz, is not silent and has a
# plausible length (effects 0.01-5 s, music loops 30-60 s).
#
# Usage: tools/check-sounds.sh [--stats]   (--stats prints length, peak, RMS)
# Exit status: 0 when everything holds, 1 otherwise.
set -euo pipefail
export LC_ALL=C

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
OUT=$ROOT/content/sounds
NAMES=$OUT/names.txt
STATS=0
[[ ${1:-} == --stats ]] && STATS=1

for tool in soxi sox ogginfo; do
    command -v "$tool" >/dev/null || { echo "check-sounds: missing $tool" >&2; exit 1; }
done

problems=0
problem() {
    echo "check-sounds: $*" >&2
    problems=$((problems + 1))
}

declare -A checked=()
names=0
((STATS)) && printf '%-32s %8s %8s %8s %8s\n' file seconds peak_dB rms_dB bytes

while IFS= read -r line || [[ -n $line ]]; do
    line=${line%%#*}
    read -r name arrow target <<<"$line" || true
    [[ -z ${name:-} ]] && continue
    names=$((names + 1))
    if [[ -n ${arrow:-} ]]; then
        if [[ $arrow != "->" || -z ${target:-} ]]; then
            problem "names.txt: bad line: $line"
            continue
        fi
    else
        target=$name
    fi
    file=$OUT/$target.ogg
    if [[ ! -f $file ]]; then
        problem "$name: missing ${file#"$ROOT"/}"
        continue
    fi
    [[ -n ${checked[$target]:-} ]] && continue
    checked[$target]=1

    if ! ogginfo -q "$file" >/dev/null 2>&1; then
        problem "$target: ogginfo rejects the file"
        continue
    fi
    channels=$(soxi -c "$file" 2>/dev/null || echo "?")
    rate=$(soxi -r "$file" 2>/dev/null || echo "?")
    seconds=$(soxi -D "$file" 2>/dev/null || echo 0)
    [[ $channels == 1 ]] || problem "$target: $channels channels, expected mono"
    [[ $rate == 44100 ]] || problem "$target: $rate Hz, expected 44100"

    if [[ $target == music/* ]]; then lo=30 hi=60; else lo=0.01 hi=5; fi
    awk -v s="$seconds" -v lo="$lo" -v hi="$hi" 'BEGIN { exit !(s >= lo && s <= hi) }' ||
        problem "$target: length ${seconds}s outside $lo-$hi s"

    # sox stat on the decoded samples: peak and RMS amplitude.
    read -r peak rms < <(sox "$file" -n stat 2>&1 |
        awk '/^Maximum amplitude/ { mx = $3 } /^Minimum amplitude/ { mn = -$3 }
             /^RMS +amplitude/ { r = $3 }
             END { p = (mx > mn ? mx : mn); print p, r }')
    peak_db=$(awk -v a="$peak" 'BEGIN { printf "%.1f", (a > 0 ? 20 * log(a) / log(10) : -120) }')
    rms_db=$(awk -v a="$rms" 'BEGIN { printf "%.1f", (a > 0 ? 20 * log(a) / log(10) : -120) }')
    awk -v p="$peak_db" 'BEGIN { exit !(p > -30) }' || problem "$target: nearly silent (peak $peak_db dB)"

    ((STATS)) && printf '%-32s %8.3f %8s %8s %8d\n' "$target.ogg" "$seconds" "$peak_db" "$rms_db" \
        "$(stat -c %s "$file")"
done <"$NAMES"

# Files that no name uses are probably left over from a rename.
while IFS= read -r f; do
    stem=${f#"$OUT"/}
    stem=${stem%.ogg}
    [[ -n ${checked[$stem]:-} ]] || problem "$stem.ogg: not listed in names.txt"
done < <(find "$OUT" -name '*.ogg' -type f | sort)

total=$(du -cb "$OUT"/*.ogg "$OUT"/music/*.ogg 2>/dev/null | tail -1 | cut -f1)
echo "check-sounds: $names names, ${#checked[@]} files, $((total / 1024)) KiB, $problems problem(s)"
((problems == 0))
