#pragma once

// The 80-bit extended format in plain integer arithmetic: the same bits on every processor.
// Header-only and free of exceptions, so that programs outside the engine can use it too.

#include <bit>
#include <cstdint>

namespace calc {

// A number in the 80-bit extended format: a sign, a 15-bit exponent and a 64-bit significand
// whose integer bit is explicit. +, -, * and / round to nearest, ties to even, at 64 bits, with
// gradual underflow, infinities and NaNs: bit for bit what an x87 does at extended precision.
class Float80 {
  public:
    static constexpr int kBias = 16383;
    static constexpr std::uint16_t kMaxExponent = 0x7FFF;
    static constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;

    constexpr Float80() = default;

  private:
    // Defined ahead of their callers: clang evaluates a constant only from what it has seen.
    template <int FractionBits, int ExponentBits, typename Bits>
    static constexpr Float80 FromIeee(Bits bits) {
        constexpr int bias = (1 << (ExponentBits - 1)) - 1;
        constexpr int maxExponent = (1 << ExponentBits) - 1;
        const bool negative = (bits >> (FractionBits + ExponentBits)) != 0;
        const int exponent = static_cast<int>((bits >> FractionBits) & maxExponent);
        const auto fraction = static_cast<std::uint64_t>(bits & ((Bits{1} << FractionBits) - 1));
        const std::uint64_t aligned = fraction << (63 - FractionBits);
        if (exponent == maxExponent) {
            // An infinity, or a NaN that arrives quieted with its payload.
            return fraction == 0
                       ? Infinity(negative)
                       : Pack(negative, kMaxExponent, kIntegerBit | (kIntegerBit >> 1) | aligned);
        }
        if (exponent == 0) {
            if (fraction == 0) {
                return Zero(negative);
            }
            const int shift = std::countl_zero(aligned);
            return Pack(negative, 1 - bias + kBias - shift, aligned << shift);
        }
        return Pack(negative, exponent - bias + kBias, kIntegerBit | aligned);
    }

    template <int FractionBits, int ExponentBits>
    constexpr std::uint64_t ToIeee() const {
        constexpr int bias = (1 << (ExponentBits - 1)) - 1;
        constexpr std::uint64_t maxExponent = (std::uint64_t{1} << ExponentBits) - 1;
        const std::uint64_t sign =
            IsNegative() ? std::uint64_t{1} << (FractionBits + ExponentBits) : 0;
        if (IsNaN()) {  // the payload's top bits, quieted
            return sign | (maxExponent << FractionBits) | (std::uint64_t{1} << (FractionBits - 1)) |
                   ((m_significand & ~kIntegerBit) >> (63 - FractionBits));
        }
        if (IsInfinite()) {
            return sign | (maxExponent << FractionBits);
        }
        if (IsZero()) {
            return sign;
        }
        const Unpacked u = Unpack();
        // The biased exponent of the leading bit, and how many bits fall away.
        const std::int32_t biased = u.exponent + 63 + bias;
        if (biased >= static_cast<std::int32_t>(maxExponent)) {
            return sign | (maxExponent << FractionBits);
        }
        std::int32_t drop = 63 - FractionBits;
        if (biased <= 0) {
            drop += 1 - biased;
        }
        if (drop > 64) {
            return sign;
        }
        std::uint64_t kept = drop == 64 ? 0 : u.significand >> drop;
        const std::uint64_t rest =
            drop == 64 ? u.significand : u.significand & ((std::uint64_t{1} << drop) - 1);
        const std::uint64_t half = std::uint64_t{1} << (drop - 1);
        if (rest > half || (rest == half && (kept & 1) != 0)) {
            ++kept;
        }
        if (biased <= 0) {
            return sign | kept;  // a carry into the exponent field makes it the smallest normal
        }
        // The integer bit lands on the exponent field: adding it in carries a rounding through.
        const std::uint64_t magnitude =
            (static_cast<std::uint64_t>(biased - 1) << FractionBits) + kept;
        if (magnitude >= (maxExponent << FractionBits)) {
            return sign | (maxExponent << FractionBits);
        }
        return sign | magnitude;
    }

  public:
    // The x87 memory layout: bit 15 of the first word is the sign, bits 0-14 the exponent.
    static constexpr Float80 FromBits(std::uint16_t signExponent, std::uint64_t significand) {
        Float80 r;
        r.m_signExponent = signExponent;
        r.m_significand = significand;
        return r;
    }
    constexpr std::uint16_t SignExponent() const { return m_signExponent; }
    constexpr std::uint64_t Significand() const { return m_significand; }

    // Exact: every double and every 64-bit whole number has a value in this format.
    static constexpr Float80 FromDouble(double d) {
        return FromIeee<52, 11>(std::bit_cast<std::uint64_t>(d));
    }
    static constexpr Float80 FromFloat(float f) {
        return FromIeee<23, 8>(std::bit_cast<std::uint32_t>(f));
    }
    static constexpr Float80 FromWhole(std::int64_t v) {
        const bool negative = v < 0;
        const std::uint64_t magnitude = negative ? std::uint64_t{0} - static_cast<std::uint64_t>(v)
                                                 : static_cast<std::uint64_t>(v);
        return negative ? -FromUnsigned(magnitude) : FromUnsigned(magnitude);
    }
    static constexpr Float80 FromUnsigned(std::uint64_t v) {
        if (v == 0) {
            return Float80();
        }
        const int shift = std::countl_zero(v);
        return Pack(false, 63 - shift + kBias, v << shift);
    }

    // (high * 2^64 + low) * 2^exponent, rounded once.
    static constexpr Float80 FromParts(bool negative, std::int32_t exponent, std::uint64_t high,
                                       std::uint64_t low) {
        const Wide m = (static_cast<Wide>(high) << 64) | low;
        return m == 0 ? Zero(negative) : Round(negative, exponent, m);
    }

    // Rounded to nearest, ties to even; beyond the range an infinity, below it a subnormal or 0.
    constexpr double ToDouble() const { return std::bit_cast<double>(ToIeee<52, 11>()); }
    constexpr float ToFloat() const {
        return std::bit_cast<float>(static_cast<std::uint32_t>(ToIeee<23, 8>()));
    }

    constexpr bool IsNegative() const { return (m_signExponent & 0x8000) != 0; }
    constexpr bool IsNaN() const { return Exponent() == kMaxExponent && (m_significand << 1) != 0; }
    constexpr bool IsInfinite() const {
        return Exponent() == kMaxExponent && (m_significand << 1) == 0;
    }
    constexpr bool IsFinite() const { return Exponent() != kMaxExponent; }
    constexpr bool IsZero() const { return Exponent() == 0 && m_significand == 0; }

    constexpr Float80 operator-() const {
        return FromBits(static_cast<std::uint16_t>(m_signExponent ^ 0x8000), m_significand);
    }

    // The whole part, toward zero, when it lies in [-2^63, 2^63); false otherwise (NaN too).
    constexpr bool TruncateToWhole(std::int64_t &whole) const {
        if (!IsFinite()) {
            return false;
        }
        if (IsZero() || Exponent() < kBias) {  // below 1 in magnitude
            whole = 0;
            return true;
        }
        const int power = Exponent() - kBias;  // the value lies in [2^power, 2^(power+1))
        if (power >= 63) {
            if (power == 63 && IsNegative() && m_significand == kIntegerBit) {
                whole = INT64_MIN;
                return true;
            }
            return false;
        }
        const std::uint64_t magnitude = m_significand >> (63 - power);
        whole = IsNegative() ? -static_cast<std::int64_t>(magnitude)
                             : static_cast<std::int64_t>(magnitude);
        return true;
    }

    friend constexpr Float80 operator+(Float80 a, Float80 b) { return Add(a, b, false); }
    friend constexpr Float80 operator-(Float80 a, Float80 b) { return Add(a, b, true); }

    friend constexpr Float80 operator*(Float80 a, Float80 b) {
        if (a.IsNaN() || b.IsNaN()) {
            return PropagateNaN(a, b);
        }
        const bool negative = a.IsNegative() != b.IsNegative();
        if (a.IsInfinite() || b.IsInfinite()) {
            return a.IsZero() || b.IsZero() ? DefaultNaN() : Infinity(negative);
        }
        if (a.IsZero() || b.IsZero()) {
            return Zero(negative);
        }
        const Unpacked x = a.Unpack();
        const Unpacked y = b.Unpack();
        return Round(negative, x.exponent + y.exponent,
                     static_cast<Wide>(x.significand) * y.significand);
    }

    friend constexpr Float80 operator/(Float80 a, Float80 b) {
        if (a.IsNaN() || b.IsNaN()) {
            return PropagateNaN(a, b);
        }
        const bool negative = a.IsNegative() != b.IsNegative();
        if (a.IsInfinite()) {
            return b.IsInfinite() ? DefaultNaN() : Infinity(negative);
        }
        if (b.IsInfinite()) {
            return Zero(negative);
        }
        if (b.IsZero()) {
            return a.IsZero() ? DefaultNaN() : Infinity(negative);
        }
        if (a.IsZero()) {
            return Zero(negative);
        }
        const Unpacked x = a.Unpack();
        const Unpacked y = b.Unpack();
        // Both significands have their top bit set, so the quotient lies in (2^63, 2^65).
        const Wide numerator = static_cast<Wide>(x.significand) << 64;
        const Wide quotient = numerator / y.significand;
        const Wide remainder = numerator % y.significand;
        if ((quotient >> 64) != 0) {
            // 65 bits: a round bit beyond the 64, the remainder as the sticky bit.
            return Round(negative, x.exponent - y.exponent - 64 - 62,
                         (quotient << 62) | (remainder != 0 ? 1 : 0));
        }
        // 64 bits: 64 more from the remainder.
        const Wide more = (remainder << 64) / y.significand;
        const bool inexact = (remainder << 64) % y.significand != 0;
        return Round(negative, x.exponent - y.exponent - 128,
                     (quotient << 64) | more | (inexact ? 1 : 0));
    }

    // Comparisons as IEEE defines them: a NaN is unordered, -0 equals +0.
    friend constexpr bool operator==(Float80 a, Float80 b) {
        if (a.IsNaN() || b.IsNaN()) {
            return false;
        }
        return (a.IsZero() && b.IsZero()) ||
               (a.m_signExponent == b.m_signExponent && a.m_significand == b.m_significand);
    }
    friend constexpr bool operator<(Float80 a, Float80 b) {
        if (a.IsNaN() || b.IsNaN() || (a.IsZero() && b.IsZero())) {
            return false;
        }
        if (a.IsNegative() != b.IsNegative()) {
            return a.IsNegative();
        }
        const bool smallerMagnitude = a.Exponent() != b.Exponent()
                                          ? a.Exponent() < b.Exponent()
                                          : a.m_significand < b.m_significand;
        const bool sameMagnitude =
            a.Exponent() == b.Exponent() && a.m_significand == b.m_significand;
        return a.IsNegative() ? !smallerMagnitude && !sameMagnitude : smallerMagnitude;
    }
    friend constexpr bool operator>(Float80 a, Float80 b) { return b < a; }
    friend constexpr bool operator<=(Float80 a, Float80 b) { return a < b || a == b; }
    friend constexpr bool operator>=(Float80 a, Float80 b) { return b < a || a == b; }

  private:
    using Wide = unsigned __int128;

    // A finite nonzero value as significand * 2^exponent, the significand's top bit set.
    struct Unpacked {
        std::int32_t exponent;
        std::uint64_t significand;
    };

    constexpr int Exponent() const { return m_signExponent & kMaxExponent; }

    constexpr Unpacked Unpack() const {
        if (Exponent() == 0) {  // subnormal: scaled as if its exponent were 1
            const int shift = std::countl_zero(m_significand);
            return {1 - kBias - 63 - shift, m_significand << shift};
        }
        return {Exponent() - kBias - 63, m_significand};
    }

    static constexpr Float80 Pack(bool negative, int exponent, std::uint64_t significand) {
        return FromBits(static_cast<std::uint16_t>((negative ? 0x8000 : 0) | exponent),
                        significand);
    }
    static constexpr Float80 Zero(bool negative) { return Pack(negative, 0, 0); }
    static constexpr Float80 Infinity(bool negative) {
        return Pack(negative, kMaxExponent, kIntegerBit);
    }
    // The x87's answer to an invalid operation: the negative quiet NaN with no payload.
    static constexpr Float80 DefaultNaN() {
        return Pack(true, kMaxExponent, kIntegerBit | (kIntegerBit >> 1));
    }
    static constexpr Float80 Quieted(Float80 a) {
        return FromBits(a.m_signExponent, a.m_significand | (kIntegerBit >> 1));
    }
    // One NaN operand comes through quieted. Of two, a quiet one wins over a signalling one,
    // then the larger significand.
    static constexpr Float80 PropagateNaN(Float80 a, Float80 b) {
        if (a.IsNaN() && b.IsNaN()) {
            const bool aQuiet = (a.m_significand & (kIntegerBit >> 1)) != 0;
            const bool bQuiet = (b.m_significand & (kIntegerBit >> 1)) != 0;
            if (aQuiet != bQuiet) {
                return Quieted(aQuiet ? a : b);
            }
            if (a.m_significand != b.m_significand) {
                return Quieted(a.m_significand > b.m_significand ? a : b);
            }
            return Quieted(a.IsNegative() ? b : a);
        }
        return Quieted(a.IsNaN() ? a : b);
    }

    static constexpr int LeadingZeros(Wide m) {
        const auto high = static_cast<std::uint64_t>(m >> 64);
        return high != 0 ? std::countl_zero(high)
                         : 64 + std::countl_zero(static_cast<std::uint64_t>(m));
    }

    // Rounds m * 2^exponent (m nonzero) to this format. When bits were lost before, m's lowest
    // bit carries them (a sticky bit far below the rounding position).
    static constexpr Float80 Round(bool negative, std::int32_t exponent, Wide m) {
        const int shift = LeadingZeros(m);
        m <<= shift;  // now in [2^127, 2^128)
        std::int32_t biased = exponent - shift + 127 + kBias;
        const Wide half = Wide{1} << 63;
        if (biased >= 1) {
            auto significand = static_cast<std::uint64_t>(m >> 64);
            const Wide rest = m & ~(~Wide{0} << 64);
            if (rest > half || (rest == half && (significand & 1) != 0)) {
                ++significand;
                if (significand == 0) {
                    significand = kIntegerBit;
                    ++biased;
                }
            }
            if (biased >= kMaxExponent) {
                return Infinity(negative);
            }
            return Pack(negative, biased, significand);
        }
        // Subnormal: the significand counts units of 2^(1 - kBias - 63).
        const std::int32_t drop = 64 + 1 - biased;
        if (drop > 128) {
            return Zero(negative);
        }
        if (drop == 128) {  // everything lies below the smallest subnormal
            return m > (Wide{1} << 127) ? Pack(negative, 0, 1) : Zero(negative);
        }
        auto significand = static_cast<std::uint64_t>(m >> drop);
        const Wide rest = m & ~(~Wide{0} << drop);
        const Wide halfUnit = Wide{1} << (drop - 1);
        if (rest > halfUnit || (rest == halfUnit && (significand & 1) != 0)) {
            ++significand;
        }
        // Rounding up may reach the smallest normal number.
        return Pack(negative, (significand & kIntegerBit) != 0 ? 1 : 0, significand);
    }

    static constexpr Float80 Add(Float80 a, Float80 b, bool subtract) {
        if (a.IsNaN() || b.IsNaN()) {
            return PropagateNaN(a, b);
        }
        if (subtract) {
            b = -b;
        }
        if (a.IsInfinite() || b.IsInfinite()) {
            if (a.IsInfinite() && b.IsInfinite() && a.IsNegative() != b.IsNegative()) {
                return DefaultNaN();
            }
            return a.IsInfinite() ? a : b;
        }
        if (a.IsZero() || b.IsZero()) {
            if (a.IsZero() && b.IsZero()) {
                return Zero(a.IsNegative() && b.IsNegative());
            }
            return a.IsZero() ? b : a;
        }
        Unpacked x = a.Unpack();
        Unpacked y = b.Unpack();
        bool negative = a.IsNegative();
        const bool sameSign = a.IsNegative() == b.IsNegative();
        if (x.exponent < y.exponent ||
            (x.exponent == y.exponent && x.significand < y.significand)) {
            const Unpacked t = x;
            x = y;
            y = t;
            negative = b.IsNegative();
        }
        // Two bits of headroom above, 62 guard bits below; what falls further is the sticky bit.
        const Wide big = static_cast<Wide>(x.significand) << 62;
        Wide small = static_cast<Wide>(y.significand) << 62;
        const std::int32_t distance = x.exponent - y.exponent;
        if (distance >= 128) {
            small = 1;
        } else if (distance > 0) {
            const bool lost = (small & ~(~Wide{0} << distance)) != 0;
            small = (small >> distance) | (lost ? 1 : 0);
        }
        const Wide m = sameSign ? big + small : big - small;
        if (m == 0) {
            return Zero(false);
        }
        return Round(negative, x.exponent - 62, m);
    }

    std::uint64_t m_significand = 0;
    std::uint16_t m_signExponent = 0;
};

}  // namespace calc
