// The set planner: titles whole and in order onto discs, each disc planned by the engine and
// checked against the predicted image.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <regex>
#include <string>
#include <vector>

#include "calc/Engine.h"
#include "calc/Media.h"
#include "calc/TextControls.h"
#include "handoff/Menu.h"
#include "handoff/SetPlan.h"
#include "handoff/Subtitles.h"
#include "text/Translate.h"

namespace {

using handoff::Seconds;
using handoff::SetInputs;
using handoff::SetPlan;
using handoff::Title;

SetInputs Inputs(calc::MediaId media) {
    SetInputs inputs;
    inputs.media = media;
    inputs.controls.LoadPreset(static_cast<int>(media));
    return inputs;
}

std::vector<Title> Titles(const std::vector<double> &minutes) {
    std::vector<Title> titles;
    for (std::size_t i = 0; i < minutes.size(); ++i) {
        titles.push_back({"title " + std::to_string(i + 1) + ".mkv",
                          static_cast<std::int64_t>(minutes[i] * 60000)});
    }
    return titles;
}

std::vector<std::vector<std::size_t>> Groups(const SetPlan &plan) {
    std::vector<std::vector<std::size_t>> groups;
    for (const handoff::DiscPlan &disc : plan.discs) {
        groups.push_back(disc.titles);
    }
    return groups;
}

struct SplitCase {
    const char *name;
    std::vector<double> minutes;
    int discs;
    std::vector<std::vector<std::size_t>> best;
};

class Splits : public testing::TestWithParam<SplitCase> {};

TEST_P(Splits, GiveTheBestLowestBitrate) {
    const SplitCase &c = GetParam();
    const SetPlan plan =
        handoff::PlanOnDiscs(Titles(c.minutes), Inputs(calc::MediaId::DVD), c.discs);
    EXPECT_EQ(Groups(plan), c.best);
    for (const handoff::DiscPlan &disc : plan.discs) {
        EXPECT_LE(disc.predictedImageBytes, disc.discBytes - disc.freeBytes);
        EXPECT_GT(disc.bitrateBps, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Splits,
    testing::Values(SplitCase{"EqualTitles", {22, 22, 22, 22}, 2, {{0, 1}, {2, 3}}},
                    SplitCase{"OneLongTitleLast", {10, 10, 10, 60}, 2, {{0, 1, 2}, {3}}},
                    SplitCase{"OneLongTitleFirst", {60, 10, 10, 10}, 2, {{0}, {1, 2, 3}}},
                    SplitCase{"LongInTheMiddle", {10, 50, 10, 10, 10}, 3, {{0}, {1}, {2, 3, 4}}},
                    SplitCase{"MoreDiscsThanTitles", {30, 40, 50}, 5, {{0}, {1}, {2}}},
                    SplitCase{"OneDisc", {20, 25, 30}, 1, {{0, 1, 2}}}),
    [](const auto &info) { return info.param.name; });

TEST(SetPlan, OneTitleOnOneDiscIsTheWindowsPlan) {
    SetInputs inputs = Inputs(calc::MediaId::DVD);
    // An hour on a DVD is capped at the maximum, so the prediction needs nothing of the bitrate.
    const SetPlan plan = handoff::PlanOnDiscs(Titles({60}), inputs, 1);
    ASSERT_EQ(plan.discs.size(), 1U);
    calc::TextControls window = inputs.controls;
    window.SetText(calc::Control::DurationEdit, "60");
    calc::Results results;
    calc::Engine engine(window, ".");
    engine.SetResults(&results);
    engine.CalculateBitrate();
    EXPECT_EQ(plan.discs[0].engine.bitrateBps, results.bitrateBps);
    EXPECT_EQ(plan.discs[0].engine.bitrateKbps, results.bitrateKbps);
    EXPECT_EQ(plan.discs[0].bitrateBps, *results.bitrateBps);  // the engine keeps enough here
    EXPECT_EQ(plan.discs[0].loweredByBps, 0);
    EXPECT_TRUE(plan.discs[0].capRoomBytes.has_value());
    // Two hours keep too little for the multiplexing at 4.8 Mbit/s: the window's plan is lowered.
    EXPECT_GT(handoff::PlanOnDiscs(Titles({120}), inputs, 1).discs[0].loweredByBps, 0);
}

TEST(SetPlan, ALongRunningTimeOnASmallDiscIsLoweredUntilItsImageFits) {
    // A data disc keeps nothing for the container, so the model's cost per second must be paid
    // out of the video: the prediction lowers the bitrate.
    SetInputs inputs = Inputs(calc::MediaId::DivX);
    inputs.controls.SetText(calc::Control::FreeSpaceEdit, "0");
    const SetPlan plan = handoff::PlanOnDiscs(Titles({150, 150}), inputs, 1);
    ASSERT_EQ(plan.discs.size(), 1U);
    const handoff::DiscPlan &disc = plan.discs[0];
    EXPECT_GT(disc.loweredByBps, 0);
    EXPECT_LE(disc.predictedImageBytes, disc.discBytes);
    EXPECT_GT(disc.predictedImageBytes, disc.discBytes - 2 * 2048);  // and fills it
}

TEST(SetPlan, ATitleTooLongForADiscIsNamedWithWhatItLacks) {
    SetInputs inputs = Inputs(calc::MediaId::SVCD);
    inputs.controls.SetText(calc::Control::NumTracksEdit, "4");
    try {
        handoff::PlanOnDiscs(Titles({30, 900, 30}), inputs, 3);
        FAIL() << "planned";
    } catch (const handoff::SetError &error) {
        const std::string sentence = error.Sentence().English();
        EXPECT_NE(sentence.find("'title 2.mkv' (15:00:00.000) does not fit on one disc"),
                  std::string::npos)
            << sentence;
        EXPECT_NE(sentence.find(" MB short)"), std::string::npos) << sentence;
    }
}

// An input the engine cannot work with gives both of its texts: the fault and what it stopped.
TEST(SetPlan, TheEnginesFailureSaysWhatCouldNotBeWorkedOut) {
    SetInputs inputs = Inputs(calc::MediaId::DVD);
    inputs.controls.SetText(calc::Control::SizeEdit, "99999999999999999999999");
    try {
        handoff::PlanOnDiscs(Titles({30}), inputs, 1);
        FAIL() << "planned";
    } catch (const handoff::SetError &error) {
        EXPECT_EQ(error.Sentence().English(),
                  "EOverflow: Unable to calculate mpeg/author overhead.");
    }
}

TEST(SetPlan, FewestDiscsReachTheBitrateAndNoTwoNeighboursCouldShare) {
    const SetInputs inputs = Inputs(calc::MediaId::DVD);
    const std::vector<Title> titles = Titles({45, 45, 45, 45, 45, 20, 20});
    const double kbps = 4000;
    const SetPlan plan = handoff::PlanFewestDiscs(titles, inputs, kbps);
    std::size_t next = 0;
    for (std::size_t d = 0; d < plan.discs.size(); ++d) {
        const handoff::DiscPlan &disc = plan.discs[d];
        EXPECT_GE(static_cast<double>(disc.bitrateKbps), kbps);
        EXPECT_EQ(disc.titles.front(), next);  // in order, none left out
        next = disc.titles.back() + 1;
        if (d + 1 < plan.discs.size()) {
            std::vector<std::size_t> more = disc.titles;
            more.push_back(next);
            EXPECT_LT(static_cast<double>(handoff::PlanDisc(titles, more, inputs).bitrateKbps),
                      kbps);
        }
    }
    EXPECT_EQ(next, titles.size());
    EXPECT_THROW(handoff::PlanFewestDiscs(Titles({45, 600}), inputs, kbps), handoff::SetError);
}

// A plan of sizes beyond counting (found by the recalculation fuzzer) predicts nothing and plans
// nothing, rather than wrapping a number.
TEST(SetPlan, SizesBeyondCountingAreRefused) {
    SetInputs inputs = Inputs(calc::MediaId::DVD);
    inputs.controls.SetText(calc::Control::SizeEdit, "4e12");
    calc::TextControls window = inputs.controls;
    window.SetText(calc::Control::DurationEdit, "90");
    calc::Results results;
    calc::Engine engine(window, ".");
    engine.SetResults(&results);
    engine.CalculateBitrate();
    ASSERT_TRUE(results.bitrateBps.has_value());
    EXPECT_NO_THROW(
        handoff::PredictPlanImage(calc::MediaId::DVD, handoff::TvStandard::Pal, results));
    inputs.controls.ignoreMax = true;
    EXPECT_THROW(handoff::PlanOnDiscs(Titles({90}), inputs, 1), handoff::SetError);
}

TEST(SetPlan, RunningTimeGoesToTheEngineToTheMillisecond) {
    for (const std::int64_t ms :
         {std::int64_t{20'000}, std::int64_t{20'480}, std::int64_t{5'400'001}, std::int64_t{1}}) {
        const std::string minutes = handoff::MinutesText(ms, ",");
        const double back = std::stod(std::string(minutes).replace(minutes.find(','), 1, "."));
        EXPECT_EQ(std::llround(back * 60000), ms) << minutes;
    }
    EXPECT_EQ(handoff::MinutesText(90 * 60000, ","), "90");
    EXPECT_EQ(handoff::ClockText(5'400'001), "1:30:00.001");
}

// The two sizes every part of the plan forms (the disc's figures, the prediction, a plain plan's
// image), at their edges: no time gives nothing, a part of a byte counts whole, tracks multiply.
struct SizeCase {
    const char *name;
    std::int64_t bitsPerSecond;
    double overshoot;
    double kbps;
    int tracks;
    std::int64_t milliseconds;
    std::int64_t video;
    std::int64_t audio;
};

class Sizes : public testing::TestWithParam<SizeCase> {};

TEST_P(Sizes, AreWholeBytesRoundedUp) {
    const SizeCase &c = GetParam();
    const Seconds time = std::chrono::milliseconds(c.milliseconds);
    EXPECT_EQ(handoff::VideoBytes(c.bitsPerSecond, time, c.overshoot), c.video);
    EXPECT_EQ(handoff::AudioBytes(c.kbps, c.tracks, time), c.audio);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Sizes,
    testing::Values(
        SizeCase{"NoTime", 9'570'000, 1.0, 224, 2, 0, 0, 0},
        SizeCase{"NoTracks", 9'570'000, 1.0, 224, 0, 60'000, 71'775'000, 0},
        // 1196.25 and 0.000125 bytes: a part of a byte is a byte on the disc.
        SizeCase{"OneMillisecond", 9'570'000, 1.0, 224, 1, 1, 1'197, 28},
        SizeCase{"OneBitInAMillisecond", 1, 1.0, 0.001, 1, 1, 1, 1},
        SizeCase{"NinetyMinutesOfEightTracks", 4'500'000, 1.0, 192, 8, 5'400'000, 3'037'500'000,
                 1'036'800'000},
        SizeCase{"AnHourOfNinetyNineTracks", 2'000'000, 1.0, 448, 99, 3'600'000, 900'000'000,
                 19'958'400'000},
        SizeCase{"AWeek", 9'800'000, 1.0, 448, 8, 604'800'000, 740'880'000'000, 270'950'400'000},
        SizeCase{"WithTheEncodersOvershoot", 8'000'000, 1.5, 224, 1, 1'000, 1'500'000, 28'000}),
    [](const auto &info) { return info.param.name; });

TEST(Sizes, BeyondCountingAreRefusedRatherThanWrapped) {
    const Seconds year = std::chrono::hours(24 * 365);
    EXPECT_THROW(handoff::VideoBytes(std::numeric_limits<std::int64_t>::max(), year),
                 std::out_of_range);
    EXPECT_THROW(handoff::AudioBytes(1e12, 99, year), std::out_of_range);
    EXPECT_NO_THROW(handoff::VideoBytes(9'800'000, year));
}

// A disc whose bitrate the fit lowered is full: the media's maximum is not what keeps it from
// filling, so the plan gives no room under the maximum (89 s on 30 MB of SVCD reach the maximum,
// and the multiplexing needs more than the room it leaves).
TEST(SetPlan, ALoweredDiscHasNoRoomUnderTheMaximum) {
    SetInputs inputs = Inputs(calc::MediaId::SVCD);
    inputs.controls.SetText(calc::Control::SizeEdit, "30");
    inputs.controls.SetText(calc::Control::FreeSpaceEdit, "0");
    const std::vector<Title> titles(5, Title{"clip.mkv", 89'000});
    const SetPlan plan = handoff::PlanOnDiscs(titles, inputs, 5);
    ASSERT_EQ(plan.discs.size(), 5U);
    for (const handoff::DiscPlan &disc : plan.discs) {
        ASSERT_EQ(disc.engine.bitrateBps, disc.engine.maxBitsPerSecond);
        EXPECT_GT(disc.loweredByBps, 0);
        EXPECT_FALSE(disc.capRoomBytes.has_value());
        EXPECT_GT(disc.predictedImageBytes, disc.discBytes - 2 * 2352);
    }
    // At the engine's own bitrate the maximum is what leaves the room; below it, it is not.
    const std::int64_t maximum = *plan.discs[0].engine.maxBitsPerSecond;
    const SetPlan atMaximum = handoff::AtBitrate(titles, plan, inputs, maximum);
    ASSERT_TRUE(atMaximum.discs[0].capRoomBytes.has_value());
    EXPECT_GT(*atMaximum.discs[0].capRoomBytes, 0);
    EXPECT_FALSE(handoff::AtBitrate(titles, plan, inputs, maximum / 2).discs[0].capRoomBytes);
}

// The planner's sentences write their numbers as the user does: "35,2 MB short" beside the
// window's "35,2 MB", and a point in the English of JSON.
TEST(SetPlan, SentencesWriteNumbersWithTheUsersDecimalSymbol) {
    const text::DecimalSymbolScope comma(",");
    SetInputs svcd = Inputs(calc::MediaId::SVCD);
    svcd.controls.SetText(calc::Control::NumTracksEdit, "4");
    try {
        handoff::PlanOnDiscs(Titles({900}), svcd, 1);
        FAIL() << "planned";
    } catch (const handoff::SetError &error) {
        const std::regex local(R"(\(15:00:00,000\) .* \(\d+,\d MB short\)$)");
        const std::regex english(R"(\(15:00:00\.000\) .* \(\d+\.\d MB short\)$)");
        EXPECT_TRUE(std::regex_search(error.Sentence().Local(), local)) << error.Sentence().Local();
        EXPECT_TRUE(std::regex_search(error.Sentence().English(), english))
            << error.Sentence().English();
    }
    try {
        handoff::PlanFewestDiscs(Titles({300}), Inputs(calc::MediaId::DVD), 9000.5);
        FAIL() << "planned";
    } catch (const handoff::SetError &error) {
        const std::regex local(R"(gets (\d+) kilobits/second, \d+,\d short of 9000,5$)");
        const std::regex english(R"(gets (\d+) kilobits/second, \d+\.\d short of 9000\.5$)");
        EXPECT_TRUE(std::regex_search(error.Sentence().Local(), local)) << error.Sentence().Local();
        EXPECT_TRUE(std::regex_search(error.Sentence().English(), english))
            << error.Sentence().English();
    }
}

}  // namespace

namespace {

// A DVD holds at most 99 titles, an SVCD's list 98: the split respects it, the fewest-discs
// plan too, and a set that cannot is refused with the discs it needs.
TEST(SetPlan, ADiscHoldsNoMoreTitlesThanItsNavigationCounts) {
    struct Case {
        calc::MediaId media;
        std::size_t most;
    };
    for (const Case &c : {Case{calc::MediaId::DVD, 99}, Case{calc::MediaId::SVCD, 98}}) {
        const SetInputs inputs = Inputs(c.media);
        const std::vector<handoff::Title> titles(c.most + 1, handoff::Title{"clip.mkv", 20000});
        try {
            handoff::PlanOnDiscs(titles, inputs, 1);
            ADD_FAILURE() << "no refusal";
        } catch (const handoff::SetError &error) {
            EXPECT_EQ(error.Sentence().English(),
                      std::to_string(c.most + 1) + " titles need at least 2 discs: a disc holds " +
                          "at most " + std::to_string(c.most) + " titles");
        }
        const handoff::SetPlan two = handoff::PlanOnDiscs(titles, inputs, 2);
        ASSERT_EQ(two.discs.size(), 2u);
        EXPECT_LE(two.discs[0].titles.size(), c.most);
        EXPECT_LE(two.discs[1].titles.size(), c.most);
        const handoff::SetPlan fewest = handoff::PlanFewestDiscs(titles, inputs, 100);
        EXPECT_EQ(fewest.discs.size(), 2u);
        EXPECT_EQ(fewest.discs[0].titles.size(), c.most);
    }
}

}  // namespace

namespace {

// What a disc really gets is what its plan counts: each title's own audio tracks (none for a
// silent one), its kept subtitle streams, and the menu of a disc of several titles.
TEST(SetPlan, CountsEachTitlesOwnTracksSubtitlesAndTheMenu) {
    SetInputs inputs = Inputs(calc::MediaId::DVD);
    inputs.controls.SetText(calc::Control::NumTracksEdit, "1");
    std::vector<Title> titles = Titles({20, 20});
    const handoff::DiscPlan plain = handoff::PlanDisc(titles, {0, 1}, inputs);

    titles[0].audio = std::vector<handoff::TitleAudio>{{"en"}, {"de"}};
    titles[1].audio = std::vector<handoff::TitleAudio>{};
    const handoff::DiscPlan own =
        handoff::PlanDiscAtBitrate(titles, {0, 1}, inputs, plain.bitrateBps);
    EXPECT_EQ(own.audioBytes, plain.audioBytes);  // two tracks of one title and none of the other

    titles[1].audio = std::vector<handoff::TitleAudio>{{"en"}};
    titles[1].subtitles = {{0, handoff::SubtitleTrack::Kind::SubRip, "en", false, false},
                           {1, handoff::SubtitleTrack::Kind::SubRip, "de", false, false}};
    const handoff::DiscPlan subtitled =
        handoff::PlanDiscAtBitrate(titles, {0, 1}, inputs, plain.bitrateBps);
    inputs.subtitles = handoff::ParseSubtitlesOption("none");
    const handoff::DiscPlan without =
        handoff::PlanDiscAtBitrate(titles, {0, 1}, inputs, plain.bitrateBps);
    // 300 cues of 40 characters a track, two tracks.
    EXPECT_NEAR(
        static_cast<double>(subtitled.predictedFileBytes[1] - without.predictedFileBytes[1]),
        2.0 * handoff::SubtitleBytes(300, 12000), 2048);

    // A Matroska file's own counts: 120 cues of 3,000 bytes in all for the English track; the
    // German one says its cues alone, at 40 characters a cue.
    titles[1].subtitles[0].cues = 120;
    titles[1].subtitles[0].bytes = 3000;
    titles[1].subtitles[1].cues = 50;
    inputs.subtitles = handoff::ParseSubtitlesOption("all");
    const handoff::DiscPlan counted =
        handoff::PlanDiscAtBitrate(titles, {0, 1}, inputs, plain.bitrateBps);
    EXPECT_NEAR(
        static_cast<double>(counted.predictedFileBytes[1] - without.predictedFileBytes[1]),
        static_cast<double>(handoff::SubtitleBytes(120, 3000) + handoff::SubtitleBytes(50, 2000)),
        2048);
    inputs.subtitles = handoff::ParseSubtitlesOption("none");

    inputs.menu = false;
    const handoff::DiscPlan noMenu =
        handoff::PlanDiscAtBitrate(titles, {0, 1}, inputs, plain.bitrateBps);
    EXPECT_EQ(without.predictedImageBytes - noMenu.predictedImageBytes, handoff::MenuBytes(1));
}

}  // namespace
