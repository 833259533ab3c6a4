#pragma once

// What the program knows about each media type and each size unit. The engine, the window and
// discplan-calc all read these tables. A media type is named by its MediaId; every other table
// about media types (the encoders, the disc layouts, the multiplexing costs) has one row per id,
// in id order, and proves it with CoversEveryMedia at compile time, so a new type that misses a
// row somewhere does not build.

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

// The media types, in the order of the window's media list.
enum class MediaId : std::uint8_t { DVD, cDVD, SVCD, DivX };
inline constexpr std::size_t kMediaCount = 4;

struct MediaType {
    MediaId id;
    const char *name;
    MediaPreset preset;
    // Video and audio together may not exceed this many bits per second.
    std::optional<std::int64_t> budget;
    // The label of the maximum-bitrate table that shows this type's maximum.
    std::optional<Control> maxLabel;
    // The disc space is divided by this to leave room for MPEG and authoring overhead.
    double authoringDivisor;
};

inline constexpr std::array<MediaType, kMediaCount> kMediaTypes{{
    {MediaId::DVD,
     "DVD",
     {"90", "224", "1", 0, "4.375", "1", 0, "25"},
     9800000,
     Control::DVDMaxLbl,
     1.021},
    {MediaId::cDVD,
     "cDVD",
     {"60", "192", "1", 1, "700", "1", 0, "5"},
     9800000,
     Control::cDVDMaxLbl,
     1.021},
    {MediaId::SVCD,
     "SVCD",
     {"90", "192", "1", 1, "797", "2", 0, "5"},
     2788000,
     Control::SVCDMaxLbl,
     1.02},
    {MediaId::DivX,
     "DivX",
     {"90", "192", "1", 1, "700", "1", 0, "5"},
     std::nullopt,
     std::nullopt,
     1.0},
}};

// Whether a per-media table holds one row for every media type, in id order. A row left out
// is value-initialised, so its id repeats the first and the check fails.
template <typename Row>
constexpr bool CoversEveryMedia(const std::array<Row, kMediaCount> &table) {
    for (std::size_t i = 0; i < kMediaCount; ++i) {
        if (static_cast<std::size_t>(table[i].media) != i) {
            return false;
        }
    }
    return true;
}

static_assert([] {
    for (std::size_t i = 0; i < kMediaCount; ++i) {
        if (static_cast<std::size_t>(kMediaTypes[i].id) != i) {
            return false;
        }
    }
    return true;
}());

// The row of a per-media table for a media type.
template <typename Row>
constexpr const Row &RowFor(const std::array<Row, kMediaCount> &table, MediaId media) {
    return table[static_cast<std::size_t>(media)];
}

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

inline const MediaType &MediaTypeOf(MediaId id) {
    return kMediaTypes[static_cast<std::size_t>(id)];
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
