#pragma once

// A title of a set as the planner and the steps see it: its file and running time, and what the
// disc keeps of it: its name for the menu, the picture's shape, its audio tracks with their
// languages, its chapters and its subtitle tracks.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "calc/Media.h"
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

namespace handoff {

// The most audio tracks a title keeps on a disc of `media`: 8 on a DVD, 2 on an SVCD.
int MostAudioTracks(calc::MediaId media);

// The audio tracks a title's encode keeps: its own (at most `asked` when --tracks was given,
// and at most what the media holds), or `fallback` tracks of unknown language when its tracks
// were not read.
std::vector<TitleAudio> KeptAudio(const Title &title, calc::MediaId media, std::optional<int> asked,
                                  int fallback);

// A title's chapter starts: the source's own, else one every `defaultMinutes`; `minutes` as
// asked wins over both (0: none). 0 first, at most 99.
std::vector<std::chrono::milliseconds> TitleChapters(const Title &title,
                                                     std::optional<double> minutes,
                                                     double defaultMinutes = 5);

}  // namespace handoff
