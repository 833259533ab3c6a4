#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "calc/Exceptions.h"
#include "calc/Float80.h"

namespace calc {

// The processor's own long double and the portable format. On x86-64 long double is the x87
// format and both conversions are exact; elsewhere (a 128-bit quad) a long double is rounded
// once to 64 bits on the way in, and comes back exactly.
inline Float80 FromLongDouble(long double v) {
#if LDBL_MANT_DIG == 64
    std::uint64_t significand = 0;
    std::uint16_t signExponent = 0;
    std::memcpy(&significand, &v, sizeof significand);
    std::memcpy(&signExponent, reinterpret_cast<const unsigned char *>(&v) + 8,
                sizeof signExponent);
    return Float80::FromBits(signExponent, significand);
#else
    if (std::isnan(v) || std::isinf(v) || v == 0.0L) {
        return Float80::FromDouble(static_cast<double>(v));
    }
    int exponent = 0;
    const long double scaled = std::ldexp(std::frexp(std::fabs(v), &exponent), 64);
    const auto high = static_cast<std::uint64_t>(scaled);
    const auto low =
        static_cast<std::uint64_t>(std::ldexp(scaled - static_cast<long double>(high), 64));
    return Float80::FromParts(std::signbit(v), exponent - 128, high, low);
#endif
}

inline long double ToLongDouble(Float80 v) {
#if LDBL_MANT_DIG == 64
    long double result = 0.0L;
    const std::uint64_t significand = v.Significand();
    const std::uint16_t signExponent = v.SignExponent();
    std::memcpy(&result, &significand, sizeof significand);
    std::memcpy(reinterpret_cast<unsigned char *>(&result) + 8, &signExponent, sizeof signExponent);
    return result;
#else
    if (!v.IsFinite() || v.IsZero()) {
        return static_cast<long double>(v.ToDouble());
    }
    const int exponent = v.SignExponent() & Float80::kMaxExponent;
    const long double magnitude = std::ldexp(static_cast<long double>(v.Significand()),
                                             (exponent == 0 ? 1 : exponent) - Float80::kBias - 63);
    return v.IsNegative() ? -magnitude : magnitude;
#endif
}

// One operation of the checked arithmetic as it happened: '+', '-', '*', '/', or 's' for a
// Store (the result is then the stored double).
using ExtObserver = void (*)(char operation, Float80 a, Float80 b, Float80 result);

// Sees every operation that completes; tests use it to replay the engine's arithmetic on the
// processor's own extended type. Null in the programs.
inline ExtObserver extObserver = nullptr;

// An extended-precision value whose arithmetic fails instead of producing an infinity or a
// NaN. Intermediate results stay extended; Store() is the one place a value becomes a double.
class Ext {
  public:
    constexpr Ext() = default;
    constexpr Ext(Float80 v) : m_value(v) {}
    constexpr Ext(double v) : m_value(Float80::FromDouble(v)) {}
    constexpr Ext(int v) : m_value(Float80::FromWhole(v)) {}
    constexpr Ext(long long v) : m_value(Float80::FromWhole(v)) {}
    constexpr Ext(long v) : m_value(Float80::FromWhole(v)) {}
    Ext(long double v) : m_value(FromLongDouble(v)) {}

    constexpr Float80 Bits() const { return m_value; }
    long double Value() const { return ToLongDouble(m_value); }

    // Rounds to double; a value beyond the double range is an overflow.
    double Store() const {
        const double d = m_value.ToDouble();
        if (std::isinf(d)) {
            throw EOverflow();
        }
        if (extObserver != nullptr) {
            extObserver('s', m_value, m_value, Float80::FromDouble(d));
        }
        return d;
    }

    friend Ext operator+(Ext a, Ext b) { return Checked('+', a, b, a.m_value + b.m_value); }
    friend Ext operator-(Ext a, Ext b) { return Checked('-', a, b, a.m_value - b.m_value); }
    friend Ext operator*(Ext a, Ext b) { return Checked('*', a, b, a.m_value * b.m_value); }
    friend Ext operator/(Ext a, Ext b) {
        if (b.m_value.IsZero()) {
            if (a.m_value.IsZero()) {
                throw EInvalidOp();
            }
            throw EZeroDivide();
        }
        return Checked('/', a, b, a.m_value / b.m_value);
    }
    friend bool operator<(Ext a, Ext b) { return a.m_value < b.m_value; }

  private:
    static Ext Checked(char operation, Ext a, Ext b, Float80 r) {
        if (r.IsNaN()) {
            throw EInvalidOp();
        }
        if (r.IsInfinite()) {
            throw EOverflow();
        }
        if (extObserver != nullptr) {
            extObserver(operation, a.m_value, b.m_value, r);
        }
        return Ext(r);
    }

    Float80 m_value;
};

}  // namespace calc
