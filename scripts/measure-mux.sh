#!/usr/bin/env bash
# Measures what ffmpeg's muxers add to the elementary streams, and what authoring adds to the
# muxed files, on real two-pass encodes made with the arguments discplan-calc --ffmpeg prints.
# Prints two tables and keeps them as mux.tsv and authoring.tsv; the figures of kMuxCosts in
# handoff/MuxModel.h are fitted to mux.tsv (docs/encoding.md, "What multiplexing costs"). Everything it makes stays inside
# OUTDIR, and only the two tables are left there at the end (about 1.5 GB while it runs).
# 7 to 10 minutes on 2 cores.
#
#   scripts/measure-mux.sh OUTDIR
set -euo pipefail
if [[ $# -ne 1 || -z $1 ]]; then
  echo "usage: $0 OUTDIR" >&2
  exit 2
fi
for program in ffmpeg ffprobe dvdauthor genisoimage xorriso vcdimager; do
  command -v "$program" >/dev/null || {
    echo "$0: $program is needed" >&2
    exit 1
  }
done
mkdir -p -- "$1"
cd -- "$1"
export LC_ALL=C

lengths=(20 45)
declare -A rate=([pal]=25 [ntsc]=30000/1001)
# Video bit/s and the audio kbit/s of each track at that bitrate: the audio bitrate changes with
# the video's so that the fit can tell a cost per audio byte from a cost per track and second.
declare -A plans=(
  [dvd]="1500000:192 3000000:224 5000000:384 8000000:448"
  [svcd]="800000:128 1500000:192 2200000:224"
  [avi]="600000:128 1200000:192 2000000:160"
)
# The encodes authored at the end, as discs of one to three titles; the others go once measured.
dvd_titles=(enc-dvd-pal-20-3000000-plain-1.mpg enc-dvd-pal-45-3000000-plain-2.mpg
  enc-dvd-pal-150-2500000-plain-1.mpg)
svcd_tracks=(enc-svcd-pal-20-1500000-plain-1.mpg enc-svcd-pal-45-800000-plain-2.mpg
  enc-svcd-pal-150-1100000-plain-1.mpg)
avi_files=(enc-avi-pal-20-1200000-plain-1.avi enc-avi-pal-45-600000-plain-2.avi
  enc-avi-pal-150-1000000-plain-1.avi)
declare -A keep=()
for file in "${dvd_titles[@]}" "${svcd_tracks[@]}" "${avi_files[@]}"; do keep[$file]=1; done
declare -A long=([dvd]=2500000:224 [svcd]=1100000:192 [avi]=1000000:128)

# A clip that is hard to compress (noise over a test pattern), a tone in each of two tracks.
# With "cuts" the picture switches to another pattern every 1.7 s: each cut starts a GOP, and a
# DVD a navigation pack with it when the last one is 0.4 s old.
source_clip() {
  local tv=$1 seconds=$2 content=$3 name="src-$1-$2-$3.mkv"
  local pattern="testsrc2=size=352x288:rate=${rate[$tv]}:duration=$seconds,noise=alls=30:allf=t+u"
  local picture=(-f lavfi -i "$pattern") video=(-map 0:v) inputs=1
  if [[ $content == cuts ]]; then
    picture+=(-f lavfi
      -i "mandelbrot=size=352x288:rate=${rate[$tv]},trim=duration=$seconds,noise=alls=30:allf=t+u")
    video=(-filter_complex "[0:v][1:v]blend=all_expr='if(lt(mod(T,3.4),1.7),A,B)'[v]" -map "[v]")
    inputs=2
  fi
  if [[ ! -f $name ]]; then
    nice ffmpeg -nostdin -v error "${picture[@]}" \
      -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$seconds" \
      -f lavfi -i "sine=frequency=660:sample_rate=48000:duration=$seconds" \
      "${video[@]}" -map "$inputs:a" -map "$((inputs + 1)):a" -c:v mpeg4 -q:v 3 \
      -c:a pcm_s16le "file:$name.part.mkv"
    mv -- "$name.part.mkv" "$name"
  fi
  printf '%s' "$name"
}

declare -A codec=([dvd]=ac3 [svcd]=mp2 [avi]=libmp3lame)
declare -A extension=([dvd]=mpg [svcd]=mpg [avi]=avi)

# The video arguments of both passes, as discplan-calc prints them.
video_args() {
  local muxer=$1 tv=$2 bps=$3 kbps=$4 tracks=$5
  local budget
  args=(-map 0:v:0)
  case $muxer in
    dvd) args+=(-target "$tv-dvd") budget=9800000 ;;
    svcd) args+=(-target "$tv-svcd") budget=2788000 ;;
    avi) args+=(-c:v mpeg4 -vtag XVID) budget= ;;
  esac
  args+=(-b:v "$bps")
  if [[ -n $budget ]]; then
    local max=$((budget - tracks * kbps * 1024))
    args+=(-maxrate:v "$((max > bps ? max : bps))" -bufsize:v 1835008)
  fi
  args+=(-fps_mode cfr)
}

# Sum of the packet sizes of every stream of one codec type: an elementary stream's bytes.
stream_bytes() {
  local file=$1 type=$2
  local indexes
  indexes=$(ffprobe -v error -show_entries stream=index,codec_type -of csv=p=0 "file:$file" |
    awk -F, -v t="$type" '$2 == t { print $1 }' | paste -sd' ')
  ffprobe -v error -show_entries packet=stream_index,size -of csv=p=0 "file:$file" |
    awk -F, -v want="$indexes" '
      BEGIN { n = split(want, w, " "); for (i = 1; i <= n; i++) keep[w[i]] = 1 }
      ($1 in keep) { sum += $2 }
      END { printf "%d", sum }'
}

# One pass 1 and a pass 2 for each number of tracks, a row of mux.tsv for each pass 2.
measure() {
  local muxer=$1 tv=$2 seconds=$3 bps=$4 kbps=$5 content=$6 tracks src log out
  shift 6
  src=$(source_clip "$tv" "$seconds" "$content")
  log="pass-$muxer-$tv-$seconds-$bps-$content"
  video_args "$muxer" "$tv" "$bps" "$kbps" 0
  nice ffmpeg -nostdin -v error -y -i "file:$src" "${args[@]}" -an \
    -pass 1 -passlogfile "$log" -f null -
  for tracks in "$@"; do
    out="enc-$muxer-$tv-$seconds-$bps-$content-$tracks.${extension[$muxer]}"
    video_args "$muxer" "$tv" "$bps" "$kbps" "$tracks"
    local audio=(-an)
    if ((tracks > 0)); then
      audio=()
      for ((t = 0; t < tracks; t++)); do audio+=(-map "0:a:$t"); done
      audio+=(-c:a "${codec[$muxer]}" -b:a "${kbps}k")
    fi
    nice ffmpeg -nostdin -v error -y -i "file:$src" "${args[@]}" "${audio[@]}" \
      -pass 2 -passlogfile "$log" -f "$muxer" "file:$out"
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$muxer" "$tv" "$content" "$seconds" \
      "$bps" "$kbps" "$tracks" "$(stream_bytes "$out" video)" "$(stream_bytes "$out" audio)" \
      "$(stat -c %s -- "$out")" >>mux.tsv
    [[ -n ${keep[$out]:-} ]] || rm -f -- "$out"
  done
  rm -f -- "$log"-*.log*
}

printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' muxer tv content seconds video_bps \
  audio_kbps tracks video_bytes audio_bytes file_bytes >mux.tsv
for muxer in dvd svcd avi; do
  for tv in pal ntsc; do
    for seconds in "${lengths[@]}"; do
      for plan in ${plans[$muxer]}; do
        measure "$muxer" "$tv" "$seconds" "${plan%:*}" "${plan#*:}" plain 0 1 2
      done
    done
    # Longer, to check what the short clips say per second; and a picture with cuts.
    measure "$muxer" "$tv" 150 "${long[$muxer]%:*}" "${long[$muxer]#*:}" plain 1
    measure "$muxer" "$tv" 30 "${long[$muxer]%:*}" "${long[$muxer]#*:}" cuts 1
  done
done

# Authoring: what a disc needs beyond its files' own sectors, for one to three titles.
sectors() { # bytes, sector size
  echo $((($1 + $2 - 1) / $2))
}
printf '%s\t%s\t%s\t%s\t%s\n' disc tool titles file_sectors extra_sectors >authoring.tsv
for titles in 1 2 3; do
  for layout in titles titlesets; do
    dir="dvd-$titles-$layout"
    rm -rf -- "$dir" "$dir.xml"
    files=0
    {
      echo "<dvdauthor dest=\"$dir\"><vmgm/>"
      [[ $layout == titles ]] && echo "<titleset><titles>"
      for ((t = 0; t < titles; t++)); do
        [[ $layout == titlesets ]] && echo "<titleset><titles>"
        echo "<pgc><vob file=\"${dvd_titles[t]}\"/></pgc>"
        [[ $layout == titlesets ]] && echo "</titles></titleset>"
        files=$((files + $(sectors "$(stat -c %s -- "${dvd_titles[t]}")" 2048)))
      done
      [[ $layout == titles ]] && echo "</titles></titleset>"
      echo "</dvdauthor>"
    } >"$dir.xml"
    VIDEO_FORMAT=PAL dvdauthor -x "$dir.xml" >/dev/null 2>&1
    # xorriso (1.5.4) refuses -dvd-video: it writes no UDF, which a DVD player needs.
    genisoimage -quiet -dvd-video -V MEASURE -o "$dir.iso" "$dir"
    printf '%s\t%s\t%s\t%s\t%s\n' "dvd-$layout" genisoimage "$titles" "$files" \
      "$(($(sectors "$(stat -c %s -- "$dir.iso")" 2048) - files))" >>authoring.tsv
    rm -rf -- "$dir" "$dir.iso" "$dir.xml"
  done
done

for titles in 1 2 3; do
  files=0
  for ((t = 0; t < titles; t++)); do
    files=$((files + $(sectors "$(stat -c %s -- "${svcd_tracks[t]}")" 2324)))
  done
  rm -f -- svcd.bin svcd.cue
  vcdimager -t svcd -c svcd.cue -b svcd.bin -- "${svcd_tracks[@]:0:titles}" >/dev/null 2>&1
  # Mode 2 raw sectors of 2352 bytes, each carrying 2324 of MPEG.
  printf '%s\t%s\t%s\t%s\t%s\n' svcd vcdimager "$titles" "$files" \
    "$(($(stat -c %s svcd.bin) / 2352 - files))" >>authoring.tsv
  rm -f -- svcd.bin svcd.cue
done

for titles in 1 2 3; do
  rm -rf data && mkdir data
  files=0
  for ((t = 0; t < titles; t++)); do
    cp -- "${avi_files[t]}" data/
    files=$((files + $(sectors "$(stat -c %s -- "${avi_files[t]}")" 2048)))
  done
  xorriso -as mkisofs -quiet -J -r -V MEASURE -o data.iso data 2>/dev/null
  printf '%s\t%s\t%s\t%s\t%s\n' data xorriso "$titles" "$files" \
    "$(($(stat -c %s data.iso) / 2048 - files))" >>authoring.tsv
  rm -rf data data.iso
done

# Only the tables stay.
rm -f -- src-*.mkv enc-*
column -t -s $'\t' mux.tsv
echo
column -t -s $'\t' authoring.tsv
