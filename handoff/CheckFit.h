#pragma once

// Whether encoded files fit on the planned discs: every file in whole sectors, what the disc's
// file system and authoring add, and whole files per disc, first fit by decreasing size.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calc/Media.h"
#include "text/Message.h"

namespace handoff {

// How a media type lays files on a disc. The allowances were measured on authored discs (see
// docs/encoding.md): dvdauthor + genisoimage -dvd-video for DVD and cDVD, vcdimager for SVCD,
// xorriso -as mkisofs -J -r for a DivX data disc.
struct DiscLayout {
    calc::MediaId media;
    // SVCD keeps its MPEG in 2324-byte Mode 2 Form 2 sectors, the unit its disc size counts.
    std::int64_t sectorBytes;
    std::int64_t sectorsPerDisc;  // file system, authoring files, padding
    std::int64_t sectorsPerFile;  // a VCD track's pregap and margins
    // The DVD authoring files map the video units (one every 0.6 s or so), in the files and
    // again in their backups: this many bytes per second of running time, with a margin.
    std::int64_t mapBytesPerSecond;
};

// Measured: one authored title needs 472 sectors beyond its video (18 of them the IFO and BUP
// files, the rest UDF and ISO 9660 and genisoimage's 150 sectors of padding); half an hour adds
// 16 sectors of map (18 bytes a second; 24 allowed). A VCD track costs 150 sectors of pregap
// beyond the 450 of the disc's own structure, and a data disc's file system 183 sectors.
inline constexpr std::array<DiscLayout, calc::kMediaCount> kLayouts{{
    {calc::MediaId::DVD, 2048, 472, 0, 24},
    {calc::MediaId::cDVD, 2048, 472, 0, 24},
    {calc::MediaId::SVCD, 2324, 450, 150, 0},
    {calc::MediaId::DivX, 2048, 183, 0, 0},
}};
static_assert(calc::CoversEveryMedia(kLayouts));

inline const DiscLayout &LayoutFor(calc::MediaId media) {
    return calc::RowFor(kLayouts, media);
}

struct EncodedFile {
    std::string path;
    std::int64_t bytes = 0;
};

struct Disc {
    std::vector<std::size_t> files;  // indices into the files given
    std::int64_t usedSectors = 0;    // the files and the disc's allowance
    std::int64_t leftSectors = 0;    // negative never: a disc only takes what fits
};

struct Fit {
    bool fits = false;
    std::int64_t sectorBytes = 0;
    std::int64_t discSectors = 0;           // what one disc holds
    std::int64_t allowanceSectors = 0;      // what each disc gives to its file system and authoring
    std::vector<std::int64_t> fileSectors;  // per file given, with its own allowance
    std::vector<Disc> discs;
    std::vector<std::size_t> unplaced;  // files that no disc had room for
    // All files and the allowance of every disc against all discs; negative when it overflows.
    std::int64_t neededSectors = 0;
    std::int64_t capacitySectors = 0;
};

// Lays the files on `discs` discs of `discBytes` bytes each. `seconds` is the planned running
// time (for the DVD authoring map).
Fit CheckFit(const std::vector<EncodedFile> &files, calc::MediaId media, double discBytes,
             int discs, double seconds);

// A file that cannot be checked, with one sentence naming it.
class UnusableFile : public std::runtime_error {
  public:
    explicit UnusableFile(text::Message sentence)
        : std::runtime_error(sentence.Local()), m_sentence(std::move(sentence)) {}
    const text::Message &Sentence() const { return m_sentence; }

  private:
    text::Message m_sentence;
};

// The sizes of the files named, without opening them (a FIFO must not block). Throws
// UnusableFile.
std::vector<EncodedFile> ReadSizes(const std::vector<std::string> &paths);

}  // namespace handoff
