// Reading ffmpeg's -progress output as it arrives, and the fraction and time left made of it.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "handoff/run/Progress.h"

namespace {

using handoff::EstimateProgress;
using handoff::ParseClockTime;
using handoff::ProgressParser;

// A block as ffmpeg writes it before the first frame is out.
constexpr const char *kStartingBlock =
    "frame=0\nfps=0.00\nstream_0_0_q=0.0\nbitrate=N/A\ntotal_size=N/A\nout_time_us=N/A\n"
    "out_time_ms=N/A\nout_time=N/A\ndup_frames=0\ndrop_frames=0\nspeed=N/A\n"
    "progress=continue\n";

// Each case gives a fresh parser its whole input in one Feed, then checks three separate things:
// whether a block was closed, the time known so far and whether the output has ended.
TEST(ProgressParserTest, ReadsRecordedBlocks) {
    struct Case {
        const char *name;
        std::string input;
        // Empty when no usable time has been read.
        std::optional<double> seconds;
        // What Feed returns: true once a progress= line has been read whole.
        bool closedBlock;
        bool ended;
    };
    // The clock form 01:02:03.5 is 3600 + 120 + 3.5 = 3723.5 seconds. A time counts as soon as its
    // own line is complete, so the unclosed block already gives 4.0 although Feed returns false.
    // Malformed and overlong values are passed over, and the overlong line leaves the 1.0 read
    // before it.
    const std::vector<Case> cases{
        {"nothing known yet", kStartingBlock, std::nullopt, true, false},
        {"all three times",
         "frame=60\nout_time_us=2500000\nout_time_ms=2500000\nout_time=00:00:02.500000\n"
         "progress=continue\n",
         2.5, true, false},
        {"out_time_ms is microseconds too", "out_time_ms=1234567\nprogress=continue\n", 1.234567,
         true, false},
        {"clock form only", "out_time=01:02:03.500000\nprogress=continue\n", 3723.5, true, false},
        {"negative before the first frame",
         "out_time_us=-9223372036854775807\nout_time=-577014:32:22.775808\nprogress=continue\n",
         std::nullopt, true, false},
        {"the last block", "out_time_us=7000000\nprogress=end\n", 7.0, true, true},
        {"carriage returns", "out_time_us=3000000\r\nprogress=end\r\n", 3.0, true, true},
        {"a block not closed yet", "out_time_us=4000000\nprogress=cont", 4.0, false, false},
        {"not progress at all", "Press [q] to stop\n=\nout_time_us=12abc\n", std::nullopt, false,
         false},
        {"an overlong line is skipped whole",
         "out_time_us=1000000\nout_time_us=" + std::string(10000, '9') + "\nprogress=end\n", 1.0,
         true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProgressParser parser;
        EXPECT_EQ(parser.Feed(c.input), c.closedBlock);
        // An assertion, not an expectation, because the value is dereferenced next.
        ASSERT_EQ(parser.SecondsDone().has_value(), c.seconds.has_value());
        if (c.seconds) {
            EXPECT_DOUBLE_EQ(*parser.SecondsDone(), *c.seconds);
        }
        EXPECT_EQ(parser.Ended(), c.ended);
    }
}

TEST(ProgressParserTest, LinesSplitAcrossReadsReadAsWhole) {
    const std::string stream =
        std::string(kStartingBlock) +
        "out_time_us=1500000\nout_time_ms=1500000\nout_time=00:00:01.500000\n"
        "progress=continue\n"
        "out_time_us=N/A\nout_time=N/A\nprogress=continue\n"
        "out_time_us=4250000\nout_time=00:00:04.250000\nprogress=end\n";
    // From one byte at a time to the whole stream in a single read.
    for (const std::size_t chunk : {1U, 2U, 7U, 64U, 100000U}) {
        SCOPED_TRACE(chunk);
        ProgressParser parser;
        std::vector<double> seen;
        for (std::size_t at = 0; at < stream.size(); at += chunk) {
            // Byte by byte, this collects 1.5, 1.5 and 4.25: the starting block has no time and
            // the N/A block repeats the last one. In one piece, only the final 4.25 is seen.
            if (parser.Feed(stream.substr(at, chunk)) && parser.SecondsDone()) {
                seen.push_back(*parser.SecondsDone());
            }
        }
        EXPECT_TRUE(parser.Ended());
        ASSERT_TRUE(parser.SecondsDone());
        EXPECT_DOUBLE_EQ(*parser.SecondsDone(), 4.25);
        // N/A keeps the time known before; feeding a byte at a time never sees half a number.
        EXPECT_EQ(seen.back(), 4.25);
        for (const double seconds : seen) {
            EXPECT_TRUE(seconds == 1.5 || seconds == 4.25) << seconds;
        }
    }
}

// Hours may have more than two digits, so 100:00:00 is 360000 seconds, but minutes and seconds
// must stay below 60. All three fields are needed, a minus sign is refused even before zero, and
// so are "nan" and "inf", which common number parsers accept.
TEST(ProgressParserTest, ClockTimes) {
    const std::vector<std::pair<const char *, std::optional<double>>> cases{
        {"00:00:01.234567", 1.234567},
        {"100:00:00.000000", 360000.0},
        {"00:01:00", 60.0},
        {"N/A", std::nullopt},
        {"-00:00:00.000000", std::nullopt},
        {"00:61:00", std::nullopt},
        {"00:00:60.5", std::nullopt},
        {"1:2", std::nullopt},
        {"00:00:nan", std::nullopt},
        {"00:00:inf", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &[text, seconds] : cases) {
        SCOPED_TRACE(text);
        const auto parsed = ParseClockTime(text);
        ASSERT_EQ(parsed.has_value(), seconds.has_value());
        if (seconds) {
            EXPECT_DOUBLE_EQ(*parsed, *seconds);
        }
    }
}

// The fraction is done / total, held at 1. The time left assumes the pace so far: 25 of 100 in 30
// seconds leaves 30 * 75 / 25 = 90.
TEST(EstimateProgressTest, FractionAndTimeLeft) {
    struct Case {
        std::optional<double> done;
        double total;
        double elapsed;
        std::optional<double> fraction;
        std::optional<double> left;
    };
    // The columns are done, total, elapsed, fraction and time left. A pace needs both some
    // progress and some elapsed time, while the fraction needs only a known total.
    const std::vector<Case> cases{
        {50, 100, 10, 0.5, 10},
        {25, 100, 30, 0.25, 90},
        {std::nullopt, 100, 5, std::nullopt, std::nullopt},  // nothing known yet
        {0, 100, 3, 0.0, std::nullopt},                      // no pace to go by
        {10, 100, 0, 0.1, std::nullopt},
        {150, 100, 10, 1.0, 0},                  // the output runs a little longer than planned
        {10, 0, 5, std::nullopt, std::nullopt},  // the length is unknown
    };
    for (const Case &c : cases) {
        const auto estimate = EstimateProgress(c.done, c.total, c.elapsed);
        // Comparing the optionals also checks that both are empty or both are set.
        EXPECT_EQ(estimate.fraction, c.fraction);
        ASSERT_EQ(estimate.secondsLeft.has_value(), c.left.has_value());
        if (c.left) {
            EXPECT_DOUBLE_EQ(*estimate.secondsLeft, *c.left);
        }
    }
}

}  // namespace
