#include "text/Quantity.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace text {

namespace {

std::string FixedDigits(double value, int places) {
    char digits[64];
    const auto end =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, places).ptr;
    return std::string(digits, end);
}

std::string ClockDigits(long long seconds) {
    char clock[48];
    std::snprintf(clock, sizeof clock, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return clock;
}

}  // namespace

Message Decimal(double value, int places) {
    return DecimalDigits(FixedDigits(value, places));
}

Message ShortestDecimal(double value) {
    char digits[64];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return DecimalDigits(std::string(digits, end));
}

namespace {

// The shortest decimal of `count / perMinute` minutes that gives `count` back.
Message ShortestMinutes(long long count, double perMinute) {
    const double minutes = static_cast<double>(count) / perMinute;
    // A few decimals more than the unit needs always suffice; the bound guards the loop.
    for (int places = 0; places < 17; ++places) {
        const std::string digits = FixedDigits(minutes, places);
        double back = 0;
        std::from_chars(digits.data(), digits.data() + digits.size(), back);
        if (std::llround(back * perMinute) == count) {
            return DecimalDigits(digits);
        }
    }
    return DecimalDigits(FixedDigits(minutes, 17));
}

}  // namespace

Message Minutes(Milliseconds time) {
    return ShortestMinutes(time.count(), 60000);
}

Message Minutes(std::chrono::seconds time) {
    return ShortestMinutes(time.count(), 60);
}

Message Clock(Milliseconds time) {
    const long long milliseconds = std::max<long long>(time.count(), 0);
    return Verbatim(ClockDigits((milliseconds + 500) / 1000));
}

Message ClockMilliseconds(Milliseconds time) {
    const long long milliseconds = std::max<long long>(time.count(), 0);
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, "%03lld", milliseconds % 1000);
    return DecimalDigits(ClockDigits(milliseconds / 1000) + "." + fraction);
}

Message Megabytes(std::int64_t bytes) {
    // TRANSLATORS: A size: %1 is a number, MB the unit symbol of megabytes in the language.
    return Say("%1 MB", {Decimal(static_cast<double>(bytes) / 1048576.0, 1)});
}

Message Percent(double share) {
    // TRANSLATORS: A share: %1 is a number, % the per cent sign as the language writes it.
    return Say("%1 %", {Decimal(share * 100, 1)});
}

Message Kbps(std::int64_t kbps) {
    // TRANSLATORS: %1 is a whole number of kilobits per second; kbit/s is the unit symbol.
    return Say("%1 kbit/s", {Verbatim(std::to_string(kbps))});
}

Message ImageAgainstDisc(const std::string &file, std::int64_t bytes, std::int64_t discBytes,
                         bool fits) {
    const double share =
        discBytes > 0 ? static_cast<double>(bytes) / static_cast<double>(discBytes) : 0.0;
    std::vector<Message> args{Verbatim(file), Megabytes(bytes), Megabytes(discBytes),
                              Decimal(share * 100, 1)};
    // TRANSLATORS: %1 is an image file's name, %2 and %3 sizes such as "4012.3 MB" (the image's
    // and the disc's), %4 a percentage.
    return fits ? Say("%1: %2 of %3 (%4 %), fits", std::move(args))
                : Say("%1: %2 of %3 (%4 %), does not fit", std::move(args));
}

}  // namespace text
