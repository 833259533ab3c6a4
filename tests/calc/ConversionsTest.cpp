/*
 * Pins down how typed text becomes numbers and how numbers become text, including the exact error
 * messages. Two parameterised tables hold the accepted and rejected spellings for whole and
 * decimal numbers, where an empty optional stands for a rejection. Separate tests cover the 64-bit
 * limits, the range between double and extended precision, truncation, and the arithmetic type
 * that throws where plain floating point would give infinity or NaN. The tests share no state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

#include "calc/Conversions.h"

using namespace calc;

namespace {

struct WholeCase {
    std::string text;
    std::optional<std::int32_t> value;  // nullopt: rejected
};

// GoogleTest finds this through argument-dependent lookup and prints the quoted text in its
// output, so blanks in an input stay visible.
void PrintTo(const WholeCase &c, std::ostream *os) {
    *os << "'" << c.text << "'";
}

class WholeFromTextTest : public ::testing::TestWithParam<WholeCase> {};

// A rejected text must come back untrimmed in the message: "42 " is quoted with its trailing
// blank. ADD_FAILURE records a failure without throwing, so the handler below does not hide it.
TEST_P(WholeFromTextTest, AcceptsOrRejectsWithTheWholeText) {
    const WholeCase &c = GetParam();
    if (c.value) {
        EXPECT_EQ(WholeFromText(c.text), *c.value) << "'" << c.text << "'";
        return;
    }
    try {
        WholeFromText(c.text);
        ADD_FAILURE() << "'" << c.text << "' was accepted";
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message, "'" + c.text + "' is not a valid integer value");
    }
}

// Leading blanks are accepted, but tabs and trailing blanks are not. Hexadecimal may start with $,
// x or 0x and fills the 32 bits as a pattern, so $FFFFFFFF is -1, while decimal 2147483648 is out
// of range. A sign cannot be combined with a hexadecimal prefix, and leading zeros do not count
// towards the width, as $000000000001 shows.
INSTANTIATE_TEST_SUITE_P(
    Grammar, WholeFromTextTest,
    ::testing::Values(WholeCase{"0", 0}, WholeCase{"42", 42}, WholeCase{"   42", 42},
                      WholeCase{"+7", 7}, WholeCase{"-7", -7}, WholeCase{"007", 7},
                      WholeCase{"2147483647", 2147483647},
                      WholeCase{"-2147483648", std::numeric_limits<std::int32_t>::min()},
                      WholeCase{"$10", 16}, WholeCase{"x1f", 31}, WholeCase{"X1F", 31},
                      WholeCase{"0x10", 16}, WholeCase{"0XfF", 255}, WholeCase{"  $FFFFFFFF", -1},
                      WholeCase{"$80000000", std::numeric_limits<std::int32_t>::min()},
                      WholeCase{"$000000000001", 1},
                      // Rejections.
                      WholeCase{"", std::nullopt}, WholeCase{"   ", std::nullopt},
                      WholeCase{"-", std::nullopt}, WholeCase{"+", std::nullopt},
                      WholeCase{"42 ", std::nullopt}, WholeCase{"4 2", std::nullopt},
                      WholeCase{"\t42", std::nullopt}, WholeCase{"4.0", std::nullopt},
                      WholeCase{"--4", std::nullopt}, WholeCase{"+-4", std::nullopt},
                      WholeCase{"2147483648", std::nullopt}, WholeCase{"-2147483649", std::nullopt},
                      WholeCase{"$100000000", std::nullopt}, WholeCase{"-$1", std::nullopt},
                      WholeCase{"+0x1", std::nullopt}, WholeCase{"$", std::nullopt},
                      WholeCase{"0x", std::nullopt}, WholeCase{"$G", std::nullopt},
                      WholeCase{"1e3", std::nullopt}, WholeCase{"abc", std::nullopt},
                      WholeCase{"99999999999999999999", std::nullopt}));

TEST(Whole64FromText, ReadsBackNumbersBeyond32Bits) {
    EXPECT_EQ(Whole64FromText("97167846058"), 97167846058);
    EXPECT_EQ(Whole64FromText("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
    // This is 2^63, one more than the largest signed 64-bit value, though its negative is accepted
    // above.
    EXPECT_THROW(Whole64FromText("9223372036854775808"), EConvertError);
    EXPECT_EQ(Whole64FromText("$FFFFFFFFFFFFFFFF"), -1);
}

// Checking only the wrapped result would miss these: 18446744073709551617 is 2^64 + 1 and would
// come out as a plausible 1. The overflow has to be noticed while the digits are gathered.
TEST(Whole64FromText, RefusesMagnitudesThatWouldWrapPast64Bits) {
    for (const char *text :
         {"18446744073709551617", "21474853202147485320", "-21474853202147485320"}) {
        EXPECT_THROW(Whole64FromText(text), EConvertError) << text;
    }
}

struct DecimalCase {
    std::string text;
    std::string separator;
    std::optional<double> value;  // nullopt: conversion error
};

void PrintTo(const DecimalCase &c, std::ostream *os) {
    *os << "'" << c.text << "' with '" << c.separator << "'";
}

class DecimalFromTextTest : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalFromTextTest, AcceptsOrRejectsWithTheWholeText) {
    const DecimalCase &c = GetParam();
    if (c.value) {
        const double v = DecimalFromText(c.text, c.separator);
        EXPECT_EQ(v, *c.value) << "'" << c.text << "'";
        // -0.0 compares equal to 0.0, so the sign needs its own check; the text "-." must give
        // negative zero.
        EXPECT_EQ(std::signbit(v), std::signbit(*c.value)) << "'" << c.text << "'";
        return;
    }
    try {
        DecimalFromText(c.text, c.separator);
        ADD_FAILURE() << "'" << c.text << "' was accepted";
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message, "'" + c.text + "' is not a valid floating point value");
    }
}

// Unlike whole numbers, decimals may have trailing blanks. A lone separator counts as zero and an
// exponent without digits as no exponent, so "7e-" is 7, but "e5" has no mantissa and fails. The
// exponent has limits of its own: 1e-400 quietly becomes 0, whereas 1e-5000 is a conversion error,
// and 0e99999 is refused although its value would be zero.
INSTANTIATE_TEST_SUITE_P(
    Grammar, DecimalFromTextTest,
    ::testing::Values(
        DecimalCase{"90", ".", 90.0}, DecimalCase{"4.375", ".", 4.375},
        DecimalCase{"  -1.5  ", ".", -1.5}, DecimalCase{"+.5", ".", 0.5},
        DecimalCase{"5.", ".", 5.0}, DecimalCase{".", ".", 0.0}, DecimalCase{"-.", ".", -0.0},
        DecimalCase{"95.1", ".", 95.1}, DecimalCase{"1e3", ".", 1000.0},
        DecimalCase{"1E+3", ".", 1000.0}, DecimalCase{"25e-1", ".", 2.5},
        DecimalCase{"7e", ".", 7.0}, DecimalCase{"7e-", ".", 7.0},
        DecimalCase{"1e0300", ".", 1e300}, DecimalCase{"1e-400", ".", 0.0},
        DecimalCase{"0e999", ".", 0.0}, DecimalCase{"000123.4500", ".", 123.45},
        DecimalCase{"4,375", ",", 4.375},
        // Rejections.
        DecimalCase{"", ".", std::nullopt}, DecimalCase{"  ", ".", std::nullopt},
        DecimalCase{"-", ".", std::nullopt}, DecimalCase{"e5", ".", std::nullopt},
        DecimalCase{"abc", ".", std::nullopt}, DecimalCase{"1.2.3", ".", std::nullopt},
        DecimalCase{"1 000", ".", std::nullopt}, DecimalCase{"\t1", ".", std::nullopt},
        DecimalCase{"1,5", ".", std::nullopt}, DecimalCase{"4.375", ",", std::nullopt},
        DecimalCase{"0x10", ".", std::nullopt}, DecimalCase{"$10", ".", std::nullopt},
        DecimalCase{"inf", ".", std::nullopt}, DecimalCase{"NaN", ".", std::nullopt},
        DecimalCase{"--1", ".", std::nullopt}, DecimalCase{"1e5000", ".", std::nullopt},
        DecimalCase{"1e-5000", ".", std::nullopt}, DecimalCase{"1e4999", ".", std::nullopt},
        DecimalCase{"1e5x", ".", std::nullopt}, DecimalCase{"0e99999", ".", std::nullopt}));

// 1e309 is above the double maximum of about 1.8e308 but well within the extended range, so the
// text is valid and the narrowing to double is what fails. An exception of another type would
// escape the handler and fail the test.
TEST(DecimalFromText, ValueBeyondDoubleButWithinExtendedIsOverflow) {
    for (const char *text : {"1e309", "-1e400", "1e4900"}) {
        try {
            DecimalFromText(text, ".");
            ADD_FAILURE() << text << " was accepted";
        } catch (const EOverflow &e) {
            EXPECT_EQ(e.Message, "EOverflow");
        }
    }
    EXPECT_EQ(DecimalFromText("1.7976931348623157e308", "."), std::numeric_limits<double>::max());
}

// The digit count alone must not cause a failure. 400 nines are about 1e400 and overflow, but 400
// ones scaled by e-399 come to about 1.11, so the exponent has to be taken into account before
// judging the range. The middle value, 1e-401, is below the smallest double and becomes 0.
TEST(DecimalFromText, HundredsOfDigitsStayFinite) {
    const std::string manyDigits(400, '9');
    EXPECT_THROW(DecimalFromText(manyDigits, "."), EOverflow);
    EXPECT_EQ(DecimalFromText("0." + std::string(400, '0') + "1", "."), 0.0);
    EXPECT_DOUBLE_EQ(DecimalFromText(std::string(400, '1') + "e-399", "."), 1.1111111111111112);
}

TEST(DecimalFromText, MultiByteSeparator) {
    // Some locales use a separator that is more than one byte in UTF-8.
    EXPECT_EQ(DecimalFromText("2\xd9\xab"
                              "5",
                              "\xd9\xab"),
              2.5);
}

// The limits are not symmetric: -2^63 fits in 64 bits and is returned, while +2^63 does not and
// must throw.
TEST(TruncateToWhole, DropsTheFractionTowardZero) {
    EXPECT_EQ(TruncateToWhole(2.9), 2);
    EXPECT_EQ(TruncateToWhole(-2.9), -2);
    EXPECT_EQ(TruncateToWhole(-0.9), 0);
    EXPECT_EQ(TruncateToWhole(3000000000.5), 3000000000);
    EXPECT_EQ(TruncateToWhole(-9223372036854775808.0L), std::numeric_limits<std::int64_t>::min());
    EXPECT_THROW(TruncateToWhole(9223372036854775808.0L), EOverflow);
    EXPECT_THROW(TruncateToWhole(1e300), EOverflow);
}

TEST(WholeToText, PlainDigits) {
    EXPECT_EQ(WholeToText(0), "0");
    EXPECT_EQ(WholeToText(-284), "-284");
    EXPECT_EQ(WholeToText(97167846058), "97167846058");
}

// A nonzero number over zero and zero over zero raise different exceptions, and the engine's
// reports show which. The L suffix matters, because 1e4000 does not fit in a double literal; its
// square, 1e8000, exceeds the extended range too.
TEST(Ext, FailuresInsteadOfInfinitiesAndNaNs) {
    EXPECT_THROW(Ext(1.0) / 0, EZeroDivide);
    EXPECT_THROW(Ext(-1.0) / 0, EZeroDivide);
    EXPECT_THROW(Ext(0.0) / 0, EInvalidOp);
    EXPECT_THROW(Ext(1e4000L) * 1e4000L, EOverflow);
    EXPECT_EQ((Ext(1e-4000L) * 1e-4000L).Value(), 0.0L);  // underflow passes silently
}

}  // namespace
