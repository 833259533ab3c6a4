/*
 * Turns text into a 32-bit integer: leading spaces are skipped, a prefix selects the hexadecimal
 * branch, and the rest goes to the signed decimal branch. Both accumulate in 64 bits and check the
 * bound after each digit, so the accumulator cannot wrap however long the text is.
 */
#include "platform/WholeNumber.h"

namespace platform {

namespace {

int HexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

bool IsDecimalDigit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

}  // namespace

std::optional<qint32> ParseWholeNumber(const QString &text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' ')) {
        ++i;
    }
    const QStringView rest = QStringView(text).mid(i);

    qsizetype prefix = 0;
    // No sign is accepted before a prefix: "-$10" takes the decimal branch and is refused at "$".
    if (!rest.isEmpty() && (rest.at(0) == u'$' || rest.at(0) == u'x' || rest.at(0) == u'X')) {
        prefix = 1;
    } else if (rest.size() >= 2 && rest.at(0) == u'0' &&
               (rest.at(1) == u'x' || rest.at(1) == u'X')) {
        prefix = 2;
    }
    if (prefix != 0) {
        const QStringView digits = rest.mid(prefix);
        if (digits.isEmpty()) {
            return std::nullopt;
        }
        quint64 value = 0;
        for (QChar c : digits) {
            const int d = HexValue(c);
            if (d < 0) {
                return std::nullopt;
            }
            value = (value << 4) | static_cast<quint64>(d);
            if (value > 0xFFFFFFFFull) {
                return std::nullopt;
            }
        }
        // The bit pattern is the value: eight F digits read as -1.
        return static_cast<qint32>(static_cast<quint32>(value));
    }

    qsizetype j = 0;
    bool negative = false;
    if (j < rest.size() && (rest.at(j) == u'+' || rest.at(j) == u'-')) {
        negative = rest.at(j) == u'-';
        ++j;
    }
    // Empty text, blanks alone and a lone sign all end here.
    if (j == rest.size()) {
        return std::nullopt;
    }
    // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is refused at
    // its last digit.
    const quint64 limit = negative ? 2147483648ull : 2147483647ull;
    quint64 magnitude = 0;
    for (; j < rest.size(); ++j) {
        if (!IsDecimalDigit(rest.at(j))) {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + (rest.at(j).unicode() - u'0');
        if (magnitude > limit) {
            return std::nullopt;
        }
    }
    // Negated in 64 bits, since a magnitude of 2147483648 has no positive qint32.
    const qint64 value =
        negative ? -static_cast<qint64>(magnitude) : static_cast<qint64>(magnitude);
    return static_cast<qint32>(value);
}

}  // namespace platform
