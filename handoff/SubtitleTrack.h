#pragma once

// One subtitle stream of a source as the hand-off sees it: what kind it is, its language and
// its flags. The media reader fills these in; the hand-off chooses among them and turns the
// chosen ones into disc streams.

#include <cstdint>
#include <optional>
#include <string>

namespace handoff {

struct SubtitleTrack {
    // The stream's position among the file's subtitle streams ("-map 0:s:K").
    int streamIndex = 0;
    enum class Kind { SubRip, Ass, WebVtt, MovText, DvdPicture, Pgs, Dvb, Unknown };
    Kind kind = Kind::Unknown;
    std::optional<std::string> language;  // two letters, lower case; none when untagged
    bool forced = false;
    bool isDefault = false;
    // Picture subtitles: the height of the frame they were drawn for; 0 when unknown.
    int canvasHeight = 0;
    // The track's number of cues and their bytes, when the file says (Matroska's statistics).
    std::optional<std::int64_t> cues = {};
    std::optional<std::int64_t> bytes = {};
};

// Text the hand-off can turn into SubRip (ASS loses its styling that way: a DVD draws it).
inline bool IsText(SubtitleTrack::Kind kind) {
    using K = SubtitleTrack::Kind;
    return kind == K::SubRip || kind == K::Ass || kind == K::WebVtt || kind == K::MovText;
}

inline bool IsPicture(SubtitleTrack::Kind kind) {
    using K = SubtitleTrack::Kind;
    return kind == K::DvdPicture || kind == K::Pgs || kind == K::Dvb;
}

}  // namespace handoff
