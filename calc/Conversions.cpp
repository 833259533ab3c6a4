#include "calc/Conversions.h"

#include "text/Translate.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace calc {

namespace {

[[noreturn]] void NotAnInteger(std::string_view text) {
    // TRANSLATORS: %1 is the text that was typed where a whole number is needed.
    const char *pattern = text::TrNoop("'%1' is not a valid integer value");
    throw EConvertError(text::Substitute(text::Tr(pattern), {text}),
                        text::Say(pattern, {text::Verbatim(std::string(text))}));
}

[[noreturn]] void NotAFloat(std::string_view text) {
    // TRANSLATORS: %1 is the text that was typed where a number is needed, with the decimal symbol
    // of the user's locale.
    const char *pattern = text::TrNoop("'%1' is not a valid floating point value");
    throw EConvertError(text::Substitute(text::Tr(pattern), {text}),
                        text::Say(pattern, {text::Verbatim(std::string(text))}));
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Parses the whole-number grammar. `hexBits` is the width of the hexadecimal bit pattern;
// decimal magnitudes are limited to the signed range of the same width. Empty when the text
// is no whole number.
// "$FF", "xFF" or "0xFF" (the prefix already taken off): the bit pattern of `hexBits` bits.
std::optional<std::int64_t> ParseHex(std::string_view digits, int hexBits) {
    if (digits.empty()) {
        return std::nullopt;
    }
    const std::uint64_t limit =
        hexBits == 64 ? std::numeric_limits<std::uint64_t>::max() : 0xFFFFFFFFull;
    std::uint64_t value = 0;
    for (char c : digits) {
        const int d = HexDigit(c);
        if (d < 0) {
            return std::nullopt;
        }
        if (value > (limit >> 4)) {
            return std::nullopt;
        }
        value = (value << 4) | static_cast<std::uint64_t>(d);
    }
    // The bit pattern is the result: eight F digits read as -1.
    if (hexBits == 32) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }
    return static_cast<std::int64_t>(value);
}

// Decimal digits with an optional sign, within the range of a signed number of `bits` bits.
std::optional<std::int64_t> ParseDecimalWhole(std::string_view rest, int bits) {
    bool negative = false;
    std::size_t j = 0;
    if (j < rest.size() && (rest[j] == '+' || rest[j] == '-')) {
        negative = rest[j] == '-';
        ++j;
    }
    if (j == rest.size()) {
        return std::nullopt;
    }
    const std::uint64_t maxMagnitude = bits == 64 ? (std::uint64_t{1} << 63) - (negative ? 0 : 1)
                                                  : (std::uint64_t{1} << 31) - (negative ? 0 : 1);
    std::uint64_t magnitude = 0;
    for (; j < rest.size(); ++j) {
        if (!IsDigit(rest[j])) {
            return std::nullopt;
        }
        // Compared before multiplying: a 20th digit would otherwise wrap past 2^64 unnoticed.
        const std::uint64_t digit = static_cast<std::uint64_t>(rest[j] - '0');
        if (magnitude > (maxMagnitude - digit) / 10) {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + digit;
    }
    if (negative) {
        return magnitude == (std::uint64_t{1} << 63) ? std::numeric_limits<std::int64_t>::min()
                                                     : -static_cast<std::int64_t>(magnitude);
    }
    return static_cast<std::int64_t>(magnitude);
}

std::optional<std::int64_t> ParseWhole(std::string_view text, int hexBits) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    const std::string_view rest = text.substr(i);
    if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X')) {
        return ParseHex(rest.substr(1), hexBits);
    }
    if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
        return ParseHex(rest.substr(2), hexBits);
    }
    return ParseDecimalWhole(rest, hexBits);
}

// 10^n in extended precision; exact up to 10^27. Infinity when it leaves the range.
Float80 PowerOfTen(std::int64_t n) {
    // The exact ones from a table: squaring gives the same bits, as each of its steps is exact.
    static constexpr auto kExact = [] {
        std::array<Float80, 28> powers{};
        powers[0] = Float80::FromWhole(1);
        for (std::size_t i = 1; i < powers.size(); ++i)
            powers[i] = powers[i - 1] * Float80::FromWhole(10);
        return powers;
    }();
    if (n < static_cast<std::int64_t>(kExact.size()))
        return kExact[static_cast<std::size_t>(n)];
    Float80 result = Float80::FromWhole(1);
    Float80 square = Float80::FromWhole(10);
    while (n > 0) {
        if (n & 1)
            result = result * square;
        n >>= 1;
        if (n > 0)
            square = square * square;
    }
    return result;
}

// The mantissa's digits, each as "times ten plus the digit" in extended precision. While the
// number fits 64 bits every such step is exact, so it is gathered as a whole number until then.
class DigitAccumulator {
  public:
    void Add(int digit) {
        if (m_exact) {
            if (m_whole <= (std::numeric_limits<std::uint64_t>::max() - 9) / 10) {
                m_whole = m_whole * 10 + static_cast<std::uint64_t>(digit);
                return;
            }
            m_value = Float80::FromUnsigned(m_whole);
            m_exact = false;
        }
        m_value = m_value * Float80::FromWhole(10) + Float80::FromWhole(digit);
    }
    Float80 Value() const { return m_exact ? Float80::FromUnsigned(m_whole) : m_value; }

  private:
    bool m_exact = true;
    std::uint64_t m_whole = 0;
    Float80 m_value;
};

}  // namespace

std::optional<std::int32_t> TryWholeFromText(std::string_view text) {
    if (const auto value = ParseWhole(text, 32)) {
        return static_cast<std::int32_t>(*value);
    }
    return std::nullopt;
}

std::int32_t WholeFromText(std::string_view text) {
    if (const auto value = TryWholeFromText(text)) {
        return *value;
    }
    NotAnInteger(text);
}

std::int64_t Whole64FromText(std::string_view text) {
    if (const auto value = ParseWhole(text, 64)) {
        return *value;
    }
    NotAnInteger(text);
}

namespace {

// A decimal text taken apart: sign, digits (as one number) and the power of ten that scales them.
struct DecimalParts {
    bool negative = false;
    DigitAccumulator mantissa;
    std::int64_t exponent = 0;  // of the digits as a whole number
};

// The mantissa: digits, a separator, digits. Returns false when it has none.
bool ReadMantissa(std::string_view text, std::string_view separator, std::size_t &i,
                  DecimalParts &parts) {
    const std::size_t n = text.size();
    bool any = false;
    while (i < n && IsDigit(text[i])) {
        parts.mantissa.Add(text[i] - '0');
        any = true;
        ++i;
    }
    if (!separator.empty() && text.substr(i, separator.size()) == separator) {
        // A separator alone is a mantissa too; it reads as 0.
        any = true;
        i += separator.size();
        while (i < n && IsDigit(text[i])) {
            parts.mantissa.Add(text[i] - '0');
            --parts.exponent;
            ++i;
        }
    }
    return any;
}

// An exponent after E or e, with its sign; nothing when there is none.
void ReadExponent(std::string_view text, std::size_t &i, DecimalParts &parts) {
    const std::size_t n = text.size();
    if (i >= n || (text[i] != 'E' && text[i] != 'e')) {
        return;
    }
    ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Digits are taken while the exponent is still below 500; one left over is invalid.
    std::int64_t exponent = 0;
    while (i < n && IsDigit(text[i]) && exponent < 500) {
        exponent = exponent * 10 + (text[i] - '0');
        ++i;
    }
    parts.exponent += negative ? -exponent : exponent;
}

// The digits scaled by the power of ten, in steps that each stay inside the extended range, so
// a large digit count against a large exponent does not overflow on the way.
Float80 Scaled(Float80 value, std::int64_t scale) {
    while (scale != 0 && !value.IsZero() && !value.IsInfinite()) {
        const std::int64_t step =
            scale > 0 ? std::min<std::int64_t>(scale, 4096) : std::max<std::int64_t>(scale, -4096);
        const Float80 power = PowerOfTen(step > 0 ? step : -step);
        value = step > 0 ? value * power : value / power;
        scale -= step;
    }
    return value;
}

}  // namespace

double DecimalFromText(std::string_view text, std::string_view decimalSeparator) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ') {
        ++i;
    }
    DecimalParts parts;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        parts.negative = text[i] == '-';
        ++i;
    }
    if (!ReadMantissa(text, decimalSeparator, i, parts)) {
        NotAFloat(text);
    }
    ReadExponent(text, i, parts);
    while (i < n && text[i] == ' ') {
        ++i;
    }
    if (i != n) {
        NotAFloat(text);
    }
    Float80 value = parts.mantissa.Value();
    if (value.IsInfinite()) {
        NotAFloat(text);
    }
    value = Scaled(value, parts.exponent);
    if (parts.negative) {
        value = -value;
    }
    if (!value.IsFinite()) {
        NotAFloat(text);
    }
    const double result = value.ToDouble();
    if (std::isinf(result)) {
        throw EOverflow();
    }
    return result;
}

std::int64_t TruncateToWhole(Ext x) {
    std::int64_t whole = 0;
    if (!x.Bits().TruncateToWhole(whole)) {
        throw EOverflow();
    }
    return whole;
}

std::string WholeToText(std::int64_t value) {
    return std::to_string(value);
}

std::string WithDecimalSeparator(std::string_view pointText, std::string_view decimalSeparator) {
    std::string text;
    for (const char c : pointText) {
        if (c == '.') {
            text += decimalSeparator;
        } else {
            text += c;
        }
    }
    return text;
}

std::string DecimalText(double value, std::string_view decimalSeparator) {
    std::array<char, 64> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    return WithDecimalSeparator(std::string_view(text.data(), result.ptr), decimalSeparator);
}

}  // namespace calc
