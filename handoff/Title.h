#pragma once

// A title of a set as the planner and the steps see it: its file and running time, and what the
// disc keeps of it: its name for the menu, the picture's shape, its audio tracks with their
// languages, its chapters and its subtitle tracks.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "handoff/Shape.h"
#include "handoff/SubtitleTrack.h"

namespace handoff {

struct TitleAudio {
    std::string language;  // two lowercase letters; empty when the source names none
    bool operator==(const TitleAudio &) const = default;
};

struct Title {
    std::string file;
    std::int64_t milliseconds = 0;  // the picture's running time as the reader gives it
    // The file's own title tag; empty: the menu shows the file's name without its extension.
    std::string name = {};
    SourceShape shape = {};  // a size of 0: unknown, a 4:3 frame
    // The source's audio tracks in order; none: not read, the tracks the options give.
    std::optional<std::vector<TitleAudio>> audio = std::nullopt;
    std::vector<std::int64_t> chapterMs = {};  // the source's own chapter starts
    std::vector<SubtitleTrack> subtitles = {};
    // The container's running time when a track runs past the picture.
    std::optional<std::int64_t> longerTrackMs = std::nullopt;
};

// What a menu shows for the title: its name, else its file's name without the extension.
std::string MenuName(const Title &title);

}  // namespace handoff
