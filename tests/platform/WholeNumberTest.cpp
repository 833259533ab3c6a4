/*
 * Feeds a table of texts to platform::ParseWholeNumber and compares each result with a 32-bit
 * value, or with nullopt where the text must be refused. Leading spaces, a sign before decimal
 * digits and the hexadecimal prefixes are accepted. Trailing characters, tabs and signs before a
 * prefix are not.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "platform/WholeNumber.h"

namespace {

struct WholeCase {
    const char *text;
    std::optional<qint32> expected;
};

class WholeNumberTest : public ::testing::TestWithParam<WholeCase> {};

TEST_P(WholeNumberTest, ReadsLikeTheCalculation) {
    // The conversion from UTF-8 makes the three-byte case reach the parser as one character
    // outside ASCII.
    EXPECT_EQ(platform::ParseWholeNumber(QString::fromUtf8(GetParam().text)), GetParam().expected)
        << "text: \"" << GetParam().text << "\"";
}

constexpr qint32 kMax = std::numeric_limits<qint32>::max();
constexpr qint32 kMin = std::numeric_limits<qint32>::min();

// Hexadecimal digits fill 32 bits that are then read as signed, so 0XFFFFFFFF gives -1, while
// decimal 2147483648 is refused. Leading zeros do not count towards the width: $000000001 has nine
// digits and gives 1.
INSTANTIATE_TEST_SUITE_P(
    Texts, WholeNumberTest,
    ::testing::Values(
        // decimal
        WholeCase{"0", 0}, WholeCase{"  12", 12}, WholeCase{"+7", 7}, WholeCase{"-0", 0},
        WholeCase{"007", 7}, WholeCase{"2147483647", kMax}, WholeCase{"-2147483648", kMin},
        WholeCase{"2147483648", std::nullopt}, WholeCase{"-2147483649", std::nullopt},
        WholeCase{"99999999999999999999", std::nullopt},
        // hexadecimal bit patterns
        WholeCase{"$FF", 255}, WholeCase{"x10", 16}, WholeCase{"X1f", 31},
        WholeCase{"0x7FFFFFFF", kMax}, WholeCase{"0XFFFFFFFF", -1}, WholeCase{"$80000000", kMin},
        WholeCase{"$000000001", 1}, WholeCase{"  $a", 10}, WholeCase{"$100000000", std::nullopt},
        // not whole numbers
        WholeCase{"", std::nullopt}, WholeCase{" ", std::nullopt}, WholeCase{"+", std::nullopt},
        WholeCase{"-", std::nullopt}, WholeCase{"1 ", std::nullopt}, WholeCase{"1 2", std::nullopt},
        WholeCase{"1.5", std::nullopt}, WholeCase{"1,5", std::nullopt},
        WholeCase{"--1", std::nullopt}, WholeCase{"+-1", std::nullopt},
        WholeCase{"-$1", std::nullopt}, WholeCase{"$", std::nullopt}, WholeCase{"0x", std::nullopt},
        WholeCase{"\t1", std::nullopt}, WholeCase{"\xEF\xBC\x91", std::nullopt},
        WholeCase{"12a", std::nullopt}, WholeCase{"$G", std::nullopt}));

}  // namespace
