/*
 * Decides whether files fit on a number of discs by counting whole sectors. CheckFit takes the
 * media type's row from LayoutFor, charges every disc its allowance, and then places the files,
 * largest first, on the first disc with room. ReadSizes supplies the files from their paths.
 * Results refer to files by their position in the given vector, so a caller must keep that vector
 * in the same order to read them.
 */
#include "app/CheckFit.h"

#include <sys/stat.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <numeric>
#include <stdexcept>

#include "calc/Translate.h"

namespace discplan::checkfit {

namespace {

// Measured: one authored title needs 472 sectors beyond its video (18 of them the IFO and BUP
// files, the rest UDF and ISO 9660 and genisoimage's 150 sectors of padding); half an hour adds
// 16 sectors of map (18 bytes a second; 24 allowed). A VCD track costs 150 sectors of pregap
// beyond the 450 of the disc's own structure, and a data disc's file system 183 sectors.
constexpr std::array<DiscLayout, 4> kLayouts{{
    {"DVD", 2048, 472, 0, 24},
    {"cDVD", 2048, 472, 0, 24},
    {"SVCD", 2324, 450, 150, 0},
    {"DivX", 2048, 183, 0, 0},
}};

// Rounds up to whole sectors: with 2048-byte sectors 2049 bytes take 2, and 0 bytes take none.
// Testing the remainder avoids an addition to `bytes` that could overflow.
std::int64_t SectorsFor(std::int64_t bytes, std::int64_t sectorBytes) {
    return bytes / sectorBytes + (bytes % sectorBytes != 0 ? 1 : 0);
}

}  // namespace

// The name must match exactly, case included. The pointer is into the constant table, so nobody
// frees it.
const DiscLayout *LayoutFor(std::string_view media) {
    for (const DiscLayout &layout : kLayouts) {
        if (media == layout.media) {
            return &layout;
        }
    }
    return nullptr;
}

Fit CheckFit(const std::vector<File> &files, std::string_view media, double discBytes, int discs,
             double seconds) {
    const DiscLayout *layout = LayoutFor(media);
    if (layout == nullptr) {
        throw std::invalid_argument("no disc layout for the media type '" + std::string(media) +
                                    "'");
    }
    Fit fit;
    fit.sectorBytes = layout->sectorBytes;
    // A partial sector at the end holds nothing: 4700000000 bytes make 2294921 sectors of 2048,
    // not 2294922.
    fit.discSectors = discBytes > 0 ? static_cast<std::int64_t>(std::floor(
                                          discBytes / static_cast<double>(fit.sectorBytes)))
                                    : 0;
    // For a DVD of 5400 seconds the map is 129600 bytes, or 64 sectors, which with the fixed 472
    // makes 536.
    fit.allowanceSectors = layout->sectorsPerDisc +
                           SectorsFor(static_cast<std::int64_t>(std::ceil(std::max(seconds, 0.0))) *
                                          layout->mapBytesPerSecond,
                                      2048);
    for (const File &file : files) {
        fit.fileSectors.push_back(SectorsFor(file.bytes, fit.sectorBytes) + layout->sectorsPerFile);
    }

    // A negative count would turn into a huge size in the resize below.
    const int discCount = std::max(discs, 0);
    fit.discs.resize(static_cast<std::size_t>(discCount));
    for (Disc &disc : fit.discs) {
        disc.usedSectors = fit.allowanceSectors;
    }
    // Indices are sorted instead of the files, so that the results keep the caller's numbering.
    std::vector<std::size_t> order(files.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Largest first, and files of equal size in the order given, so the layout is repeatable.
    std::stable_sort(order.begin(), order.end(), [&fit](std::size_t a, std::size_t b) {
        return fit.fileSectors[a] > fit.fileSectors[b];
    });
    for (std::size_t index : order) {
        // The search starts at the first disc each time, so small files fill earlier gaps. With
        // room for 100 and files of 60, 50 and 40, the 40 joins the 60 on the first disc.
        const auto disc = std::find_if(fit.discs.begin(), fit.discs.end(), [&](const Disc &d) {
            return d.usedSectors + fit.fileSectors[index] <= fit.discSectors;
        });
        if (disc == fit.discs.end()) {
            // The loop goes on, as a smaller file may still find room.
            fit.unplaced.push_back(index);
        } else {
            disc->files.push_back(index);
            disc->usedSectors += fit.fileSectors[index];
        }
    }
    for (Disc &disc : fit.discs) {
        // The allowance alone can exceed a small disc, which would make this negative.
        disc.leftSectors = std::max<std::int64_t>(fit.discSectors - disc.usedSectors, 0);
    }
    // Unplaced files are included, so this can exceed the capacity.
    fit.neededSectors = std::accumulate(fit.fileSectors.begin(), fit.fileSectors.end(),
                                        fit.allowanceSectors * discCount);
    fit.capacitySectors = fit.discSectors * discCount;
    // The totals play no part here, because space split over several discs may suit no file. The
    // check on each disc catches an allowance larger than the disc when there are no files.
    fit.fits = fit.unplaced.empty() && discCount > 0 &&
               std::all_of(fit.discs.begin(), fit.discs.end(),
                           [&fit](const Disc &d) { return d.usedSectors <= fit.discSectors; });
    return fit;
}

std::vector<File> ReadSizes(const std::vector<std::string> &paths) {
    std::vector<File> files;
    for (const std::string &path : paths) {
        struct stat status {};
        if (::stat(path.c_str(), &status) != 0) {
            // Saved at once, since building the message may change errno.
            const int error = errno;
            throw std::runtime_error(
                error == ENOENT ? calc::Substitute(calc::Tr("'%1' does not exist."), {path})
                                : calc::Substitute(calc::Tr("'%1' cannot be read (%2)."),
                                                   {path, std::strerror(error)}));
        }
        // Only a regular file's st_size is dependable as its content length; directories and pipes
        // stop here.
        if (!S_ISREG(status.st_mode)) {
            throw std::runtime_error(
                calc::Substitute(calc::Tr("'%1' is not a regular file."), {path}));
        }
        files.push_back({path, static_cast<std::int64_t>(status.st_size)});
    }
    return files;
}

}  // namespace discplan::checkfit
