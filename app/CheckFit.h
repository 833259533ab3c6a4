#pragma once

// Whether encoded files fit on the planned discs: every file in whole sectors, what the disc's
// file system and authoring add, and whole files per disc, first fit by decreasing size.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace discplan::checkfit {

// How a media type lays files on a disc. The allowances were measured on authored discs (see
// docs/encoding.md): dvdauthor + genisoimage -dvd-video for DVD and cDVD, vcdimager for SVCD,
// xorriso -as mkisofs -J -r for a DivX data disc.
struct DiscLayout {
    const char *media;
    // SVCD keeps its MPEG in 2324-byte Mode 2 Form 2 sectors, the unit its disc size counts.
    std::int64_t sectorBytes;
    std::int64_t sectorsPerDisc;  // file system, authoring files, padding
    std::int64_t sectorsPerFile;  // a VCD track's pregap and margins
    // The DVD authoring files map the video units (one every 0.6 s or so), in the files and
    // again in their backups: this many bytes per second of running time, with a margin.
    std::int64_t mapBytesPerSecond;
};

// The layout of a media type by its table name, or null.
const DiscLayout *LayoutFor(std::string_view media);

struct File {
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
// time (for the DVD authoring map). Throws std::invalid_argument for an unknown media type.
Fit CheckFit(const std::vector<File> &files, std::string_view media, double discBytes, int discs,
             double seconds);

// The sizes of the files named, without opening them (a FIFO must not block). Throws
// std::runtime_error with one sentence naming the file that cannot be used.
std::vector<File> ReadSizes(const std::vector<std::string> &paths);

}  // namespace discplan::checkfit
