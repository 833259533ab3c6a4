#pragma once

// An SVCD's selection list: a still that shows a number for each choice, 1 playing every track
// in order and 2 ... one track each, every choice coming back to the list; with the entry
// points of each track. The still is drawn by ffmpeg and multiplexed as an SVCD still by
// mjpegtools' mplex; vcdxbuild authors the disc from the XML.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "handoff/TvStandard.h"
#include "handoff/run/Step.h"

namespace handoff {

// One track of the disc.
struct SvcdTrack {
    std::string file;  // the encoded MPEG, relative to the run folder
    std::string name;  // as the list shows it
    // Where its entry points go, in seconds from its start (a remote's skip lands there); the
    // start has one of its own. Points outside (0, seconds) are left out when `seconds` > 0.
    std::vector<double> entries;
    double seconds = 0;  // the track's running time; 0: unknown
};

struct SvcdNavigation {
    std::vector<Step> still;  // the steps that make `stillFile`, in order
    std::string stillFile;    // the list's still, relative to the run folder
    std::string xmlFile;      // vcdxbuild's description, relative to the run folder
    std::string xml;
};

// The most tracks a selection list offers: its numbers run to 99, and 1 is "play all".
inline constexpr std::size_t kMostSvcdListTracks = 98;
// What a selection list adds to an image: +76 sectors measured for 1 to 30 tracks (its still
// 22, the list about 54), kept with room.
inline constexpr std::int64_t kSvcdListSectors = 80;

// The most entry points a disc holds, the tracks' starts included.
inline constexpr std::size_t kMostSvcdEntries = 500;

// The selection list of disc `disc` (1-based), its files in `folder` (relative to the run
// folder, e.g. "disc-1"); throws std::invalid_argument without tracks or with more than
// kMostSvcdListTracks. The texts on the still are in the user's language.
SvcdNavigation SvcdNavigationOf(int disc, const std::string &folder,
                                const std::vector<SvcdTrack> &tracks, TvStandard tv);

// The step that authors the disc's image (`bin`, `cue`) from the navigation's description.
Step SvcdImageStep(int disc, const SvcdNavigation &navigation, const std::string &bin,
                   const std::string &cue);

// A track's name as one line of the list: control characters (newlines among them) as spaces,
// runs of spaces as one, trimmed, and cut with "…" after `most` characters (UTF-8 aware).
std::string SvcdListLine(const std::string &name, std::size_t most);

// The entry points a track gets, in seconds: sorted, without repeats, inside the track, and no
// more than `most`.
std::vector<double> SvcdEntries(const SvcdTrack &track, std::size_t most);

}  // namespace handoff
