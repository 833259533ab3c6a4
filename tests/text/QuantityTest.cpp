/*
 * Checks how durations, sizes, rates and percentages are turned into text. Each table row holds a
 * message with its expected English and local forms, and one parameterised test renders both while
 * a scope sets the decimal symbol to a comma. A separate test covers how that scope restores the
 * symbol, which is state shared by the whole process.
 */
#include "text/Quantity.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "text/Translate.h"

namespace {

using std::chrono::milliseconds;

struct QuantityCase {
    text::Message message;
    std::string english;
    std::string comma;  // the same in a locale whose decimal symbol is ","
};

class QuantityText : public testing::TestWithParam<QuantityCase> {};

TEST_P(QuantityText, EnglishHasAPointAndLocalTheUsersSymbol) {
    const QuantityCase &c = GetParam();
    EXPECT_EQ(c.message.English(), c.english);
    // The message was built before this scope opened, so Local() has to pick up the symbol when it
    // is called, while English() must ignore it.
    const text::DecimalSymbolScope comma(",");
    EXPECT_EQ(c.message.English(), c.english);
    EXPECT_EQ(c.message.Local(), c.comma);
}

// Clock rounds to the nearest second: 4122499 ms stays at 42 s and 4122500 ms becomes 43 s.
// Megabytes count 1048576 bytes, so 27262976 gives 26.0. For 89 s, 1.48333 minutes is 88999.8 ms,
// which rounds back to 89000; 1.4833 would give 88998. The dots in "a.b.iso" must survive the
// comma, so replacing every point in the finished text would fail.
INSTANTIATE_TEST_SUITE_P(
    Quantities, QuantityText,
    testing::Values(QuantityCase{text::Minutes(milliseconds(2550000)), "42.5", "42,5"},
                    QuantityCase{text::Minutes(milliseconds(4122000)), "68.7", "68,7"},
                    QuantityCase{text::Minutes(milliseconds(60000)), "1", "1"},
                    // To the second, as running times read from files are given.
                    QuantityCase{text::Minutes(std::chrono::seconds(5)), "0.08", "0,08"},
                    QuantityCase{text::Minutes(std::chrono::seconds(7093)), "118.22", "118,22"},
                    // 89 s: the shortest decimal that gives the milliseconds back.
                    QuantityCase{text::Minutes(milliseconds(89000)), "1.48333", "1,48333"},
                    QuantityCase{text::Minutes(milliseconds(1)), "0.00002", "0,00002"},
                    QuantityCase{text::Clock(milliseconds(4122499)), "1:08:42", "1:08:42"},
                    QuantityCase{text::Clock(milliseconds(4122500)), "1:08:43", "1:08:43"},
                    QuantityCase{text::Clock(milliseconds(-5)), "0:00:00", "0:00:00"},
                    QuantityCase{text::Clock(milliseconds(360000000)), "100:00:00", "100:00:00"},
                    QuantityCase{text::ClockMilliseconds(milliseconds(4122120)), "1:08:42.120",
                                 "1:08:42,120"},
                    QuantityCase{text::Megabytes(4697620480), "4480.0 MB", "4480,0 MB"},
                    QuantityCase{text::Megabytes(36909875), "35.2 MB", "35,2 MB"},
                    QuantityCase{text::Megabytes(0), "0.0 MB", "0,0 MB"},
                    QuantityCase{text::Percent(0.997), "99.7 %", "99,7 %"},
                    QuantityCase{text::Percent(1.5), "150.0 %", "150,0 %"},
                    QuantityCase{text::Kbps(4500), "4500 kbit/s", "4500 kbit/s"},
                    QuantityCase{text::ImageAgainstDisc("disc-1.iso", 27262976, 27472691, true),
                                 "disc-1.iso: 26.0 MB of 26.2 MB (99.2 %), fits",
                                 "disc-1.iso: 26,0 MB of 26,2 MB (99,2 %), fits"},
                    QuantityCase{text::ImageAgainstDisc("a.b.iso", 2, 1, false),
                                 "a.b.iso: 0.0 MB of 0.0 MB (200.0 %), does not fit",
                                 "a.b.iso: 0,0 MB of 0,0 MB (200,0 %), does not fit"}));

TEST(DecimalSymbolScope, PutsBackTheSymbolItFound) {
    // Starts from a comma, because a scope that merely reset the symbol to a point would otherwise
    // pass.
    text::SetDecimalSymbol(",");
    {
        const text::DecimalSymbolScope point(".");
        // 1.25 lies exactly between 1.2 and 1.3; the even digit is expected.
        EXPECT_EQ(text::Decimal(1.25, 1).Local(), "1.2");
    }
    EXPECT_EQ(text::Decimal(1.25, 1).Local(), "1,2");
    // The symbol outlives this test, so later ones get the point.
    text::SetDecimalSymbol(".");
}

}  // namespace
