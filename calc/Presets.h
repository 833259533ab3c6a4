#pragma once

#include <array>

namespace calc {

// The inputs that choosing a media type loads, in the order they are written.
struct MediaPreset {
    const char *name;
    const char *duration;
    const char *audio;
    const char *tracks;
    int sizeUnit;  // index into the size units
    const char *size;
    const char *discs;
    int bitsPerKilobit;  // index into the bits-per-kilobit list
    const char *freeSpace;
};

inline constexpr std::array<MediaPreset, 4> kMediaPresets{{
    {"DVD", "90", "224", "1", 0, "4.375", "1", 0, "25"},
    {"cDVD", "60", "192", "1", 1, "700", "1", 0, "5"},
    {"SVCD", "90", "192", "1", 1, "797", "2", 0, "5"},
    {"DivX", "90", "192", "1", 1, "700", "1", 0, "5"},
}};

inline constexpr std::array<const char *, 4> kSizeUnits{"GB", "MB", "KB", "Bytes"};
inline constexpr std::array<const char *, 2> kBitsPerKilobit{"1000", "1024"};

}  // namespace calc
