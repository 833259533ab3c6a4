#!/usr/bin/env bash
# Measures how full the plan makes a disc for a long title: one 20-minute PAL clip (noise over a
# test pattern, 720x576, a noise sound track) planned on a 747 MB DVD and made with
# discplan-calc --make. Prints the predicted image, the image made, the share of the disc less
# the space kept free that the image fills, and how far the prediction was off; keeps them in
# fill.tsv (docs/encoding.md, "How full a long title fills its disc"). The source (about 3 GB)
# stays in OUTDIR for the next run; each run's disc is made afresh. About 15 minutes on 2 cores.
#
#   scripts/measure-fill.sh OUTDIR [LABEL]
#
# DISCPLAN_CALC names discplan-calc (default: the one of the default build), so that another
# version's program can be measured on the same source; LABEL names the row (default "now").
set -euo pipefail
if [[ $# -lt 1 || $# -gt 2 || -z $1 ]]; then
  echo "usage: $0 OUTDIR [LABEL]" >&2
  exit 2
fi
here=$(cd -- "$(dirname -- "$0")" && pwd)
calc=${DISCPLAN_CALC:-$here/../build/default/app/discplan-calc}
label=${2:-now}
[[ -x $calc ]] || {
  echo "$0: no discplan-calc at '$calc'; build it or set DISCPLAN_CALC" >&2
  exit 1
}
for program in ffmpeg dvdauthor genisoimage jq; do
  command -v "$program" >/dev/null || {
    echo "$0: $program is needed" >&2
    exit 1
  }
done
mkdir -p -- "$1"
cd -- "$1"
export LC_ALL=C

seconds=1200
source=long-$seconds.mkv
if [[ ! -f $source ]]; then
  # Noise everywhere, so that the encoder has to spend every bit it is given.
  nice ffmpeg -nostdin -v error \
    -f lavfi -i "testsrc2=size=720x576:rate=25:duration=$seconds,noise=alls=20:allf=t+u" \
    -f lavfi -i "anoisesrc=color=pink:sample_rate=48000:amplitude=0.3:duration=$seconds" \
    -c:v mpeg2video -q:v 3 -g 12 -c:a pcm_s16le -ac 2 "partial-$source"
  mv -- "partial-$source" "$source"
fi

disc=disc-$label
rm -rf -- "$disc"
start=$(date +%s)
"$calc" --media DVD --size 747 --unit MB --json --make "$disc" --set "$source" \
  >"$label.jsonl"
took=$(($(date +%s) - start))
result=$(tail -n 1 "$label.jsonl")
jq -e '.ok' <<<"$result" >/dev/null || {
  echo "$0: the disc was not made: $result" >&2
  exit 1
}
read -r predicted image discbytes free bitrate < <(jq -r '.set.discs[0] |
  [.predicted_image_bytes, .image_bytes, .disc_bytes, .kept_free_bytes, .bitrate_bps] | @tsv' \
  <<<"$result")
# The video the encoder made against bitrate × running time.
video=$(find "$disc" -name '01-*.mpg' -exec ffprobe -v error -select_streams v:0 \
  -show_entries packet=size -of csv=p=0 {} + | awk '{ sum += $1 } END { print sum }')
awk -v l="$label" -v p="$predicted" -v i="$image" -v d="$discbytes" -v f="$free" \
  -v b="$bitrate" -v t="$took" -v v="$video" -v s="$seconds" 'BEGIN {
  planned = b * s / 8
  printf "%s\tbitrate %d\tpredicted %d\timage %d\tspace %d\tfill %.3f %%\t" \
    "off %+.3f %%\tvideo %d of %d (%+.4f %%)\t%d s\n", l, b, p, i, d - f, 100 * i / (d - f),
    100 * (p - i) / i, v, planned, 100 * (v - planned) / planned, t
}' | tee -a fill.tsv
