#pragma once

// What ffmpeg's muxers add to the elementary streams of an encode. An MPEG program stream
// carries its streams in packs of a fixed size, each with a pack header and a packet header,
// so it costs a share of what it carries; a DVD also starts every video unit (about 0.6 s)
// with a navigation pack and aligns its I-frame to a pack, which costs per second, and so
// weighs more the lower the bitrate. An AVI costs per chunk, that is per frame. The figures
// are fitted to real two-pass encodes made by scripts/measure-mux.sh (docs/encoding.md, "What
// multiplexing costs").

#include <array>
#include <cstdint>

#include "calc/Media.h"
#include "handoff/TvStandard.h"

namespace handoff {

// One muxer's cost in one TV standard: file = streams + shares of them + the rest.
struct MuxRates {
    double videoShare;           // container bytes per byte of video
    double audioShare;           // container bytes per byte of audio
    double bytesPerSecond;       // per second of running time, whatever the streams
    double bytesPerTrackSecond;  // per second and audio track
    double bytesPerFile;         // a fitted intercept, may be below zero
    double bytesPerTrack;
};

struct MuxCost {
    calc::MediaId media;
    std::int64_t packBytes;  // the file is made of whole packs of this size (1: any size)
    // Added to the prediction as a share of it, so that it errs on the large side: covers the
    // scatter of the fit and, for DVD, scene cuts, which start extra navigation packs.
    double margin;
    MuxRates pal;
    MuxRates ntsc;
};

// Fitted with least squares to the rows of scripts/measure-mux.sh (ffmpeg 5.1), the shares
// shared by both TV standards. The DVD's fixed terms are what the fit gives, an NTSC intercept
// below zero included: the I-frame alignment scatters a few KB from file to file.
inline constexpr std::array<MuxCost, calc::kMediaCount> kMuxCosts{{
    // -f dvd: 2048-byte packs, a navigation pack and an aligned I-frame per video unit.
    {calc::MediaId::DVD,
     2048,
     0.001,
     {0.0120204, 0.0162563, 5227.94, 0.0, 3853.5, 1147.5},
     {0.0120204, 0.0162563, 5483.26, 0.0, -2624.8, 924.3}},
    {calc::MediaId::cDVD,
     2048,
     0.001,
     {0.0120204, 0.0162563, 5227.94, 0.0, 3853.5, 1147.5},
     {0.0120204, 0.0162563, 5483.26, 0.0, -2624.8, 924.3}},
    // -f svcd: 2324-byte packs, one a Mode 2 sector; no navigation packs, no padding to a rate.
    {calc::MediaId::SVCD,
     2324,
     0.0006,
     {0.0107149, 0.0130753, 224.34, 0.0, 3635.8, 1171.8},
     {0.0107149, 0.0130753, 277.63, 0.0, 3635.8, 1171.8}},
    // -f avi: 24 bytes a chunk (its header and its index entry), a chunk a video frame or an
    // MP3 frame (41.7 a second at 48 kHz); the headers once per file and track.
    {calc::MediaId::DivX,
     1,
     0.0002,
     {0.0, 0.0, 613.36, 999.36, 5749.6, 4306.8},
     {0.0, 0.0, 735.04, 999.36, 5749.6, 4306.8}},
}};
static_assert(calc::CoversEveryMedia(kMuxCosts));

// The streams of one encode.
struct Streams {
    double seconds;           // running time
    std::int64_t videoBytes;  // the video elementary stream
    std::int64_t audioBytes;  // every audio track's elementary stream, together
    int audioTracks;
};

// The bytes of the file the media's muxer writes for these streams, slightly more rather than
// less. Throws std::invalid_argument for a negative or non-finite input, std::out_of_range for
// a file too large to count.
std::int64_t PredictMuxedBytes(calc::MediaId media, TvStandard tv, const Streams &streams);

// The most video bytes whose muxed file, with this audio, is at most `fileBytes`: what a plan
// can give the video. 0 when not even the file without video fits. Throws as PredictMuxedBytes,
// and std::out_of_range for a `fileBytes` too large to count.
std::int64_t MostVideoBytes(calc::MediaId media, TvStandard tv, double seconds,
                            std::int64_t audioBytes, int audioTracks, std::int64_t fileBytes);

}  // namespace handoff
