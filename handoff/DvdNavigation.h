#pragma once

// A navigable DVD as dvdauthor describes it: the titles grouped into title sets by what a title
// set fixes for all its titles (the picture's shape, the audio and subpicture streams), and the
// commands that play them: from the menu one title or all in order, back to the menu after;
// without a menu one after another, stopping after the last.
//
// Registers: g0 is 1 while "Play all" plays; g1 the title (in the disc's order, 1-based) that
// the VMGM is to start next, 0 for none; g2 a copy of g1 while it is used. A title set cannot
// jump into another, so every title ends by calling the VMGM's first chain (the menu's first
// page), which passes on to the chain that starts the next title.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "handoff/Menu.h"
#include "handoff/Shape.h"
#include "handoff/TvStandard.h"

namespace handoff {

struct AudioStream {
    std::string codec;     // "ac3" or "mp2"; anything else is left to dvdauthor to find
    std::string language;  // two lowercase letters, or empty for none
    bool operator==(const AudioStream &) const = default;
};

struct SubpictureStream {
    std::string language;  // two lowercase letters, or empty for none
    bool forced = false;
    bool operator==(const SubpictureStream &) const = default;
};

struct DvdTitle {
    std::string file;  // the encoded title, relative to the folder dvdauthor runs in
    Aspect aspect = Aspect::FourThree;
    std::vector<AudioStream> audio;  // in the file's order
    std::vector<SubpictureStream> subpictures;
    std::vector<std::chrono::milliseconds> chapters;  // starts, 0 first
};

struct DvdDisc {
    std::string dest;  // the folder dvdauthor makes, relative to where it runs
    TvStandard tv = TvStandard::Pal;
    std::vector<DvdTitle> titles;  // in the order they play
    // The menu's layout and its pages' files (after spumux), one a page; none: no menu.
    std::optional<MenuLayout> menu;
    std::vector<std::string> menuFiles;
};

// A subpicture stream of a title set, as one line of dvdauthor's description: its language,
// whether it is forced, and on a 16:9 set the stream a 16:9 television shows and the one a 4:3
// television shows letterboxed (both the same pictures).
std::string SubpictureElement(const SubpictureStream &stream, std::size_t index, bool wide);

// The title sets of a disc: indices into `titles`, grouped by shape, audio and subpicture
// streams, each group in order and the groups in the order of their first title. A silent title
// therefore gets a title set of its own rather than a track it does not have.
std::vector<std::vector<std::size_t>> TitleSets(const std::vector<DvdTitle> &titles);

// The number dvdauthor and a player give each title (1-based, title sets in order), by the
// title's index in the disc's order.
std::vector<int> DiscTitleNumbers(const std::vector<std::vector<std::size_t>> &sets,
                                  std::size_t titles);

// A DVD holds at most 99 titles.
inline constexpr std::size_t kMaxDiscTitles = 99;

// The whole dvdauthor description of the disc, every name escaped. Throws
// std::invalid_argument for a disc of no titles or more than kMaxDiscTitles, or a menu without
// a file for each page.
std::string DvdNavigationXml(const DvdDisc &disc);

}  // namespace handoff
