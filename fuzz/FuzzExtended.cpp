// Fuzzes the portable extended format against the x87 on operands the fuzzer chooses.
//
// Input: two operands of 10 bytes each (the x87 memory layout: 8 bytes of significand, then
// sign and exponent), little-endian; shorter input is padded with zeros. The integer bit is set
// as the exponent requires, so every operand is a value the x87 itself would produce. Each of
// +, -, *, / must give the x87's bits; so must the rounding to double and to float, the
// truncation to a whole number, the comparisons, and the checked operations of Ext, which fail
// where the x87 gives an infinity or a NaN.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "calc/Conversions.h"
#include "calc/Exceptions.h"
#include "calc/Extended.h"
#include "calc/Float80.h"

static_assert(LDBL_MANT_DIG == 64, "the x87 is the reference: this target runs on x86-64 only");

namespace {

using calc::Ext;
using calc::Float80;

Float80 Operand(const std::uint8_t *bytes) {
    std::uint64_t significand = 0;
    std::uint16_t signExponent = 0;
    std::memcpy(&significand, bytes, sizeof significand);
    std::memcpy(&signExponent, bytes + 8, sizeof signExponent);
    if ((signExponent & Float80::kMaxExponent) == 0) {
        significand &= ~Float80::kIntegerBit;
    } else {
        significand |= Float80::kIntegerBit;
    }
    return Float80::FromBits(signExponent, significand);
}

[[noreturn]] void Fail(const char *what, Float80 a, Float80 b, Float80 portable, Float80 hardware) {
    std::fprintf(
        stderr,
        "%s differs: %04x:%016llx and %04x:%016llx give %04x:%016llx, the x87 %04x:%016llx\n", what,
        a.SignExponent(), static_cast<unsigned long long>(a.Significand()), b.SignExponent(),
        static_cast<unsigned long long>(b.Significand()), portable.SignExponent(),
        static_cast<unsigned long long>(portable.Significand()), hardware.SignExponent(),
        static_cast<unsigned long long>(hardware.Significand()));
    std::abort();
}

void Same(const char *what, Float80 a, Float80 b, Float80 portable, long double hardware) {
    const Float80 x87 = calc::FromLongDouble(hardware);
    if (portable.SignExponent() != x87.SignExponent() ||
        portable.Significand() != x87.Significand()) {
        Fail(what, a, b, portable, x87);
    }
}

// The checked operation raises exactly when the x87 leaves the finite numbers.
template <typename Operation>
void Checked(const char *what, Float80 a, Float80 b, Operation operation, long double hardware) {
    if (!a.IsFinite() || !b.IsFinite()) {
        return;  // Ext never holds an infinity or a NaN
    }
    try {
        const Ext result = operation(Ext(a), Ext(b));
        if (!std::isfinite(hardware)) {
            Fail(what, a, b, result.Bits(), calc::FromLongDouble(hardware));
        }
        Same(what, a, b, result.Bits(), hardware);
    } catch (const calc::EOverflow &) {
        if (!std::isinf(hardware)) {
            Fail(what, a, b, Float80(), calc::FromLongDouble(hardware));
        }
    } catch (const calc::EZeroDivide &) {
        if (!b.IsZero() || a.IsZero()) {
            Fail(what, a, b, Float80(), calc::FromLongDouble(hardware));
        }
    } catch (const calc::EInvalidOp &) {
        if (!std::isnan(hardware)) {
            Fail(what, a, b, Float80(), calc::FromLongDouble(hardware));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::uint8_t bytes[20] = {};
    std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
    const Float80 a = Operand(bytes);
    const Float80 b = Operand(bytes + 10);
    const long double x = calc::ToLongDouble(a);
    const long double y = calc::ToLongDouble(b);

    Same("+", a, b, a + b, x + y);
    Same("-", a, b, a - b, x - y);
    Same("*", a, b, a * b, x * y);
    Same("/", a, b, a / b, x / y);
    Checked(
        "checked +", a, b, [](Ext p, Ext q) { return p + q; }, x + y);
    Checked(
        "checked -", a, b, [](Ext p, Ext q) { return p - q; }, x - y);
    Checked(
        "checked *", a, b, [](Ext p, Ext q) { return p * q; }, x * y);
    Checked(
        "checked /", a, b, [](Ext p, Ext q) { return p / q; }, x / y);

    const double d = a.ToDouble();
    const double hardwareDouble = static_cast<double>(x);
    if (std::memcmp(&d, &hardwareDouble, sizeof d) != 0 && !std::isnan(d)) {
        Fail("to double", a, b, Float80::FromDouble(d), Float80::FromDouble(hardwareDouble));
    }
    const float f = a.ToFloat();
    const float hardwareFloat = static_cast<float>(x);
    if (std::memcmp(&f, &hardwareFloat, sizeof f) != 0 && !std::isnan(f)) {
        Fail("to float", a, b, Float80::FromFloat(f), Float80::FromFloat(hardwareFloat));
    }

    std::int64_t whole = 0;
    const bool fits = a.TruncateToWhole(whole);
    const long double t = std::trunc(x);
    if (fits != (t >= -0x1p63L && t < 0x1p63L) || (fits && static_cast<long double>(whole) != t)) {
        Fail("truncation", a, b, Float80::FromWhole(whole), calc::FromLongDouble(t));
    }

    if ((a < b) != (x < y) || (a == b) != (x == y) || (a <= b) != (x <= y) || (a > b) != (x > y) ||
        (a >= b) != (x >= y)) {
        Fail("comparison", a, b, a, b);
    }
    return 0;
}
