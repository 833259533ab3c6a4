/*
 * Formats byte counts and fractions as translatable messages; both go through one helper that
 * rounds to one decimal and applies the caller's separator.
 */
#include "cli/Sizes.h"

#include <charconv>

#include "calc/Conversions.h"

namespace cli {

namespace {

std::string OneDecimal(double value, const std::string &separator) {
    char digits[32];
    // to_chars ignores the locale and writes no terminator, so the returned end pointer bounds the
    // string.
    const auto end =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 1).ptr;
    return calc::WithDecimalSeparator(std::string(digits, end), separator);
}

}  // namespace

text::Message Megabytes(std::int64_t bytes, const std::string &separator) {
    return text::Say("%1 MB",
                     {text::Verbatim(OneDecimal(static_cast<double>(bytes) / 1048576, separator))});
}

text::Message Percent(double share, const std::string &separator) {
    // The share is a fraction of one: 0.997 shows as 99.7.
    return text::Say("%1 %", {text::Verbatim(OneDecimal(share * 100, separator))});
}

}  // namespace cli
