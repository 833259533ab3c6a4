#!/usr/bin/env bash
# Makes the media files the reader's tests read, with the ffmpeg program, into OUTDIR.
# They are tiny (a few seconds of a small picture) and made fresh on every run.
#
#   tests/media/make-files.sh FFMPEG OUTDIR
set -euo pipefail
ffmpeg=$1
out=$2
rm -rf "$out"
mkdir -p "$out"
cd "$out"

run() { "$ffmpeg" -nostdin -hide_banner -loglevel error -y "$@"; }
picture=(-f lavfi -i testsrc=size=96x64:rate=25:duration=3)
tone=(-f lavfi -i sine=frequency=440:sample_rate=48000:duration=3)
tone2=(-f lavfi -i sine=frequency=660:sample_rate=48000:duration=3)

# MPEG program stream as on a DVD: MPEG-2 video, AC-3 stereo at 192 kbit/s.
run "${picture[@]}" "${tone[@]}" -c:v mpeg2video -b:v 300k -c:a ac3 -b:a 192k -ac 2 -f dvd dvd.mpg
# Matroska with six-channel AC-3 at 384 kbit/s.
run "${picture[@]}" "${tone[@]}" -c:v mpeg4 -c:a ac3 -b:a 384k -ac 6 ac3.mkv
# Matroska with Opus, which states no bitrate; then with the statistics tag in both spellings.
run "${picture[@]}" "${tone[@]}" -c:v mpeg4 -c:a libopus -b:a 96k -ac 2 opus.mkv
run "${picture[@]}" "${tone[@]}" -c:v mpeg4 -c:a libopus -b:a 96k -ac 2 \
    -metadata:s:a:0 BPS=96000 opus-bps.mkv
run "${picture[@]}" "${tone[@]}" -c:v mpeg4 -c:a libopus -b:a 96k -ac 2 \
    -metadata:s:a:0 BPS-eng=97000 opus-bps-eng.mkv
# MP4 with AAC, AVI with MP3.
run "${picture[@]}" "${tone[@]}" -c:v mpeg4 -c:a aac -b:a 128k -ac 2 aac.mp4
run "${picture[@]}" "${tone[@]}" -c:v mpeg4 -c:a libmp3lame -b:a 128k -ac 2 mp3.avi
# Two audio tracks of different bitrates.
run "${picture[@]}" "${tone[@]}" "${tone2[@]}" -map 0:v -map 1:a -map 2:a -c:v mpeg4 \
    -c:a ac3 -b:a:0 448k -ac:a:0 6 -b:a:1 192k -ac:a:1 2 two-tracks.mkv
# A bare AC-3 stream: no container, so the running time follows from the bitrate.
run -f lavfi -i sine=sample_rate=48000:duration=4 -c:a ac3 -b:a 192k bare.ac3
# A bare MPEG-2 video stream states no bitrate either: no running time at all.
run -f lavfi -i testsrc=size=96x64:rate=25:duration=4 -c:v mpeg2video -b:v 400k \
    -minrate 400k -maxrate 400k -bufsize 400k bare.m2v
# Matroska written to a pipe: no running time in its header.
run "${picture[@]}" -c:v mpeg4 -f matroska - >streamed.mkv
# A picture at the NTSC rate, for the TV standard --ffmpeg chooses from it.
run -f lavfi -i testsrc=size=96x64:rate=30000/1001:duration=1 -c:v mpeg4 ntsc.mkv
# A second part for the list and total.
run -f lavfi -i testsrc=size=96x64:rate=25:duration=2 -f lavfi \
    -i sine=sample_rate=48000:duration=2 -c:v mpeg2video -c:a ac3 -b:a 192k -ac 2 -f dvd part2.mpg

# Hostile and broken inputs.
head -c 20000 aac.mp4 >truncated.mp4
: >empty.mkv
printf 'This is a note about a film, not a film.\n' >text.mkv
# Playlists naming a real file beside them; the tests watch that file is never opened.
cp dvd.mpg segment.mpg
printf '#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:3\n#EXTINF:3.0,\nsegment.mpg\n#EXT-X-ENDLIST\n' \
    >playlist.m3u8
printf "ffconcat version 1.0\nfile 'segment.mpg'\nfile 'segment.mpg'\n" >list.ffconcat
