// Fuzzes the text conversions and the checked extended arithmetic.
//
// Input: one byte of options (bit 0: the decimal separator is "," instead of "."), then the
// text. A "|" in the text also splits it into two operands for the arithmetic checks.
//
// Each conversion is compared with a plain reading of its grammar written here, and with the
// round trip through its own output: an accepted whole number reads back the same through
// WholeToText, an accepted decimal reads back the same from its 17-digit form. Rejections carry
// exactly their message with the whole text. Nothing ever yields an infinity, a NaN or a
// wrapped-around number.

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "calc/Conversions.h"
#include "calc/Exceptions.h"
#include "calc/Extended.h"
#include "fuzz/WholeGrammar.h"

namespace {

using calc::EConvertError;
using calc::EInvalidOp;
using calc::EOverflow;
using calc::Ext;
using calc::EZeroDivide;
using fuzz::IsDigit;
using fuzz::ReferenceWhole;

// The text is written by length, not as a C string, because fuzzer input can hold zero bytes. The
// abort is what turns a broken property into a crash that libFuzzer reports.
[[noreturn]] void Fail(const char *what, std::string_view text) {
    std::fprintf(stderr, "property failed: %s\ntext (%zu bytes): '", what, text.size());
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fprintf(stderr, "'\n");
    std::abort();
}

// Returns only when the property holds, so the code after a call may rely on it, for instance to
// dereference an optional just checked.
void Check(bool ok, const char *what, std::string_view text) {
    if (!ok)
        Fail(what, text);
}

// Runs the 32-bit and then the 64-bit reader on the same text. Each must agree with ReferenceWhole
// on both acceptance and value, or throw EConvertError with exactly this message.
void CheckWhole(std::string_view text) {
    const std::string message = "'" + std::string(text) + "' is not a valid integer value";

    const std::optional<std::int64_t> expected32 = ReferenceWhole(text, 32);
    try {
        // The read-back below sits in this try as well. If it threw EConvertError, the handler
        // would still fail, since expected32 holds a value by then.
        const std::int32_t value = calc::WholeFromText(text);
        Check(expected32.has_value(), "WholeFromText accepts a text outside its grammar", text);
        Check(value == *expected32, "WholeFromText reads a different value", text);
        const std::string written = calc::WholeToText(value);
        Check(calc::WholeFromText(written) == value, "whole number does not read back", text);
        Check(written == std::to_string(value), "WholeToText is not plain decimal digits", text);
    } catch (const EConvertError &e) {
        Check(!expected32.has_value(), "WholeFromText rejects a text of its grammar", text);
        Check(e.Message == message, "WholeFromText rejection message", text);
    }

    const std::optional<std::int64_t> expected64 = ReferenceWhole(text, 64);
    try {
        const std::int64_t value = calc::Whole64FromText(text);
        Check(expected64.has_value(), "Whole64FromText accepts a text outside its grammar", text);
        Check(value == *expected64, "Whole64FromText reads a different value", text);
        // WholeToText is given the 64-bit value here, so numbers beyond the 32-bit range make the
        // round trip too.
        Check(calc::Whole64FromText(calc::WholeToText(value)) == value,
              "64-bit whole number does not read back", text);
    } catch (const EConvertError &e) {
        Check(!expected64.has_value(), "Whole64FromText rejects a text of its grammar", text);
        Check(e.Message == message, "Whole64FromText rejection message", text);
    }
}

// A decimal text taken apart by the grammar: blanks, sign, digits, separator, digits, an
// exponent whose digits are read while it is below 500, blanks, end.
struct DecimalParts {
    bool negative = false;
    std::string digits;  // of the mantissa, separator left out
    // Digits after the separator. The value is digits * 10^(exponent - fractionDigits): "12.50e3"
    // gives digits "1250", fractionDigits 2 and exponent 3, so 1250 * 10^1 = 12500.
    std::int64_t fractionDigits = 0;
    std::int64_t exponent = 0;
};

// Returns nothing for a text outside the grammar. Range is not judged here; CheckDecimal does that
// from the parts.
std::optional<DecimalParts> ReferenceDecimal(std::string_view text, std::string_view separator) {
    DecimalParts parts;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        parts.negative = text[i++] == '-';
    bool mantissa = false;
    while (i < n && IsDigit(text[i])) {
        parts.digits += text[i++];
        mantissa = true;
    }
    // The separator alone counts as a mantissa, so "." is in the grammar with no digits and means
    // zero, while "e5" is not. At the end of the text substr yields an empty view, which does not
    // match.
    if (text.substr(i, separator.size()) == separator) {
        mantissa = true;
        i += separator.size();
        while (i < n && IsDigit(text[i])) {
            parts.digits += text[i++];
            ++parts.fractionDigits;
        }
    }
    if (!mantissa)
        return std::nullopt;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            negative = text[i++] == '-';
        // An exponent without digits stays 0, so "5e" is accepted. The limit is tested before each
        // digit, so "4999" is read whole (499 is below 500), while "5000" stops at 500 and its
        // last "0" is left over, which makes the text invalid below.
        while (i < n && IsDigit(text[i]) && parts.exponent < 500)
            parts.exponent = parts.exponent * 10 + (text[i++] - '0');
        if (negative)
            parts.exponent = -parts.exponent;
    }
    while (i < n && text[i] == ' ')
        ++i;
    if (i != n)
        return std::nullopt;
    return parts;
}

// Truncation either gives trunc(x) exactly or refuses with EOverflow, never a wrapped number.
void CheckTruncate(long double x, std::string_view text) {
    const long double t = std::trunc(x);
    // The upper bound is exclusive because the largest 64-bit whole number is 2^63 - 1. The
    // truncated value is tested, not x: 2^63 - 0.5 truncates to 2^63 - 1 and fits.
    const bool fits = t >= -0x1p63L && t < 0x1p63L;
    try {
        const std::int64_t whole = calc::TruncateToWhole(Ext(x));
        Check(fits, "TruncateToWhole returns a value outside 64 bits", text);
        Check(static_cast<long double>(whole) == t, "TruncateToWhole is not trunc(x)", text);
    } catch (const EOverflow &) {
        Check(!fits, "TruncateToWhole refuses a value that fits", text);
    }
}

// Returns the value read, or nothing when the text was refused for an acceptable reason. The flags
// below state which outcomes are certain; between their limits more than one outcome passes.
std::optional<double> CheckDecimal(std::string_view text, std::string_view separator) {
    const std::string message = "'" + std::string(text) + "' is not a valid floating point value";
    const std::optional<DecimalParts> parts = ReferenceDecimal(text, separator);

    // The reference value, correctly rounded from the same digits, and where it lies.
    long double reference = 0.0L;
    std::size_t significant = 0;
    std::int64_t order = 0;  // the value lies in [10^(order-1), 10^order)
    if (parts) {
        // Leading zeros do not count towards the length of the mantissa, trailing ones do. A
        // mantissa of zeros only, or without digits, has 0 significant digits.
        const std::size_t first = parts->digits.find_first_not_of('0');
        significant = first == std::string::npos ? 0 : parts->digits.size() - first;
        // For "0.0120" the digits are "00120", of which 3 are significant, so order is 0 - 4 + 3 =
        // -1 and 0.012 lies in [10^-2, 10^-1).
        order = parts->exponent - parts->fractionDigits + static_cast<std::int64_t>(significant);
        // Rewrites the number as "0.digits" with a matching exponent, so strtold sees a "."
        // whatever the separator: "12.5e3" becomes "0.125e5". The sign is kept for zero as well.
        const std::string normal = std::string(parts->negative ? "-" : "") + "0." +
                                   (parts->digits.empty() ? "0" : parts->digits) + "e" +
                                   std::to_string(parts->exponent - parts->fractionDigits +
                                                  static_cast<std::int64_t>(parts->digits.size()));
        reference = std::strtold(normal.c_str(), nullptr);
    }
    const long double magnitude = std::fabs(reference);
    // The mantissa's digits must fit the extended range as one whole number.
    const bool mantissaFits = significant <= 4900;
    // The extended maximum is about 1.19 * 10^4932, so a whole number of 4934 digits cannot fit.
    // Lengths from 4901 to 4933 are left undecided.
    const bool mantissaTooLong = significant >= 4934;
    // The margin of 1e-12 on either side of DBL_MAX leaves a narrow band in which both accepting
    // and refusing pass.
    const bool fitsDouble =
        mantissaFits && magnitude <= static_cast<long double>(DBL_MAX) * (1 - 1e-12L);
    const bool beyondDouble = mantissaFits &&
                              magnitude >= static_cast<long double>(DBL_MAX) * (1 + 1e-12L) &&
                              order <= 4900;
    // A nonzero value of at least 10^4933 exceeds the extended range, and only EConvertError
    // passes for it. The test for significant digits exempts zero, as in "0e4999", whose order is
    // large although its value is 0.
    const bool beyondExtended = (significant > 0 && order - 1 >= 4933) || mantissaTooLong;

    try {
        const double value = calc::DecimalFromText(text, separator);
        Check(std::isfinite(value), "DecimalFromText yields an infinity or a NaN", text);
        Check(parts.has_value(), "DecimalFromText accepts a text outside its grammar", text);
        Check(!beyondDouble && !beyondExtended, "DecimalFromText accepts an out-of-range value",
              text);
        // signbit is compared because "-0" must give negative zero, which == cannot tell from
        // zero.
        Check(std::signbit(value) == parts->negative, "DecimalFromText loses the sign", text);
        if (mantissaFits) {
            const long double error = std::fabs(static_cast<long double>(value) - reference);
            // The absolute term covers results near zero, where doubles are spaced too widely for
            // a relative bound: "1e-400" may read as 0.
            Check(error <= 1e-12L * magnitude + std::numeric_limits<double>::denorm_min(),
                  "DecimalFromText is far from the value of its digits", text);
        }

        // Read back the shortest safe form, in the grammar of this separator.
        char buffer[64];
        // Seventeen significant digits are enough to identify any double, so the second reading
        // must restore the same bits, the sign of zero included.
        std::snprintf(buffer, sizeof buffer, "%.17g", value);
        std::string printed(buffer);
        const std::size_t point = printed.find('.');
        if (point != std::string::npos)
            printed.replace(point, 1, separator);
        // A refusal of the printed form is caught here; otherwise the outer handlers would judge
        // it as a refusal of the original text.
        try {
            const double again = calc::DecimalFromText(printed, separator);
            Check(std::memcmp(&again, &value, sizeof value) == 0,
                  "decimal does not read back from its 17-digit form", text);
        } catch (const calc::Exception &) {
            Fail("the 17-digit form of a decimal is refused", text);
        }
        CheckTruncate(value, text);
        return value;
    } catch (const EConvertError &e) {
        Check(e.Message == message, "DecimalFromText rejection message", text);
        // For a text outside the grammar the reference stays 0 and fitsDouble is true, so the test
        // of parts is what permits the rejection.
        Check(!(parts && fitsDouble), "DecimalFromText rejects a value that fits", text);
        Check(!(parts && beyondDouble), "DecimalFromText: EConvertError where EOverflow is due",
              text);
    } catch (const EOverflow &e) {
        Check(e.Message == "EOverflow", "EOverflow message", text);
        Check(parts.has_value(), "EOverflow for a text outside the grammar", text);
        Check(!fitsDouble && !beyondExtended, "EOverflow for a value outside its range", text);
    }
    return std::nullopt;
}

// The checked operators agree with plain extended arithmetic, or raise the failure of its kind.
enum class Op { Add, Sub, Mul, Div };

// Computes the result in plain long double first, then through Ext. The two must match bit for
// bit, or the exception must be of the kind the plain result calls for.
void CheckOperation(long double a, long double b, Op op, std::string_view text) {
    long double plain = 0.0L;
    switch (op) {
        case Op::Add:
            plain = a + b;
            break;
        case Op::Sub:
            plain = a - b;
            break;
        case Op::Mul:
            plain = a * b;
            break;
        case Op::Div:
            // The 0 is only a placeholder for a zero divisor. The checks below test b itself in
            // that case, so it is never taken for a quotient.
            plain = b == 0.0L ? 0.0L : a / b;
            break;
    }
    try {
        Ext result;
        switch (op) {
            case Op::Add:
                result = Ext(a) + Ext(b);
                break;
            case Op::Sub:
                result = Ext(a) - Ext(b);
                break;
            case Op::Mul:
                result = Ext(a) * Ext(b);
                break;
            case Op::Div:
                result = Ext(a) / Ext(b);
                break;
        }
        Check(!(op == Op::Div && b == 0.0L), "division by zero gives a number", text);
        Check(std::isfinite(plain), "checked arithmetic lets an infinity or NaN through", text);
        const long double value = result.Value();
        // Only 10 bytes of an x87 long double carry the value; the rest is padding with
        // unspecified contents. Comparing bytes also tells -0 from 0.
        Check(std::memcmp(&plain, &value, 10) == 0,
              "checked arithmetic differs from extended arithmetic", text);
        CheckTruncate(result.Value(), text);
        // A result can be finite in extended format and still too large for a double: 1e308 * 1024
        // is about 1.02e311. The inner try keeps an EOverflow from Store apart from one raised by
        // the operator.
        try {
            const double stored = result.Store();
            Check(std::isfinite(stored) && stored == static_cast<double>(plain),
                  "Store is not the rounded value", text);
        } catch (const EOverflow &) {
            Check(std::isinf(static_cast<double>(plain)), "Store refuses a value that fits", text);
        }
    } catch (const EZeroDivide &) {
        // A nonzero number over zero must raise EZeroDivide, whereas 0 / 0 belongs to EInvalidOp
        // below.
        Check(op == Op::Div && b == 0.0L && a != 0.0L, "EZeroDivide without a zero divisor", text);
    } catch (const EInvalidOp &) {
        Check((op == Op::Div && a == 0.0L && b == 0.0L) || std::isnan(plain),
              "EInvalidOp without an invalid operation", text);
    } catch (const EOverflow &) {
        Check(!(op == Op::Div && b == 0.0L) && std::isinf(plain), "EOverflow without an overflow",
              text);
    }
}

void CheckArithmetic(double x, double y, std::string_view text) {
    for (Op op : {Op::Add, Op::Sub, Op::Mul, Op::Div}) {
        // Both operand orders are run because subtraction and division depend on the order.
        CheckOperation(x, y, op, text);
        CheckOperation(y, x, op, text);
    }
    // Repeated squaring leaves the extended range sooner or later: an overflow, never infinity.
    long double plain = x;
    Ext checked(x);
    for (int i = 0; i < 16; ++i) {
        // Starting from 10, twelve squarings reach 10^4096, which fits, and the thirteenth
        // overflows. A start of magnitude 1 or less runs all 16 rounds without overflow.
        plain = plain * plain;
        try {
            checked = checked * checked;
            Check(std::isfinite(plain) && plain == checked.Value(), "squaring differs", text);
        } catch (const EOverflow &) {
            Check(std::isinf(plain), "squaring overflows early", text);
            // After the overflow plain is infinite while checked keeps its last finite value, so
            // there is nothing left to compare.
            break;
        }
    }
}

void CheckText(std::string_view text, std::string_view separator, std::optional<double> other) {
    CheckWhole(text);
    const std::optional<double> value = CheckDecimal(text, separator);
    // A refused text supplies no operand, so the arithmetic checks are skipped.
    if (!value)
        return;
    // The engine's own constants and a few awkward operands, and the other half of the input.
    for (double y : {0.0, -0.0, 1.0, 60.0, 1024.0, 0.125, 1e308, -1e-308, 4.9e-324})
        CheckArithmetic(*value, y, text);
    if (other)
        CheckArithmetic(*value, *other, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    // Only the lowest bit of the option byte is used, so the other bits do not change the run.
    const std::string_view separator = (data[0] & 1) != 0 ? "," : ".";
    const std::string_view text(reinterpret_cast<const char *>(data + 1), size - 1);

    // Only the first bar splits the text; any further bars stay in the right half.
    const std::size_t bar = text.find('|');
    if (bar == std::string_view::npos) {
        CheckText(text, separator, std::nullopt);
        return 0;
    }
    const std::string_view left = text.substr(0, bar);
    const std::string_view right = text.substr(bar + 1);
    // The whole text is checked with its bar too, which puts it outside the decimal grammar and
    // exercises the rejection.
    CheckText(text, separator, std::nullopt);
    CheckText(right, separator, std::nullopt);
    std::optional<double> rightValue;
    try {
        // CheckText has already judged this half, so a refusal here is an ordinary outcome:
        // rightValue stays empty and the left half meets only the fixed operands.
        rightValue = calc::DecimalFromText(right, separator);
    } catch (const calc::Exception &) {
    }
    CheckText(left, separator, rightValue);
    return 0;
}
