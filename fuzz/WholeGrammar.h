/*
 * Gives a second, self-contained reading of a whole number, so a disagreement with another parser
 * can show up. ReferenceWhole skips leading blanks, then splits on the prefix: hex text becomes a
 * bit pattern, anything else a signed decimal. Both paths strip leading zeros before limiting the
 * digit count, and both work in 128 bits so the range can be judged after the arithmetic. Text
 * that does not match to its last character gives nullopt.
 */
#pragma once

// The whole-number grammar read directly, without the engine's code, for the fuzz targets to
// compare against.

#include <cstdint>
#include <optional>
#include <string_view>

namespace fuzz {

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Returns -1 for a non-digit, which callers must test before casting to unsigned.
inline int HexValue(char c) {
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The whole-number grammar read directly: blanks, then "$", "x", "X", "0x" or "0X" and hex
// digits taken as a `bits`-wide pattern, or an optional sign and decimal digits within the
// signed range of that width.
inline std::optional<std::int64_t> ReferenceWhole(std::string_view text, int bits) {
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string_view::npos)
        return std::nullopt;
    // A non-blank was found, so `rest` has at least one character and rest[0] is valid. Blanks
    // after the number stay in `rest` and make it fail.
    std::string_view rest = text.substr(i);
    std::size_t prefix = 0;
    if (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X')
        prefix = 1;
    else if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X'))
        prefix = 2;
    if (prefix != 0) {
        std::string_view digits = rest.substr(prefix);
        if (digits.empty())
            return std::nullopt;
        for (char c : digits) {
            if (HexValue(c) < 0)
                return std::nullopt;
        }
        const std::size_t first = digits.find_first_not_of('0');
        const std::string_view significant =
            first == std::string_view::npos ? std::string_view() : digits.substr(first);
        // One hex digit holds four bits, so 32 bits allow eight significant digits: "$0000000001"
        // passes, "$100000000" does not.
        if (significant.size() > static_cast<std::size_t>(bits / 4))
            return std::nullopt;
        unsigned __int128 pattern = 0;
        for (char c : significant)
            pattern = pattern * 16 + static_cast<unsigned>(HexValue(c));
        // The narrow cast carries the sign: "$FFFFFFFF" is -1 at 32 bits but 4294967295 at 64.
        if (bits == 32)
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(pattern));
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(pattern));
    }
    bool negative = false;
    if (rest[0] == '+' || rest[0] == '-') {
        negative = rest[0] == '-';
        rest.remove_prefix(1);
    }
    if (rest.empty())
        return std::nullopt;
    for (char c : rest) {
        if (!IsDigit(c))
            return std::nullopt;
    }
    const std::size_t first = rest.find_first_not_of('0');
    const std::string_view significant =
        first == std::string_view::npos ? std::string_view() : rest.substr(first);
    // Twenty digits stay far below the 128-bit limit, while 21 significant digits exceed any
    // 64-bit range, so nothing valid is lost.
    if (significant.size() > 20)
        return std::nullopt;
    __int128 magnitude = 0;
    for (char c : significant)
        magnitude = magnitude * 10 + (c - '0');
    const __int128 value = negative ? -magnitude : magnitude;
    // The low end reaches one further than the high end: at 32 bits "-2147483648" is accepted and
    // "2147483648" is not.
    const __int128 low = -(static_cast<__int128>(1) << (bits - 1));
    const __int128 high = (static_cast<__int128>(1) << (bits - 1)) - 1;
    if (value < low || value > high)
        return std::nullopt;
    return static_cast<std::int64_t>(value);
}

}  // namespace fuzz
