// The muxers' cost: against files ffmpeg wrote, how it moves with the bitrate, whole packs, and
// the inverse a planner uses.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "handoff/MuxModel.h"

namespace {

using calc::MediaId;
using handoff::MostVideoBytes;
using handoff::PredictMuxedBytes;
using handoff::Streams;
using handoff::TvStandard;

constexpr std::array<MediaId, 4> kMedia{MediaId::DVD, MediaId::cDVD, MediaId::SVCD, MediaId::DivX};
constexpr std::array<TvStandard, 2> kTv{TvStandard::Pal, TvStandard::Ntsc};

// Streams of `seconds` at these bitrates, as an encode that meets a plan has them.
Streams At(double seconds, double videoBitsPerSecond, double audioBitsPerSecond, int tracks) {
    return {seconds, static_cast<std::int64_t>(videoBitsPerSecond * seconds / 8),
            static_cast<std::int64_t>(audioBitsPerSecond * tracks * seconds / 8), tracks};
}

double MuxShare(MediaId media, TvStandard tv, const Streams &s) {
    const auto streams = static_cast<double>(s.videoBytes + s.audioBytes);
    return (static_cast<double>(PredictMuxedBytes(media, tv, s)) - streams) / streams;
}

struct MeasuredRow {
    MediaId media;
    TvStandard tv;
    Streams streams;
    std::int64_t fileBytes;  // what ffmpeg wrote
};

// Rows of mux.tsv from scripts/measure-mux.sh: short and long, no audio to two tracks, and a
// picture with a cut every 1.7 s, which the fit did not see.
constexpr MeasuredRow kMeasured[] = {
    {MediaId::DVD, TvStandard::Pal, {20, 3768860, 960000, 2}, 4902912},
    {MediaId::DVD, TvStandard::Pal, {45, 28123746, 0, 0}, 28702720},
    {MediaId::DVD, TvStandard::Ntsc, {20, 7521011, 560000, 1}, 8290304},
    {MediaId::DVD, TvStandard::Ntsc, {150, 46880385, 4200448, 1}, 52535296},
    {MediaId::DVD, TvStandard::Pal, {30, 9392767, 840448, 1}, 10526720},  // cuts
    {MediaId::SVCD, TvStandard::Pal, {20, 2014707, 320156, 1}, 2370480},
    {MediaId::SVCD, TvStandard::Ntsc, {30, 4148163, 720352, 1}, 4933852},  // cuts
    {MediaId::DivX, TvStandard::Ntsc, {45, 11278900, 1800960, 2}, 13217220},
    {MediaId::DivX, TvStandard::Pal, {150, 18770668, 2400384, 1}, 21423026},
};

TEST(MuxModel, PredictsMeasuredFilesOnTheLargeSide) {
    for (const MeasuredRow &row : kMeasured) {
        const auto predicted =
            static_cast<double>(PredictMuxedBytes(row.media, row.tv, row.streams));
        const auto real = static_cast<double>(row.fileBytes);
        EXPECT_GE(predicted, real) << row.fileBytes;
        EXPECT_LE(predicted, real * 1.003) << row.fileBytes;
    }
}

TEST(MuxModel, GrowsWithTheVideoInWholePacks) {
    for (MediaId media : kMedia) {
        const std::int64_t pack = calc::RowFor(handoff::kMuxCosts, media).packBytes;
        for (TvStandard tv : kTv) {
            std::int64_t last = 0;
            for (double bitrate : {0.0, 500e3, 1.5e6, 4e6, 9e6}) {
                const Streams streams = At(600, bitrate, 224e3, 2);
                const std::int64_t file = PredictMuxedBytes(media, tv, streams);
                EXPECT_GT(file, last);
                EXPECT_GE(file, streams.videoBytes + streams.audioBytes);
                EXPECT_EQ(file % pack, 0);
                last = file;
            }
        }
    }
}

TEST(MuxModel, NeverLessThanItsStreams) {
    // The NTSC DVD's fitted intercept is below zero; a tiny file still holds its streams.
    EXPECT_EQ(PredictMuxedBytes(MediaId::DVD, TvStandard::Ntsc, {0, 0, 0, 0}), 0);
    EXPECT_EQ(PredictMuxedBytes(MediaId::DVD, TvStandard::Ntsc, {0.1, 100, 0, 0}), 2048);
}

TEST(MuxModel, DvdCostsAShareThatGrowsAsTheBitrateFalls) {
    // The engine keeps 1/1.021 of a DVD for multiplexing and authoring: 2.06 %. Two hours at
    // 8 Mbit/s need less than that, three hours at 1.5 Mbit/s more.
    for (TvStandard tv : kTv) {
        const double high = MuxShare(MediaId::DVD, tv, At(7200, 8e6, 224e3, 1));
        const double low = MuxShare(MediaId::DVD, tv, At(10800, 1.5e6, 224e3, 1));
        EXPECT_LT(high, 1 - 1 / 1.021);
        EXPECT_GT(low, 1 - 1 / 1.021);
        // SVCD has no navigation packs: its share hardly moves.
        const double svcdHigh = MuxShare(MediaId::SVCD, tv, At(3600, 2.2e6, 224e3, 1));
        const double svcdLow = MuxShare(MediaId::SVCD, tv, At(3600, 0.8e6, 224e3, 1));
        EXPECT_LT(svcdLow - svcdHigh, (low - high) / 4);
    }
}

TEST(MuxModel, TheInverseIsTheMostVideoThatFits) {
    struct Case {
        MediaId media;
        TvStandard tv;
        double seconds;
        std::int64_t audioBytes;
        int tracks;
        std::int64_t fileBytes;
    };
    const Case cases[] = {
        {MediaId::DVD, TvStandard::Pal, 5400, 151200000, 1, 4697620480},
        {MediaId::cDVD, TvStandard::Ntsc, 3600, 172800000, 2, 734003200},
        {MediaId::SVCD, TvStandard::Pal, 2700, 64800000, 1, 835000000},
        {MediaId::DivX, TvStandard::Ntsc, 5400, 0, 0, 734003200},
    };
    for (const Case &c : cases) {
        const std::int64_t video =
            MostVideoBytes(c.media, c.tv, c.seconds, c.audioBytes, c.tracks, c.fileBytes);
        const auto fileOf = [&](std::int64_t v) {
            return PredictMuxedBytes(c.media, c.tv, {c.seconds, v, c.audioBytes, c.tracks});
        };
        EXPECT_GT(video, 0) << c.fileBytes;
        EXPECT_LE(fileOf(video), c.fileBytes);
        EXPECT_GT(fileOf(video + 1), c.fileBytes);
    }
}

TEST(MuxModel, TheInverseGivesNothingWhenNoVideoFits) {
    const std::int64_t empty =
        PredictMuxedBytes(MediaId::DVD, TvStandard::Pal, {3600, 0, 100800000, 1});
    for (std::int64_t fileBytes : {empty - 1, std::int64_t{0}, std::int64_t{-5}}) {
        EXPECT_EQ(MostVideoBytes(MediaId::DVD, TvStandard::Pal, 3600, 100800000, 1, fileBytes), 0);
    }
    // Exactly the file without video: the video may only fill its last pack.
    const std::int64_t slack =
        MostVideoBytes(MediaId::DVD, TvStandard::Pal, 3600, 100800000, 1, empty);
    EXPECT_LT(slack, 2048);
    EXPECT_EQ(PredictMuxedBytes(MediaId::DVD, TvStandard::Pal, {3600, slack, 100800000, 1}), empty);
}

TEST(MuxModel, RefusesWhatIsNoEncode) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::int64_t most = std::numeric_limits<std::int64_t>::max();
    for (const Streams &bad :
         {Streams{nan, 1, 1, 1}, Streams{inf, 1, 1, 1}, Streams{-1, 1, 1, 1}, Streams{60, -1, 1, 1},
          Streams{60, 1, -1, 1}, Streams{60, 1, 1, -1}}) {
        EXPECT_THROW(PredictMuxedBytes(MediaId::DVD, TvStandard::Pal, bad), std::invalid_argument);
    }
    EXPECT_THROW(MostVideoBytes(MediaId::DVD, TvStandard::Pal, nan, 0, 0, 1000000),
                 std::invalid_argument);
    // Sizes beyond counting are refused rather than wrapped.
    EXPECT_THROW(PredictMuxedBytes(MediaId::SVCD, TvStandard::Ntsc, {60, most, 0, 0}),
                 std::out_of_range);
    EXPECT_THROW(MostVideoBytes(MediaId::SVCD, TvStandard::Ntsc, 60, 0, 0, most),
                 std::out_of_range);
}

}  // namespace
