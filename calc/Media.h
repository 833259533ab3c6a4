#pragma once

// What the program knows about each media type and each size unit. The engine, the window and
// discplan-calc all read these tables; a new media type is one row of kMediaTypes (and its item
// in the window's media list, which a test keeps in step with this table).

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "calc/Controls.h"

namespace calc {

// The inputs that choosing a media type loads, in the order they are written.
struct MediaPreset {
    const char *duration;
    const char *audio;
    const char *tracks;
    int sizeUnit;  // index into kSizeUnits
    const char *size;
    const char *discs;
    int bitsPerKilobit;  // index into kBitsPerKilobit
    const char *freeSpace;
};

struct MediaType {
    const char *name;
    MediaPreset preset;
    // Video and audio together may not exceed this many bits per second.
    std::optional<std::int64_t> budget;
    // The label of the maximum-bitrate table that shows this type's maximum.
    std::optional<Control> maxLabel;
    // The disc space is divided by this to leave room for MPEG and authoring overhead.
    double authoringDivisor;
};

inline constexpr std::array<MediaType, 4> kMediaTypes{{
    {"DVD", {"90", "224", "1", 0, "4.375", "1", 0, "25"}, 9800000, Control::DVDMaxLbl, 1.021},
    {"cDVD", {"60", "192", "1", 1, "700", "1", 0, "5"}, 9800000, Control::cDVDMaxLbl, 1.021},
    {"SVCD", {"90", "192", "1", 1, "797", "2", 0, "5"}, 2788000, Control::SVCDMaxLbl, 1.02},
    {"DivX", {"90", "192", "1", 1, "700", "1", 0, "5"}, std::nullopt, std::nullopt, 1.0},
}};

struct SizeUnit {
    const char *name;
    std::int64_t bytes;
};

inline constexpr std::array<SizeUnit, 4> kSizeUnits{{
    {"GB", std::int64_t{1} << 30},
    {"MB", std::int64_t{1} << 20},
    {"KB", std::int64_t{1} << 10},
    {"Bytes", 1},
}};

inline constexpr std::array<const char *, 2> kBitsPerKilobit{"1000", "1024"};

// The row of a table at a list index, or nothing for an index outside it (no choice).
template <typename Table>
constexpr const typename Table::value_type *RowAt(const Table &table, int index) {
    return index >= 0 && index < static_cast<int>(table.size())
               ? &table[static_cast<std::size_t>(index)]
               : nullptr;
}

inline const MediaType *MediaTypeAt(int index) {
    return RowAt(kMediaTypes, index);
}

inline const SizeUnit *SizeUnitAt(int index) {
    return RowAt(kSizeUnits, index);
}

// Writes the inputs of a media type's preset into the window, one after the other in the
// order of MediaPreset, so that each change is seen before the next one is written. Its
// decimal numbers are written with `decimalSeparator`.
void LoadPreset(MainWindowControls &window, const MediaType &media,
                std::string_view decimalSeparator);

}  // namespace calc
