#pragma once

#include <QString>

#include <optional>

namespace platform {

// A spin box's text as a 32-bit whole number, by the same rules as the calculation's own
// conversion: leading blanks (spaces only), then either an optionally signed decimal number
// running to the end, or a hexadecimal one after "$", "x", "X", "0x" or "0X" taken as an
// unsigned 32-bit bit pattern. Anything else is no whole number.
std::optional<qint32> ParseWholeNumber(const QString &text);

}  // namespace platform
