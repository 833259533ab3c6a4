#pragma once

// A title's subtitles on a disc, as steps and argument pieces: plain text tracks extracted to
// SubRip, cleaned in the program and rendered into DVD subpicture streams by spumux; styled text
// and other pictures drawn into the frame (SubtitlePictureSteps); DVD picture subtitles of the
// disc's size carried over by the encode; one track drawn into the picture; text kept as text in
// Matroska.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "handoff/Ffmpeg.h"
#include "handoff/Shape.h"
#include "handoff/SubtitleTrack.h"
#include "handoff/TvStandard.h"
#include "handoff/run/Step.h"
#include "text/Message.h"

namespace handoff {

// The most subpicture streams a DVD title set holds.
inline constexpr std::size_t kMostSubpictureStreams = 32;

// The Debian font (fontconfig family name) spumux draws a language's text with: DejaVu Sans
// covers Latin, Greek, Cyrillic, Hebrew and Arabic; Japanese, Chinese and Korean need
// WenQuanYi Zen Hei (fonts-wqy-zenhei).
const char *SubtitleFont(const std::optional<std::string> &language);

// One title on its way to a DVD.
struct DvdSubtitleTitle {
    int disc = 0;           // 1-based, as Step
    int title = 0;          // 1-based in the whole set, as Step
    std::string titleName;  // the user's name for it, for sentences
    std::string input;      // the source file, as the encode reads it
    std::string mpeg;       // the encode's pass-2 output, relative to the run folder
    TvStandard standard = TvStandard::Pal;
    bool wide = false;           // 16:9
    FrameShape frame;            // where the title's picture lies in the disc's frame
    std::int64_t pictureMs = 0;  // the picture's running time
    // False for a printed script: ASS goes as plain text, other pictures are left out.
    bool drawPictures = true;
};

// What the cleaning of a track changed, as warnings naming the title and the track. A track
// with no cue left keeps its stream, empty: its spumux step passes the MPEG through unchanged.
std::vector<text::Message> CleaningWarnings(const DvdSubtitleTitle &title,
                                            const SubtitleTrack &track, std::size_t cuesLeft,
                                            std::size_t dropped, std::size_t shortened);

struct DvdSubtitles {
    // In order, for each drawn track: its steps, the last of them spumux muxing its stream into
    // the MPEG the previous one made.
    std::vector<Step> steps;
    std::string mpeg;  // the title's MPEG with every subpicture stream: the author's input
    // The subpicture streams in their numbers' order: the carried pictures first (the encode
    // numbers them from 0), then the drawn tracks.
    std::vector<SubtitleTrack> streams;
    std::vector<text::Message> warnings;
};

// The steps that put a title's kept tracks onto its MPEG, after its second pass.
DvdSubtitles DvdSubtitleSteps(const DvdSubtitleTitle &title,
                              const std::vector<SubtitleTrack> &kept);

// spumux's script for one text stream (SubRip file `srt`, relative to the run folder); on a 16:9
// title the text is drawn narrower, so that the widened picture shows it in its own shape.
std::string SpumuxTextXml(const std::string &srt, const SubtitleTrack &track, TvStandard standard,
                          bool wide = false);

// What pass 2 of a DVD encode adds to carry the DVD picture subtitles over (after its other
// -map options): "-map 0:s:K" for each, and "-c:s copy". Empty when it carries none.
std::vector<std::string> Pass2SubtitleArguments(const DvdSubtitleTitle &title,
                                                const std::vector<SubtitleTrack> &kept);

// dvdauthor's <subpicture> lines of a title set's streams (in stream order), with the stream
// modes a 16:9 set needs and content="forced" for forced streams.
std::vector<std::string> SubpictureLines(const std::vector<SubtitleTrack> &streams, bool wide);

// A text escaped as one value of an ffmpeg filter's option inside a filter graph.
std::string FilterGraphValue(std::string_view value);

// Drawing one track into the picture: an extraction under a plain name of ours (text), and the
// arguments of both passes that draw it.
struct Burn {
    std::optional<Step> extract;
    // Text: {"-vf", "subtitles=..."}; pictures: {"-filter_complex", "[0:v][0:s:K]overlay[v]",
    // "-map", "[v]"} in place of the pass's "-map 0:v:0". A pass with a -vf of its own joins
    // the text filter ahead of its filters with a comma.
    std::vector<std::string> arguments;
};
Burn BurnSteps(const DvdSubtitleTitle &title, const SubtitleTrack &track);

// The data disc: Matroska keeps text as text (mov_text as SubRip), with languages and flags;
// AVI carries none (a warning when the source had some). Arguments follow the pass's other
// -map options.
struct DataDiscSubtitles {
    std::vector<std::string> arguments;
    std::vector<text::Message> warnings;
};
DataDiscSubtitles DataDiscSubtitleArguments(Codec codec, std::string_view titleName,
                                            const std::vector<SubtitleTrack> &kept);

// What a cue rendered by spumux costs in a VOB, measured at our font size on PAL discs (NTSC's
// smaller pictures cost less): a cue of 40 characters took 6,144 bytes, one of 80 characters
// 8,192 (whole 2,048-byte packs), so two packs a cue and a little more than 51 bytes a
// character drawn with its outline, rounded up.
inline constexpr std::int64_t kSubtitleBytesPerCue = 4096;
inline constexpr std::int64_t kSubtitleBytesPerCharacter = 56;

// The bytes text subtitles rendered by spumux add to a title's VOBs, on the safe side: from the
// number of cues and the characters they show.
std::int64_t SubtitleBytes(std::int64_t cues, std::int64_t characters);

}  // namespace handoff
