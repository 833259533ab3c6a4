#pragma once

// A SubRip file made fit for spumux's text renderer: only plain text it can draw, cues in time
// order that neither overlap nor run outside the picture's running time, lines short enough for
// a television.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace handoff {

struct SrtCue {
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;
    std::string text;  // lines joined by '\n'
};

// The cues of a SubRip text as written, timing unchecked; blocks without a timing line are
// skipped.
std::vector<SrtCue> ParseSrt(std::string_view srt);

struct SrtLimits {
    std::int64_t pictureEndMs = 0;  // the running time of the picture; 0: unknown, no clipping
    std::size_t lineCharacters = 40;
    std::size_t cueLines = 3;
};

struct CleanedSrt {
    std::string text;  // SubRip, numbered from 1, UTF-8
    std::vector<SrtCue> cues;
    // What had to change, for a warning: cues dropped (negative, past the end, empty), and cues
    // shortened because the next one starts before they end or the picture ends first.
    std::size_t dropped = 0;
    std::size_t shortened = 0;
};

// Markup ("<i>", "{\an8}") and control characters removed, invalid UTF-8 replaced, long lines
// wrapped (a cue of more lines than fit is shown in parts, one after the other, within its
// time), negative and late cues dropped, overlaps trimmed and cues that start together merged.
CleanedSrt CleanSrt(std::string_view srt, const SrtLimits &limits);

std::string WriteSrt(const std::vector<SrtCue> &cues);

}  // namespace handoff
