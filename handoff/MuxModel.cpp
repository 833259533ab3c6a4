#include "handoff/MuxModel.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace handoff {

namespace {

// Far above any disc or film, far below where a double stops counting single bytes.
constexpr double kMostBytes = 1e15;
constexpr double kMostSeconds = 1e9;

constexpr bool NonNegative(const MuxRates &rates) {
    return rates.videoShare >= 0 && rates.audioShare >= 0 && rates.bytesPerSecond >= 0 &&
           rates.bytesPerTrackSecond >= 0;
}

// MostVideoBytes searches on the prediction, which must not fall as the video grows.
static_assert([] {
    for (const MuxCost &cost : kMuxCosts) {
        if (!NonNegative(cost.pal) || !NonNegative(cost.ntsc) || cost.packBytes < 1 ||
            cost.margin < 0) {
            return false;
        }
    }
    return true;
}());

void Check(double seconds, std::int64_t audioBytes, int audioTracks) {
    if (!std::isfinite(seconds) || seconds < 0 || seconds > kMostSeconds) {
        throw std::invalid_argument("the running time must be a number of seconds, 0 or more");
    }
    if (audioBytes < 0 || audioTracks < 0) {
        throw std::invalid_argument("the audio bytes and tracks must be 0 or more");
    }
}

}  // namespace

std::int64_t PredictMuxedBytes(calc::MediaId media, TvStandard tv, const Streams &streams) {
    Check(streams.seconds, streams.audioBytes, streams.audioTracks);
    if (streams.videoBytes < 0) {
        throw std::invalid_argument("the video bytes must be 0 or more");
    }
    const MuxCost &cost = calc::RowFor(kMuxCosts, media);
    const MuxRates &rates = tv == TvStandard::Ntsc ? cost.ntsc : cost.pal;
    const auto video = static_cast<double>(streams.videoBytes);
    const auto audio = static_cast<double>(streams.audioBytes);
    const auto tracks = static_cast<double>(streams.audioTracks);
    const double bytes =
        (video * (1 + rates.videoShare) + audio * (1 + rates.audioShare) +
         streams.seconds * (rates.bytesPerSecond + tracks * rates.bytesPerTrackSecond) +
         rates.bytesPerFile + tracks * rates.bytesPerTrack) *
        (1 + cost.margin);
    // A file holds at least its streams, whatever a fitted intercept says for a tiny one.
    const double atLeast = std::max(bytes, video + audio);
    const auto pack = static_cast<double>(cost.packBytes);
    const double whole = std::ceil(atLeast / pack) * pack;
    if (!(whole <= kMostBytes)) {
        throw std::out_of_range("the streams make a file too large to count");
    }
    return static_cast<std::int64_t>(whole);
}

std::int64_t MostVideoBytes(calc::MediaId media, TvStandard tv, double seconds,
                            std::int64_t audioBytes, int audioTracks, std::int64_t fileBytes) {
    Check(seconds, audioBytes, audioTracks);
    if (static_cast<double>(fileBytes) > kMostBytes) {
        throw std::out_of_range("the file is too large to count");
    }
    const auto fileOf = [&](std::int64_t video) {
        return PredictMuxedBytes(media, tv, {seconds, video, audioBytes, audioTracks});
    };
    if (fileBytes <= 0 || fileOf(0) > fileBytes) {
        return 0;
    }
    // The file grows with the video and is never smaller than it: the answer lies in
    // [0, fileBytes], and fileOf(low) <= fileBytes holds throughout.
    std::int64_t low = 0;
    std::int64_t high = fileBytes;
    while (low < high) {
        const std::int64_t middle = low + (high - low + 1) / 2;
        if (fileOf(middle) <= fileBytes) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return low;
}

}  // namespace handoff
