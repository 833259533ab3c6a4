/*
 * Checks two ways of reading a 32-bit whole number from text against one table of cases. Each case
 * becomes its own parameterized test: the function returning an optional must give the expected
 * value or nothing, and the throwing one must give that same value or raise EConvertError. A text
 * added to the table is thus checked through both functions.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "calc/Conversions.h"

namespace {

struct WholeCase {
    const char *text;
    // Empty marks a text that must be refused: no value from the one function, EConvertError from
    // the other.
    std::optional<std::int32_t> expected;
};

class TryWholeFromTextTest : public ::testing::TestWithParam<WholeCase> {};

// The spin boxes read their texts with this; it must agree with WholeFromText everywhere.
TEST_P(TryWholeFromTextTest, ReadsLikeWholeFromTextWithoutThrowing) {
    const std::optional<std::int32_t> read = calc::TryWholeFromText(GetParam().text);
    EXPECT_EQ(read, GetParam().expected) << "text: \"" << GetParam().text << "\"";
    if (GetParam().expected) {
        EXPECT_EQ(calc::WholeFromText(GetParam().text), *GetParam().expected);
    } else {
        EXPECT_THROW(calc::WholeFromText(GetParam().text), calc::EConvertError);
    }
}

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// Hexadecimal digits fill the 32 bits directly, so 0XFFFFFFFF is -1 and $80000000 is kMin, while
// decimal 2147483648 overflows and is refused. Leading blanks are accepted; a leading tab or a
// trailing blank is not.
INSTANTIATE_TEST_SUITE_P(
    Texts, TryWholeFromTextTest,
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
