#pragma once

// A title's chapter marks: the source's own where it has them, else one every few minutes; and
// the marks as each disc's tool takes them (dvdauthor, vcdimager, a Matroska metadata file).

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace handoff {

using Milliseconds = std::chrono::milliseconds;

// A DVD title holds at most 99 chapters.
inline constexpr std::size_t kMaxChapters = 99;

// A mark this close to the title's end starts nothing a viewer could watch.
inline constexpr Milliseconds kEndMargin{1500};

struct ChapterInputs {
    Milliseconds length{0};               // the title's running time
    std::vector<Milliseconds> ownStarts;  // the source's chapters, as its file has them
    // Minutes between marks when the user chose them (0: no marks at all); they win over the
    // source's own. Without a choice: the source's, else every `defaultMinutes`.
    std::optional<double> minutes;
    double defaultMinutes = 5;
};

// The chapter starts of a title: always 0 first, ascending, none within kEndMargin of the end,
// at most kMaxChapters.
std::vector<Milliseconds> ChapterStarts(const ChapterInputs &inputs);

// dvdauthor's chapters attribute: "0:00:00.000,0:05:00.000".
std::string DvdAuthorChapters(const std::vector<Milliseconds> &starts);

// vcdimager's entry points of a sequence, one "<entry>0.000000</entry>" a line (in seconds);
// the sequence's own start is its first entry already, so marks after 0 only.
std::string VcdEntries(const std::vector<Milliseconds> &starts, const std::string &indent);

// An FFMETADATA file giving a Matroska file its chapters ("-i chapters.txt -map_chapters 1"),
// each named "Chapter N" (numbers only, the same in every language).
std::string FfMetadataChapters(const std::vector<Milliseconds> &starts, Milliseconds length);

}  // namespace handoff
