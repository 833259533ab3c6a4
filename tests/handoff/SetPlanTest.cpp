// The set planner: titles whole and in order onto discs, each disc planned by the engine and
// checked against the predicted image.

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "calc/Engine.h"
#include "calc/Media.h"
#include "calc/TextControls.h"
#include "handoff/SetPlan.h"

namespace {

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

}  // namespace
