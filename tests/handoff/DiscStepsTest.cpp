// The steps of a planned set: a pass carries its bitrate as a number, and its arguments follow
// from it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "handoff/DiscSteps.h"

namespace {

using handoff::Step;
using handoff::StepKind;

// One DVD of two titles at 4 Mbit/s, under a maximum of 9.8 Mbit/s.
handoff::DiscJob Job() {
    handoff::DiscJob job;
    job.titles = {{"one.mkv", 60000}, {"two.mkv", 90000}};
    job.inputs = {"/films/one.mkv", "/films/two.mkv"};
    handoff::DiscPlan disc;
    disc.titles = {0, 1};
    disc.bitrateBps = 4000000;
    disc.engine.maxBitsPerSecond = 9800000;
    job.plan.discs = {disc};
    return job;
}

std::string After(const Step &step, const std::string &option) {
    const auto found = std::find(step.arguments.begin(), step.arguments.end(), option);
    return found == step.arguments.end() || found + 1 == step.arguments.end() ? "" : *(found + 1);
}

TEST(DiscStepsTest, PassesCarryTheirBitrateAndItsArgument) {
    const handoff::DiscJob job = Job();
    for (const Step &step : handoff::MakeSteps(job)) {
        SCOPED_TRACE(step.Key());
        if (step.title > 0) {
            EXPECT_EQ(step.bitrateBps, 4000000);
            EXPECT_EQ(After(step, "-b:v"), "4000000");
        } else {
            EXPECT_EQ(step.bitrateBps, 0);
        }
    }
}

TEST(DiscStepsTest, PassAtAnotherBitrateChangesOnlyTheBitrate) {
    const handoff::DiscJob job = Job();
    const std::vector<Step> steps = handoff::MakeSteps(job);
    for (const Step &planned : steps) {
        if (planned.title == 0) {
            EXPECT_THROW(handoff::PassAtBitrate(job, planned, 1000), std::invalid_argument);
            continue;
        }
        SCOPED_TRACE(planned.Key());
        const Step mended = handoff::PassAtBitrate(job, planned, 3512345);
        EXPECT_EQ(mended.bitrateBps, 3512345);
        EXPECT_EQ(After(mended, "-b:v"), "3512345");
        EXPECT_EQ(mended.Key(), planned.Key());
        EXPECT_EQ(mended.outputs, planned.outputs);
        Step back = mended;
        back.arguments[static_cast<std::size_t>(
            std::find(back.arguments.begin(), back.arguments.end(), "-b:v") -
            back.arguments.begin() + 1)] = "4000000";
        EXPECT_EQ(back.arguments, planned.arguments);
        EXPECT_EQ(handoff::PassAtBitrate(job, planned, planned.bitrateBps).arguments,
                  planned.arguments);
    }
}

}  // namespace
