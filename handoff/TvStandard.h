#pragma once

#include <cmath>
#include <optional>

namespace handoff {

// The TV standard of an encode: PAL at 25 frames per second, NTSC at 29.97.
enum class TvStandard { Pal, Ntsc };

// Whether a picture of `framesPerSecond` is made for NTSC: the rates of its family (23.976, 24,
// 29.97, 30, 59.94, 60); PAL for the rest and when the rate is unknown.
inline bool IsNtscRate(std::optional<double> framesPerSecond) {
    if (!framesPerSecond) {
        return false;
    }
    for (const double ntsc : {24000.0 / 1001, 24.0, 30000.0 / 1001, 30.0, 60000.0 / 1001, 60.0}) {
        if (std::fabs(*framesPerSecond - ntsc) < 0.01) {
            return true;
        }
    }
    return false;
}

// The standard of such a picture.
inline TvStandard TvStandardOf(std::optional<double> framesPerSecond) {
    return IsNtscRate(framesPerSecond) ? TvStandard::Ntsc : TvStandard::Pal;
}

}  // namespace handoff
