#!/usr/bin/env bash
# The processor time of reading a set's titles (discplan-calc --set) against reading the same
# files as sources (--source ... --source-audio): 100 H.264-in-Matroska files of 1280x720 with
# AAC audio, once at 44.1 kHz and once at 48 kHz. Made here with ffmpeg in a scratch folder
# (one encode each, copied), measured by hand; never run as a test.
#
#   bench/set-reading.sh [DISCPLAN-CALC] [RUNS]
set -euo pipefail
calc=${1:-build/default/app/discplan-calc}
runs=${2:-5}
[[ -x $calc ]] || { echo "set-reading.sh: $calc is not a program; build discplan-calc first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for rate in 44100 48000; do
    mkdir "$work/$rate"
    ffmpeg -nostdin -hide_banner -loglevel error -y \
        -f lavfi -i testsrc=size=1280x720:rate=25:duration=60 \
        -f lavfi -i "sine=sample_rate=$rate:duration=60" \
        -c:v libx264 -preset veryfast -c:a aac -b:a 128k "$work/$rate/one.mkv"
    for i in $(seq -w 1 100); do
        cp "$work/$rate/one.mkv" "$work/$rate/title-$i.mkv"
    done
    rm "$work/$rate/one.mkv"
done

# Prints the least processor time (user + system) of $runs runs of the command.
measure() {
    local best="" seconds
    if ! "$@" >/dev/null 2>"$work/error"; then
        echo "set-reading.sh: failed: $*" >&2
        cat "$work/error" >&2
        exit 1
    fi
    for ((run = 0; run < runs; run++)); do
        seconds=$( { TIMEFORMAT='%U %S'; time "$@" >/dev/null 2>&1; } 2>&1 | awk '{ print $1 + $2 }')
        best=$(awk -v a="$seconds" -v b="${best:-$seconds}" 'BEGIN { print (a < b ? a : b) }')
    done
    echo "$best"
}

printf '%-8s %-34s %s\n' audio command "processor seconds (least of $runs)"
for rate in 44100 48000; do
    files=("$work/$rate"/title-*.mkv)
    sources=()
    for file in "${files[@]}"; do
        sources+=(--source "$file")
    done
    printf '%-8s %-34s %s\n' "$rate" "--set --discs 10" "$(measure "$calc" --set --discs 10 "${files[@]}")"
    printf '%-8s %-34s %s\n' "$rate" "--source ... --source-audio" \
        "$(measure "$calc" "${sources[@]}" --source-audio --audio 128)"
done
