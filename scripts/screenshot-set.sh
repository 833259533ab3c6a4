#!/usr/bin/env bash
# Saves pictures of the "Disc set" window for the docs: five made-up episodes (made here with
# ffmpeg, never committed) planned onto DVDs, in English and German, and with a video bitrate of
# the user's own that overflows the disc.
#
#   scripts/screenshot-set.sh [DIR]        (docs/ by default)
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs}")
unset LANGUAGE LC_ALL LC_MESSAGES LC_NUMERIC
source scripts/deps.sh
discplan_install_deps run test
cmake --preset default >/dev/null
cmake --build --preset default --target set_screenshot discplan_catalogues >&2
clips=$(mktemp -d)
trap 'rm -rf "$clips"' EXIT
files=()
for i in 1 2 3 4 5; do
    seconds=$((1300 + i * 37))
    ffmpeg -nostdin -hide_banner -loglevel error -f lavfi \
        -i "testsrc=size=64x48:rate=25:duration=$seconds" -f lavfi \
        -i "sine=sample_rate=48000:duration=$seconds" -c:v mpeg4 -q:v 31 -c:a ac3 -b:a 64k \
        "$clips/Episode $i.mkv"
    files+=("$clips/Episode $i.mkv")
done
shot=build/default/tests/ui/set/set_screenshot
mkdir -p "$out"
LANG=C.UTF-8 "$shot" "$out/disc-set.png" --discs 2 "${files[@]}"
LANG=de_DE.UTF-8 "$shot" "$out/disc-set-de.png" --discs 2 "${files[@]}"
LANG=C.UTF-8 "$shot" "$out/disc-set-overflow.png" --discs 2 --own-kbps 9000 "${files[@]}"
echo "pictures saved in $out"
