#pragma once

// The two passes of an ffmpeg encode that meets a plan, as argument lists. Nothing here knows
// the command line: a plan's numbers go in, argument lists come out, and they are quoted for a
// shell only when printed.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/Media.h"
#include "handoff/TvStandard.h"

namespace handoff {

// How ffmpeg makes one media type.
struct Encoder {
    calc::MediaId media;
    // -target for PAL and NTSC, or null when the type has none (the source's size and rate).
    const char *palTarget;
    const char *ntscTarget;
    const char *videoCodec;  // null: the target's own
    const char *fourcc;      // -vtag, or null
    const char *bufferBits;  // -bufsize (the player's video buffer), or null
    const char *audioCodec;
    const char *format;     // the muxer of pass 2
    const char *extension;  // put in place of the input's extension
};

inline constexpr std::array<Encoder, calc::kMediaCount> kEncoders{{
    {calc::MediaId::DVD, "pal-dvd", "ntsc-dvd", nullptr, nullptr, "1835008", "ac3", "dvd",
     ".dvd.mpg"},
    {calc::MediaId::cDVD, "pal-dvd", "ntsc-dvd", nullptr, nullptr, "1835008", "ac3", "dvd",
     ".dvd.mpg"},
    {calc::MediaId::SVCD, "pal-svcd", "ntsc-svcd", nullptr, nullptr, "1835008", "mp2", "svcd",
     ".svcd.mpg"},
    {calc::MediaId::DivX, nullptr, nullptr, "mpeg4", "XVID", nullptr, "libmp3lame", "avi",
     ".divx.avi"},
}};
static_assert(calc::CoversEveryMedia(kEncoders));

inline const Encoder &EncoderFor(calc::MediaId media) {
    return calc::RowFor(kEncoders, media);
}

// The video codec of a data disc: MPEG-4 Part 2 in AVI (the table's), or H.264 in Matroska,
// which gives more picture for the same bytes and which the players people feed discs to read.
enum class Codec { Mpeg4, H264 };

inline constexpr Encoder kH264Encoder{
    calc::MediaId::DivX, nullptr,    nullptr, "libx264", nullptr, nullptr, "aac",
    "matroska",          ".divx.mkv"};

// The encoder of a media type with a codec; H.264 only for the data disc.
const Encoder &EncoderFor(calc::MediaId media, Codec codec);

// What an encode needs to know of a plan.
using Arguments = std::vector<std::string>;

struct EncodePlan {
    calc::MediaId media = calc::MediaId::DVD;
    Codec codec = Codec::Mpeg4;           // for the data disc
    std::int64_t videoBitsPerSecond = 0;  // the plan's video bitrate
    // The media's maximum video bitrate in bits per second; none for a type without one.
    std::optional<std::int64_t> maxBitsPerSecond;
    double audioKbps = 0;  // one track's bitrate as the user gave it, ffmpeg's 1000-bit kilobits
    int tracks = 0;
    TvStandard tv = TvStandard::Pal;
    std::string input;
    std::string output;
    bool overwrite = false;
    std::string passLogPrefix;  // ffmpeg writes PREFIX-0.log
    // Output options of both passes after the video's: the picture's shape (-vf, -aspect).
    std::vector<std::string> videoOptions = {};
    // A graph that makes the video as "[v]" (a picture subtitle laid over it), in place of the
    // source's first video stream; empty: that stream.
    std::string videoGraph = {};
    // Pass 2 only: inputs after the source (a chapters file), and output options after the
    // audio's (languages, chapters, subtitles).
    std::vector<std::string> extraInputs = {};
    std::vector<std::string> extraOptions = {};
};

// Pass 1 (statistics only, no file written) and pass 2 (the result), program name first.
// Throws std::invalid_argument for an empty path, or H.264 for a type other than the data disc.
std::array<Arguments, 2> TwoPasses(const EncodePlan &plan);

// A path as ffmpeg must be given it so that it is always a local file: never a protocol
// ("http:", "concat:"), standard input or output ("-"), nor an option ("-y").
std::string AsFileUrl(const std::string &path);

// One word for a POSIX shell: as it stands when it holds only characters no shell treats
// specially, else in single quotes.
std::string ShellQuote(const std::string &word);

// The words quoted and joined by blanks: one command line.
std::string ShellLine(const Arguments &arguments);

// The result's default name: the input's extension (if its last name has one) replaced by the
// media type's, e.g. film.mkv -> film.dvd.mpg. Never the input itself.
std::string DefaultOutput(const std::string &input, const Encoder &encoder);

// The default prefix of the statistics files, beside the output.
std::string DefaultPassLogPrefix(const std::string &output);

}  // namespace handoff
