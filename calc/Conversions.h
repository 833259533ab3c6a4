#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "calc/Extended.h"

namespace calc {

// A field's text as a 32-bit whole number: leading blanks, then an optionally signed decimal
// number or a hexadecimal one ("$", "x", "X", "0x", "0X"), running to the end of the text.
// Throws EConvertError "'text' is not a valid integer value".
std::int32_t WholeFromText(std::string_view text);
// The same without the failure: empty when the text is no whole number.
std::optional<std::int32_t> TryWholeFromText(std::string_view text);

// The same grammar over the 64-bit range. Used only to read back numbers the calculation
// itself wrote into a field, which may exceed 32 bits.
std::int64_t Whole64FromText(std::string_view text);

// A field's text as a double, with the user's decimal separator. The value is formed in
// extended precision and rounded once. Throws EConvertError
// "'text' is not a valid floating point value", or EOverflow when the value fits the extended
// range but not a double.
double DecimalFromText(std::string_view text, std::string_view decimalSeparator);

// Drops the fraction toward zero. Values beyond 64 bits are an overflow rather than a
// wrapped-around number.
std::int64_t TruncateToWhole(Ext x);

// Decimal digits, a leading "-" when negative, no grouping.
std::string WholeToText(std::int64_t value);

// The shortest text that reads back as the same double, written with `decimalSeparator`.
std::string DecimalText(double value, std::string_view decimalSeparator);

// A decimal number the program itself wrote with a point, written with `decimalSeparator`
// instead, so that DecimalFromText reads it back under the same separator.
std::string WithDecimalSeparator(std::string_view pointText, std::string_view decimalSeparator);

}  // namespace calc
