/*
 * Rounds file sizes up to whole sectors and packs the files onto equal discs, largest first, each
 * on the first disc with room. Every total is kept in the media's own sectors, and files are named
 * by their index in the caller's list. The packing touches no file system, so predicted sizes
 * serve as well as those ReadSizes takes from disk.
 */
#include "handoff/CheckFit.h"

#include <sys/stat.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <numeric>
#include <stdexcept>

#include "text/Message.h"

namespace handoff {

namespace {

// Adds one for a remainder instead of adding sectorBytes - 1 first, which could overflow: 2049
// bytes in 2048-byte sectors make 2.
std::int64_t SectorsFor(std::int64_t bytes, std::int64_t sectorBytes) {
    return bytes / sectorBytes + (bytes % sectorBytes != 0 ? 1 : 0);
}

}  // namespace

Fit CheckFit(const std::vector<EncodedFile> &files, calc::MediaId media, double discBytes,
             int discs, double seconds) {
    const DiscLayout *layout = &LayoutFor(media);
    Fit fit;
    fit.sectorBytes = layout->sectorBytes;
    // A disc beyond counting holds as many sectors as can be counted.
    const double sectors = discBytes / static_cast<double>(fit.sectorBytes);
    // Capping at 2^52 keeps the cast to an integer defined; a part sector holds nothing.
    fit.discSectors =
        discBytes > 0 ? static_cast<std::int64_t>(std::floor(std::min(sectors, 0x1p52))) : 0;
    // A DVD of 1800 s maps 43200 bytes, 22 sectors, so its allowance is 494. The clamp keeps the
    // product within 64 bits.
    fit.allowanceSectors =
        layout->sectorsPerDisc +
        SectorsFor(static_cast<std::int64_t>(std::ceil(std::clamp(seconds, 0.0, 0x1p40))) *
                       layout->mapBytesPerSecond,
                   2048);
    for (const EncodedFile &file : files) {
        fit.fileSectors.push_back(SectorsFor(file.bytes, fit.sectorBytes) + layout->sectorsPerFile);
    }

    // A negative count would become a huge size in resize.
    const int discCount = std::max(discs, 0);
    fit.discs.resize(static_cast<std::size_t>(discCount));
    for (Disc &disc : fit.discs) {
        disc.usedSectors = fit.allowanceSectors;
    }
    std::vector<std::size_t> order(files.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Largest first, and files of equal size in the order given, so the layout is repeatable.
    std::stable_sort(order.begin(), order.end(), [&fit](std::size_t a, std::size_t b) {
        return fit.fileSectors[a] > fit.fileSectors[b];
    });
    for (std::size_t index : order) {
        const auto disc = std::find_if(fit.discs.begin(), fit.discs.end(), [&](const Disc &d) {
            return d.usedSectors + fit.fileSectors[index] <= fit.discSectors;
        });
        // The loop goes on, since a smaller file later may still find room.
        if (disc == fit.discs.end()) {
            fit.unplaced.push_back(index);
        } else {
            disc->files.push_back(index);
            disc->usedSectors += fit.fileSectors[index];
        }
    }
    for (Disc &disc : fit.discs) {
        disc.leftSectors = std::max<std::int64_t>(fit.discSectors - disc.usedSectors, 0);
    }
    // Unplaced files count too, so this can be below capacity although nothing fits: three files
    // of 60 on two discs of 100.
    fit.neededSectors = std::accumulate(fit.fileSectors.begin(), fit.fileSectors.end(),
                                        fit.allowanceSectors * discCount);
    fit.capacitySectors = fit.discSectors * discCount;
    // An allowance alone can exceed a disc, even with no file unplaced; with zero discs both other
    // tests would pass.
    fit.fits = fit.unplaced.empty() && discCount > 0 &&
               std::all_of(fit.discs.begin(), fit.discs.end(),
                           [&fit](const Disc &d) { return d.usedSectors <= fit.discSectors; });
    return fit;
}

std::vector<EncodedFile> ReadSizes(const std::vector<std::string> &paths) {
    std::vector<EncodedFile> files;
    for (const std::string &path : paths) {
        struct stat status {};
        const text::Message name = text::Verbatim(path);
        if (::stat(path.c_str(), &status) != 0) {
            // Saved first, as the calls below may change errno.
            const int error = errno;
            throw UnusableFile(error == ENOENT
                                   // TRANSLATORS: %1 is a file's name.
                                   ? text::Say("'%1' does not exist.", {name})
                                   // TRANSLATORS: %1 is a file's name, %2 the system's reason.
                                   : text::Say("'%1' cannot be read (%2).",
                                               {name, text::Verbatim(std::strerror(error))}));
        }
        if (!S_ISREG(status.st_mode)) {
            // TRANSLATORS: %1 is a file's name. A regular file: not a folder, a device or the like.
            throw UnusableFile(text::Say("'%1' is not a regular file.", {name}));
        }
        files.push_back({path, static_cast<std::int64_t>(status.st_size)});
    }
    return files;
}

}  // namespace handoff
