// What was read, as text: running times and the status line. No libavformat here, so this is
// linked by the programs themselves, not the reader module.
#include "media/Reader.h"
#include "text/Translate.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace media {

std::string ClockText(std::int64_t microseconds) {
    const std::int64_t seconds = (microseconds + 500'000) / 1'000'000;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

std::string MinutesText(std::int64_t microseconds) {
    const std::int64_t seconds = (microseconds + 500'000) / 1'000'000;
    const double minutes = static_cast<double>(seconds) / 60;
    char text[64];
    for (int decimals = 0;; ++decimals) {
        const auto end =
            std::to_chars(text, text + sizeof text, minutes, std::chars_format::fixed, decimals)
                .ptr;
        double back = 0;
        std::from_chars(text, end, back);
        // Two decimals more than the seconds need always suffice; the bound only guards the loop.
        if (std::llround(back * 60) == seconds || decimals == 17) {
            return std::string(text, end);
        }
    }
}

std::string Summary(const Sources &sources) {
    std::string text;
    if (sources.files.size() == 1) {
        const std::string &path = sources.files.front().path;
        text = path.substr(path.find_last_of('/') + 1);
    } else {
        // TRANSLATORS: Sums up the files of --source: %1 is their number.
        text = text::Substitute(text::TrPlural("%1 file", "%1 files", sources.files.size()),
                                {std::to_string(sources.files.size())});
    }
    const std::string time = ClockText(sources.microseconds);
    // TRANSLATORS: %1 names the files of --source (a file's name or "%1 files"), %2 is their
    // running time as hours:minutes:seconds, estimated from the files' bitrate.
    return sources.estimated ? text::Substitute(text::Tr("%1, %2 (estimated)"), {text, time})
                             : text + ", " + time;
}

}  // namespace media
