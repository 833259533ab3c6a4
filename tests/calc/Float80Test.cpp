// The portable extended format against the processor's own: on x86-64 long double is the x87
// format, so every operation can be checked bit for bit on millions of operands. Elsewhere the
// same seeded operands must give the same digest as on x86-64, where the bits were proven.
//
// DISCPLAN_FLOAT80_PAIRS chooses how many operand pairs each operation gets; FLOAT80_SEED another
// seed. A longer run:
//   DISCPLAN_FLOAT80_PAIRS=50000000 FLOAT80_SEED=7 ctest --test-dir build/default -R Float80

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "calc/Conversions.h"
#include "calc/Engine.h"
#include "calc/Extended.h"
#include "calc/Float80.h"
#include "calc/TextControls.h"

using namespace calc;

namespace {

#ifndef DISCPLAN_FLOAT80_PAIRS
#define DISCPLAN_FLOAT80_PAIRS 2000000
#endif

constexpr std::uint64_t kDefaultSeed = 80;

std::string Hex(Float80 v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04x:%016llx", v.SignExponent(),
                  static_cast<unsigned long long>(v.Significand()));
    return buffer;
}

enum class Op { Add, Sub, Mul, Div };
constexpr Op kOps[] = {Op::Add, Op::Sub, Op::Mul, Op::Div};
constexpr const char *kOpNames[] = {"+", "-", "*", "/"};

Float80 Apply(Op op, Float80 a, Float80 b) {
    switch (op) {
        case Op::Add:
            return a + b;
        case Op::Sub:
            return a - b;
        case Op::Mul:
            return a * b;
        case Op::Div:
            return a / b;
    }
    return {};
}

// Operands from raw generator words only, so every processor draws the same ones. Each pair
// mixes a style of significand with a class of exponents chosen for the operation: the whole
// range, near neighbours (cancellation), results at the edge of the subnormals and of the
// overflow, powers of ten, and the special values.
class Operands {
  public:
    explicit Operands(std::uint64_t seed) : rng_(seed) {}

    void Next(Op op, Float80 &a, Float80 &b) {
        const std::uint64_t kind = Below(12);
        if (kind == 0) {  // anything at all, special values included
            a = Special();
            b = Below(2) == 0 ? Special() : Finite(Below(0x7FFF));
            if (Below(2) == 0) {
                std::swap(a, b);
            }
            return;
        }
        if (kind == 1) {  // powers of ten against anything finite
            a = PowerOfTen();
            b = Below(2) == 0 ? PowerOfTen() : Finite(Below(0x7FFF));
            if (Below(2) == 0) {
                std::swap(a, b);
            }
            return;
        }
        if (kind == 2) {  // whole numbers the decimal reading accumulates
            a = Float80::FromWhole(static_cast<std::int64_t>(Word() >> Below(64)));
            b = Below(2) == 0 ? Float80::FromWhole(10) : Float80::FromWhole(Signed(Below(10)));
            return;
        }
        int ea = static_cast<int>(Below(0x7FFF));
        int eb = ea;
        switch (kind) {
            case 3:  // the whole range
                eb = static_cast<int>(Below(0x7FFF));
                break;
            case 4:
            case 5:  // close together: alignment, cancellation, ties
                eb = ea + static_cast<int>(Below(141)) - 70;
                break;
            case 6: {  // the same exponent and nearly the same significand: cancellation
                a = Finite(ea);
                std::uint64_t significand = a.Significand() ^ (Word() >> (Below(63) + 1));
                significand = ea == 0 ? significand & ~Float80::kIntegerBit
                                      : significand | Float80::kIntegerBit;
                b = Float80::FromBits(a.SignExponent(), significand);
                if (Below(2) == 0) {
                    b = -b;
                }
                return;
            }
            case 7:
            case 8:  // results near the bottom of the range, subnormals included
                Aim(op, static_cast<int>(Below(140)) - 70, ea, eb);
                break;
            case 9:
            case 10:  // results near the top of the range, and beyond it
                Aim(op, 0x7FFE - static_cast<int>(Below(6)) + 2, ea, eb);
                break;
            default:  // small exponents around 1
                ea = Float80::kBias + static_cast<int>(Below(129)) - 64;
                eb = Float80::kBias + static_cast<int>(Below(129)) - 64;
                break;
        }
        a = Finite(ea);
        b = Finite(eb < 0 || eb > 0x7FFE ? static_cast<int>(Below(0x7FFF)) : eb);
    }

    // A value of the double range and a little beyond, for the conversions.
    Float80 NearDouble() {
        const int e = Float80::kBias + static_cast<int>(Below(2 * 1100)) - 1100;
        return Finite(e);
    }
    Float80 NearFloat() {
        const int e = Float80::kBias + static_cast<int>(Below(2 * 160)) - 160;
        return Finite(e);
    }

    std::uint64_t Word() { return rng_(); }
    std::uint64_t Below(std::uint64_t n) { return rng_() % n; }
    std::int64_t Signed(std::uint64_t magnitude) {
        return Below(2) == 0 ? static_cast<std::int64_t>(magnitude)
                             : -static_cast<std::int64_t>(magnitude);
    }

  private:
    static int Clamp(int biased) { return biased < 0 ? 0 : biased > 0x7FFE ? 0x7FFE : biased; }

    // Exponents for a and b that put the result near `target`, a biased exponent that may lie
    // below 1.
    void Aim(Op op, int target, int &ea, int &eb) {
        if (op == Op::Add || op == Op::Sub) {
            ea = Clamp(target);
            eb = Clamp(target + static_cast<int>(Below(9)) - 4);
            return;
        }
        for (int tries = 0; tries < 16; ++tries) {
            ea = static_cast<int>(Below(0x7FFF));
            eb = op == Op::Mul ? target - ea + Float80::kBias : ea - target + Float80::kBias;
            if (eb >= 0 && eb <= 0x7FFE) {
                return;
            }
        }
    }

    std::uint64_t Significand() {
        switch (Below(8)) {
            case 0:  // a few leading bits: products and quotients with exact halves
            case 1: {
                const std::uint64_t bits = Below(12) + 1;
                return Float80::kIntegerBit | ((Word() >> bits) & ~(~std::uint64_t{0} >> bits));
            }
            case 2:  // a power of two
                return Float80::kIntegerBit;
            case 3:  // all ones, or nearly
                return ~std::uint64_t{0} - Below(4);
            case 4:  // just above a power of two
                return Float80::kIntegerBit + Below(4);
            case 5: {  // a tie at double or float precision
                const int drop = Below(2) == 0 ? 11 : 40;
                const std::uint64_t high = (Word() | Float80::kIntegerBit) >> drop << drop;
                return high | (std::uint64_t{1} << (drop - 1));
            }
            default:
                return Word() | Float80::kIntegerBit;
        }
    }

    // A finite value with this biased exponent; at 0 a subnormal (or zero).
    Float80 Finite(int biased) {
        const std::uint16_t sign = Below(2) == 0 ? 0 : 0x8000;
        std::uint64_t significand = Significand();
        if (biased == 0) {
            significand = (significand & ~Float80::kIntegerBit) >> Below(64);
        }
        return Float80::FromBits(static_cast<std::uint16_t>(sign | biased), significand);
    }

    Float80 PowerOfTen() {
        if (powers_.empty()) {
            powers_.push_back(Float80::FromWhole(1));
            while (powers_.back().IsFinite()) {
                powers_.push_back(powers_.back() * Float80::FromWhole(10));
            }
        }
        const Float80 p = powers_[Below(powers_.size())];
        return Below(2) == 0 ? p : Float80::FromWhole(1) / p;
    }

    Float80 Special() {
        const std::uint16_t sign = Below(2) == 0 ? 0 : 0x8000;
        switch (Below(7)) {
            case 0:
                return Float80::FromBits(sign, 0);
            case 1:  // an infinity
                return Float80::FromBits(sign | 0x7FFF, Float80::kIntegerBit);
            case 2:  // a quiet NaN with a payload
                return Float80::FromBits(sign | 0x7FFF, Float80::kIntegerBit |
                                                            (Float80::kIntegerBit >> 1) |
                                                            (Word() >> 2));
            case 3:  // a signalling NaN
                return Float80::FromBits(sign | 0x7FFF, Float80::kIntegerBit | (Word() >> 2) | 1);
            case 4:  // the smallest subnormal
                return Float80::FromBits(sign, 1);
            case 5:  // the largest finite value
                return Float80::FromBits(sign | 0x7FFE, ~std::uint64_t{0});
            default:  // the smallest normal value
                return Float80::FromBits(sign | 1, Float80::kIntegerBit);
        }
    }

    std::mt19937_64 rng_;
    std::vector<Float80> powers_;  // 10^n by repeated multiplication, up to the infinity
};

// FNV-1a over the results' bits.
class Digest {
  public:
    void Add(std::uint64_t word) {
        for (int i = 0; i < 8; ++i) {
            value_ = (value_ ^ ((word >> (8 * i)) & 0xFF)) * 0x100000001b3ull;
        }
    }
    void Add(Float80 v) {
        Add(v.SignExponent());
        Add(v.Significand());
    }
    std::uint64_t Value() const { return value_; }

  private:
    std::uint64_t value_ = 0xcbf29ce484222325ull;
};

// The portable results of fixed streams of operands: the first pairs of the default seed, which
// the tests below check against the x87 bit for bit on x86-64. The digests were taken there.
TEST(Float80, SameDigestOnEveryProcessor) {
    constexpr int kPairs = 200000;
    Digest arithmetic;
    for (Op op : kOps) {
        Operands operands(kDefaultSeed + static_cast<std::uint64_t>(op));
        for (int i = 0; i < kPairs; ++i) {
            Float80 a, b;
            operands.Next(op, a, b);
            arithmetic.Add(Apply(op, a, b));
        }
    }
    // Drawn in the order of ConversionsAndComparisonsAreTheX87s.
    Digest conversions;
    Operands operands(kDefaultSeed + 100);
    for (int i = 0; i < kPairs; ++i) {
        conversions.Add(std::bit_cast<std::uint64_t>(operands.NearDouble().ToDouble()));
        conversions.Add(std::bit_cast<std::uint32_t>(operands.NearFloat().ToFloat()));
        const auto word = operands.Word();
        conversions.Add(Float80::FromDouble(std::bit_cast<double>(word)));
        conversions.Add(
            Float80::FromFloat(std::bit_cast<float>(static_cast<std::uint32_t>(word >> 32))));
        conversions.Add(Float80::FromWhole(static_cast<std::int64_t>(word >> operands.Below(64))));
        Float80 a, b;
        operands.Next(Op::Sub, a, b);
        std::int64_t truncated = 0;
        conversions.Add(a.TruncateToWhole(truncated) ? static_cast<std::uint64_t>(truncated) : 1);
        conversions.Add((a < b) * 1 + (a == b) * 2 + (a <= b) * 4 + (a > b) * 8 + (a >= b) * 16);
    }
    EXPECT_EQ(arithmetic.Value(), 0x37966ff9a2b99bafull) << std::hex << arithmetic.Value();
    EXPECT_EQ(conversions.Value(), 0xe25a80ed7f15d6ceull) << std::hex << conversions.Value();
}

TEST(Float80, KeptFractionsAreTheExtendedQuotients) {
    constexpr Float80 dvd = Float80::FromWhole(1) / Float80::FromDouble(1.021);
    constexpr Float80 svcd = Float80::FromWhole(1) / Float80::FromDouble(1.02);
    EXPECT_EQ(Hex(dvd), "3ffe:fabc0d09c7558683");
    EXPECT_EQ(Hex(svcd), "3ffe:fafafafafafaf9c0");
}

TEST(Float80, StoreKeepsTheRulesOfTheDoubleRange) {
    EXPECT_EQ(Ext(Float80::FromBits(0x43FE, ~std::uint64_t{0} << 11)).Store(), DBL_MAX);
    // Just below DBL_MAX + half an ulp rounds down; the half itself rounds to the even infinity.
    EXPECT_EQ(Ext(Float80::FromBits(0x43FE, ~std::uint64_t{0} << 11 | 0x3FF)).Store(), DBL_MAX);
    EXPECT_THROW(Ext(Float80::FromBits(0x43FE, ~std::uint64_t{0} << 10)).Store(), EOverflow);
    EXPECT_THROW(Ext(Float80::FromBits(0x7FFE, Float80::kIntegerBit)).Store(), EOverflow);
    // Below the range: a subnormal double, then zero with its sign.
    EXPECT_EQ(Ext(Float80::FromBits(0x3BCD, Float80::kIntegerBit)).Store(), 0x1p-1074);
    EXPECT_EQ(Ext(Float80::FromBits(0x3BCC, Float80::kIntegerBit)).Store(), 0.0);
    EXPECT_EQ(Ext(Float80::FromBits(0x3BCC, Float80::kIntegerBit | 1)).Store(), 0x1p-1074);
    const double negativeZero = Ext(Float80::FromBits(0x8001, Float80::kIntegerBit)).Store();
    EXPECT_EQ(negativeZero, 0.0);
    EXPECT_TRUE(std::signbit(negativeZero));
}

TEST(Float80, FailuresOfTheCheckedArithmetic) {
    const Ext big = Float80::FromBits(0x7FFE, ~std::uint64_t{0});
    const Ext tiny = Float80::FromBits(0x0000, 1);
    EXPECT_THROW(big + big, EOverflow);
    EXPECT_THROW(big * 2, EOverflow);
    EXPECT_THROW(big / 0.5, EOverflow);
    EXPECT_THROW(tiny / 0, EZeroDivide);
    EXPECT_THROW(Ext(0) / Ext(-0.0), EInvalidOp);
    EXPECT_TRUE((tiny * tiny).Bits().IsZero());  // underflow passes silently
    EXPECT_TRUE((tiny / 2).Bits().IsZero());     // a tie rounds to the even zero
    EXPECT_EQ(Hex((tiny * 3 / 2).Bits()), "0000:0000000000000002");
    EXPECT_EQ(Hex((big - big).Bits()), "0000:0000000000000000");
}

#if LDBL_MANT_DIG == 64

unsigned long long FromEnvironment(const char *name, unsigned long long fallback) {
    const char *value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return fallback;
    }
    return std::strtoull(value, nullptr, 0);
}

bool SameBits(Float80 a, Float80 b) {
    return a.SignExponent() == b.SignExponent() && a.Significand() == b.Significand();
}

std::uint64_t Pairs() {
    return FromEnvironment("DISCPLAN_FLOAT80_PAIRS", DISCPLAN_FLOAT80_PAIRS);
}

std::uint64_t Seed() {
    return FromEnvironment("FLOAT80_SEED", kDefaultSeed);
}

// The x87 itself: the operation on the hardware, read back as bits.
Float80 Hardware(Op op, Float80 a, Float80 b) {
    const long double x = ToLongDouble(a);
    const long double y = ToLongDouble(b);
    switch (op) {
        case Op::Add:
            return FromLongDouble(x + y);
        case Op::Sub:
            return FromLongDouble(x - y);
        case Op::Mul:
            return FromLongDouble(x * y);
        case Op::Div:
            return FromLongDouble(x / y);
    }
    return {};
}

class Mismatches {
  public:
    template <typename Describe>
    void Check(bool same, Describe describe) {
        if (same) {
            return;
        }
        if (++count_ <= 10) {
            ADD_FAILURE() << describe();
        }
    }
    ~Mismatches() { EXPECT_EQ(count_, 0u) << "mismatches in all"; }

  private:
    unsigned long count_ = 0;
};

TEST(Float80Oracle, KeptFractionsAreTheLiterals) {
    EXPECT_TRUE(SameBits(Float80::FromWhole(1) / Float80::FromDouble(1.021),
                         FromLongDouble(0.979431929480901166003553L)));
    EXPECT_TRUE(SameBits(Float80::FromWhole(1) / Float80::FromDouble(1.02),
                         FromLongDouble(0.980392156862745080964094L)));
}

TEST(Float80Oracle, ArithmeticIsTheX87sBitForBit) {
    const std::uint64_t pairs = Pairs();
    const std::uint64_t seed = Seed();
    std::printf("%llu pairs per operation, FLOAT80_SEED=%llu\n",
                static_cast<unsigned long long>(pairs), static_cast<unsigned long long>(seed));
    for (Op op : kOps) {
        Operands operands(seed + static_cast<std::uint64_t>(op));
        Mismatches mismatches;
        for (std::uint64_t i = 0; i < pairs; ++i) {
            Float80 a, b;
            operands.Next(op, a, b);
            const Float80 portable = Apply(op, a, b);
            const Float80 hardware = Hardware(op, a, b);
            mismatches.Check(SameBits(portable, hardware), [&] {
                return Hex(a) + " " + kOpNames[static_cast<int>(op)] + " " + Hex(b) + ": " +
                       Hex(portable) + ", the x87 gives " + Hex(hardware);
            });
        }
    }
}

TEST(Float80Oracle, ConversionsAndComparisonsAreTheX87s) {
    const std::uint64_t pairs = Pairs();
    Operands operands(Seed() + 100);
    Mismatches mismatches;
    for (std::uint64_t i = 0; i < pairs; ++i) {
        const Float80 d = operands.NearDouble();
        const double portableDouble = d.ToDouble();
        const double hardwareDouble = static_cast<double>(ToLongDouble(d));
        mismatches.Check(std::memcmp(&portableDouble, &hardwareDouble, sizeof portableDouble) == 0,
                         [&] { return "to double: " + Hex(d); });

        const Float80 f = operands.NearFloat();
        const float portableFloat = f.ToFloat();
        const float hardwareFloat = static_cast<float>(ToLongDouble(f));
        mismatches.Check(std::memcmp(&portableFloat, &hardwareFloat, sizeof portableFloat) == 0,
                         [&] { return "to float: " + Hex(f); });

        const auto word = operands.Word();
        const double anyDouble = std::bit_cast<double>(word);
        mismatches.Check(SameBits(Float80::FromDouble(anyDouble), FromLongDouble(anyDouble)) ||
                             std::isnan(anyDouble),  // NaN payloads: only the NaN counts
                         [&] { return "from double: " + Hex(FromLongDouble(anyDouble)); });
        const float anyFloat = std::bit_cast<float>(static_cast<std::uint32_t>(word >> 32));
        mismatches.Check(SameBits(Float80::FromFloat(anyFloat), FromLongDouble(anyFloat)) ||
                             std::isnan(anyFloat),
                         [&] { return "from float: " + Hex(FromLongDouble(anyFloat)); });
        const auto whole = static_cast<std::int64_t>(word >> operands.Below(64));
        mismatches.Check(
            SameBits(Float80::FromWhole(whole), FromLongDouble(static_cast<long double>(whole))),
            [&] { return "from whole " + std::to_string(whole); });

        // Truncation, and the comparisons, on operands of every class.
        Float80 a, b;
        operands.Next(Op::Sub, a, b);
        const long double x = ToLongDouble(a);
        const long double y = ToLongDouble(b);
        std::int64_t truncated = 0;
        const bool fits = a.TruncateToWhole(truncated);
        const long double t = std::trunc(x);
        const bool hardwareFits = t >= -0x1p63L && t < 0x1p63L;
        mismatches.Check(
            fits == hardwareFits && (!fits || static_cast<long double>(truncated) == t),
            [&] { return "truncation of " + Hex(a); });
        mismatches.Check((a < b) == (x < y) && (a == b) == (x == y) && (a <= b) == (x <= y) &&
                             (a > b) == (x > y) && (a >= b) == (x >= y),
                         [&] { return "comparison of " + Hex(a) + " and " + Hex(b); });
    }
}

// DecimalFromText as it was on the x87 alone: the digits accumulated in long double, the
// powers of ten formed by squaring.
long double OraclePowerOfTen(std::int64_t n) {
    long double result = 1.0L;
    long double square = 10.0L;
    while (n > 0) {
        if (n & 1)
            result *= square;
        n >>= 1;
        if (n > 0)
            square *= square;
    }
    return result;
}

// The value before it is rounded to double, for texts of digits, a point, more digits and an
// exponent: false when the text would be refused.
bool OracleDecimal(const std::string &digits, std::int64_t fractionDigits, std::int64_t exponent,
                   long double &value) {
    long double mantissa = 0.0L;
    for (char c : digits) {
        mantissa = mantissa * 10.0L + static_cast<long double>(c - '0');
    }
    if (std::isinf(mantissa))
        return false;
    value = mantissa;
    if (value != 0.0L) {
        std::int64_t scale = exponent - fractionDigits;
        while (scale != 0 && value != 0.0L && !std::isinf(value)) {
            const std::int64_t step = scale > 0 ? std::min<std::int64_t>(scale, 4096)
                                                : std::max<std::int64_t>(scale, -4096);
            const long double power = OraclePowerOfTen(step > 0 ? step : -step);
            value = step > 0 ? value * power : value / power;
            scale -= step;
        }
    }
    return !std::isinf(value) && !std::isnan(value);
}

TEST(Float80Oracle, DecimalTextsReadAsOnTheX87) {
    const std::uint64_t texts = Pairs() / 8;
    Operands operands(Seed() + 200);
    Mismatches mismatches;
    for (std::uint64_t i = 0; i < texts; ++i) {
        // Up to 40 digits usually, now and then hundreds; exponents across the whole range.
        const std::uint64_t count =
            operands.Below(50) == 0 ? operands.Below(6000) : operands.Below(40) + 1;
        std::string digits;
        for (std::uint64_t k = 0; k < count; ++k) {
            digits += static_cast<char>('0' + operands.Below(10));
        }
        const auto fractionDigits = static_cast<std::int64_t>(operands.Below(count + 1));
        const std::int64_t exponent = operands.Below(4) == 0 ? operands.Signed(operands.Below(500))
                                                             : operands.Signed(operands.Below(30));
        std::string text = digits;
        text.insert(text.size() - static_cast<std::size_t>(fractionDigits), ".");
        text += "e" + std::to_string(exponent);

        long double expected = 0.0L;
        const bool accepted = OracleDecimal(digits, fractionDigits, exponent, expected);
        const double stored = static_cast<double>(expected);
        try {
            const double value = DecimalFromText(text, ".");
            mismatches.Check(
                accepted && !std::isinf(stored) && std::memcmp(&value, &stored, sizeof value) == 0,
                [&] { return "'" + text + "' reads differently"; });
        } catch (const EOverflow &) {
            mismatches.Check(accepted && std::isinf(stored),
                             [&] { return "'" + text + "' overflows"; });
        } catch (const EConvertError &) {
            mismatches.Check(!accepted, [&] { return "'" + text + "' is refused"; });
        }
    }
}

// Every operation of the engine's examples, replayed on the x87.
struct Step {
    char operation;
    Float80 a, b, result;
};
std::vector<Step> steps;

void Record(char operation, Float80 a, Float80 b, Float80 result) {
    steps.push_back({operation, a, b, result});
}

TEST(Float80Oracle, EveryEngineExampleIsTheX87sBitForBit) {
    using Texts = std::map<Control, std::string>;
    struct Example {
        int media;
        Texts changes;
        int sizeUnit = -1;
        int bitsPerKilobit = -1;
        bool ignoreMax = false;
    };
    const Example examples[] = {
        {0, {}},
        {1, {}},
        {2, {}},
        {3, {}},
        {0, {{Control::DurationEdit, "30"}}},
        {0, {{Control::DurationEdit, "30"}}, -1, -1, true},
        {3, {{Control::DurationEdit, "5"}}},
        {0, {}, -1, 1},
        {2, {}, -1, 1},
        {0, {{Control::DurationEdit, "95.1"}, {Control::AudioBox, "448"}}},
        {0, {{Control::NumTracksEdit, "0"}}},
        {0, {{Control::DurationEdit, "-90"}}},
        {3, {{Control::DurationEdit, "0.001"}}},
        {3, {{Control::DurationEdit, "100000000"}, {Control::AudioBox, "448"}}},
        {0, {{Control::AudioBox, "224.5"}}, -1, 1},
        {0, {{Control::AudioBox, "-64"}}},
        {2, {{Control::AudioBox, "3000"}, {Control::DurationEdit, "10"}}},
        {0, {{Control::AudioBox, "1e15"}}},
        {0, {{Control::SizeEdit, "4.7"}}},
        {0, {{Control::SizeEdit, "8.5"}, {Control::NumDisksEdit, "2"}}},
        {0, {{Control::SizeEdit, "5105"}}, 1},
        {0, {{Control::SizeEdit, "4589843.75"}}, 2},
        {0, {{Control::SizeEdit, "4700000000"}}, 3},
        {2, {{Control::SizeEdit, "650"}, {Control::NumDisksEdit, "3"}}, 1},
        {0, {{Control::SizeEdit, "-4.375"}}},
        {0, {{Control::DurationEdit, "0"}, {Control::AudioBox, "448"}}},
        {3,
         {{Control::DurationEdit, "0"}, {Control::SizeEdit, "0"}, {Control::FreeSpaceEdit, "0"}}},
        {0, {{Control::DurationEdit, "1e305"}}},
        {0, {{Control::SizeEdit, "1e300"}}},
    };
    steps.clear();
    extObserver = Record;
    for (const Example &example : examples) {
        TextControls controls;
        controls.LoadPreset(example.media);
        for (const auto &[control, text] : example.changes) {
            controls.SetText(control, text);
        }
        if (example.sizeUnit >= 0)
            controls.SetItemIndex(Control::SizeBox, example.sizeUnit);
        if (example.bitsPerKilobit >= 0)
            controls.SetItemIndex(Control::BitsPerKiloBox, example.bitsPerKilobit);
        controls.ignoreMax = example.ignoreMax;
        Engine engine(controls, ".");
        engine.CalculateBitrate();
    }
    extObserver = nullptr;

    ASSERT_FALSE(steps.empty());
    Mismatches mismatches;
    for (const Step &step : steps) {
        Float80 hardware;
        switch (step.operation) {
            case '+':
                hardware = Hardware(Op::Add, step.a, step.b);
                break;
            case '-':
                hardware = Hardware(Op::Sub, step.a, step.b);
                break;
            case '*':
                hardware = Hardware(Op::Mul, step.a, step.b);
                break;
            case '/':
                hardware = Hardware(Op::Div, step.a, step.b);
                break;
            default:
                hardware = Float80::FromDouble(static_cast<double>(ToLongDouble(step.a)));
                break;
        }
        mismatches.Check(SameBits(step.result, hardware), [&] {
            return Hex(step.a) + " " + step.operation + " " + Hex(step.b) + ": " +
                   Hex(step.result) + ", the x87 gives " + Hex(hardware);
        });
    }
}

#endif  // LDBL_MANT_DIG == 64

}  // namespace
