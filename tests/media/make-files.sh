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

# What a disc needs from each source: the file's title, chapters, languages and flags of audio
# and subtitle streams, the picture's shape, and tracks that run past the picture.
cat >cues.srt <<'SRT'
1
00:00:00,500 --> 00:00:01,500
Hello

2
00:00:01,600 --> 00:00:02,500
World
SRT
# One stray cue at ten minutes, long after the 3-second picture.
cat >stray.srt <<'SRT'
1
00:00:00,500 --> 00:00:01,500
Hello

2
00:10:00,000 --> 00:10:01,000
Stray
SRT
# A cue that ends two seconds after the picture.
cat >late.srt <<'SRT'
1
00:00:02,000 --> 00:00:05,000
Late
SRT
cat >chapters.txt <<'META'
;FFMETADATA1
title=A Film: Part One
[CHAPTER]
TIMEBASE=1/1000
START=0
END=1500
title=Opening
[CHAPTER]
TIMEBASE=1/1000
START=1500
END=3000
META
# Audio in German (default) and English; subtitles as SubRip (English, default), ASS (German,
# forced) and WebVTT (tagged "deu", the terminologic code), plus an untagged SubRip track.
run "${picture[@]}" "${tone[@]}" "${tone2[@]}" -i cues.srt \
    -map 0:v -map 1:a -map 2:a -map 3 -map 3 -map 3 -map 3 -c:v mpeg4 -c:a ac3 -b:a 192k \
    -c:s:0 subrip -c:s:1 ass -c:s:2 webvtt -c:s:3 subrip \
    -metadata:s:a:0 language=ger -metadata:s:a:1 language=eng \
    -metadata:s:s:0 language=eng -metadata:s:s:1 language=ger -metadata:s:s:2 language=deu \
    -disposition:a:0 default -disposition:a:1 0 \
    -disposition:s:0 default -disposition:s:1 forced -disposition:s:2 0 -disposition:s:3 0 \
    languages.mkv
# The counts mkvmerge writes of each track, as tags with their language after the name.
run "${picture[@]}" -i cues.srt -map 0:v -map 1 -c:v mpeg4 -c:s subrip \
    -metadata:s:s:0 NUMBER_OF_FRAMES-eng=3 -metadata:s:s:0 NUMBER_OF_BYTES-eng=57 counted.mkv
# mov_text in MP4, French.
run "${picture[@]}" -i cues.srt -map 0:v -map 1 -c:v mpeg4 -c:s mov_text \
    -metadata:s:s:0 language=fre mov-text.mp4
# DVD picture subtitles: spumux (dvdauthor) draws one subpicture into a program stream, and
# ffmpeg's dvdsub encoder writes it into Matroska.
if command -v spumux >/dev/null; then
    run -f lavfi -i "color=c=black@0.0:size=96x64,format=rgba,drawbox=x=10:y=40:w=60:h=10:color=white:t=fill" \
        -frames:v 1 subpicture.png
    printf '<subpictures><stream><spu start="00:00:00.50" end="00:00:01.50" image="subpicture.png"/></stream></subpictures>\n' \
        >spu.xml
    run "${picture[@]}" -c:v mpeg2video -f dvd spu-base.mpg
    spumux -s 0 spu.xml <spu-base.mpg >spu.mpg 2>/dev/null
    run "${picture[@]}" -i spu.mpg -map 0:v -map 1:s -c:v mpeg4 -c:s dvdsub \
        -metadata:s:s:0 language=spa dvdsub.mkv
    # The same pictures said to be drawn for NTSC's 480 lines.
    run "${picture[@]}" -i spu.mpg -map 0:v -map 1:s -c:v mpeg4 -c:s dvdsub -s:s 720x480 \
        ntsc-dvdsub.mkv
fi
# The file's title tag and two chapters.
run "${picture[@]}" -i chapters.txt -map 0:v -map_metadata 1 -map_chapters 1 -c:v mpeg4 \
    chapters.mkv
# A phone's portrait video: stored 64x36 and turned a quarter for display.
run -f lavfi -i testsrc=size=64x36:rate=25:duration=1 -c:v libx264 -preset ultrafast upright.mp4
run -i upright.mp4 -c copy -metadata:s:v:0 rotate=90 portrait.mp4
# Pixels that are not square: in Matroska's header, and in an MPEG-2 stream's own header.
run "${picture[@]}" -c:v mpeg4 -aspect 16:9 wide.mkv
run -f lavfi -i testsrc=size=720x576:rate=25:duration=1 -c:v mpeg2video -b:v 200k -aspect 16:9 \
    -f dvd wide.mpg
# Subtitles that run past the picture: one stray cue at ten minutes, and a cue that ends two
# seconds after it, in Matroska and in MP4.
run "${picture[@]}" "${tone[@]}" -i stray.srt -map 0:v -map 1:a -map 2 -c:v mpeg4 -c:a ac3 \
    -c:s subrip stray-cue.mkv
run "${picture[@]}" "${tone[@]}" -i late.srt -map 0:v -map 1:a -map 2 -c:v mpeg4 -c:a ac3 \
    -c:s subrip late-cue.mkv
run "${picture[@]}" -i stray.srt -map 0:v -map 1 -c:v mpeg4 -c:s mov_text stray-cue.mp4
# H.264 with reordered frames and 44.1 kHz AAC in Matroska, as sets are often made of: large
# enough (lossless) that an analysis waiting for its bounds would read most of it.
run -f lavfi -i testsrc=size=320x240:rate=25:duration=6 -f lavfi -i sine=sample_rate=44100:duration=6 \
    -c:v libx264 -preset ultrafast -bf 3 -qp 0 -c:a aac h264-aac.mkv
