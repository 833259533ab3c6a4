// What was read, as text: running times and the status line. No libavformat here, so this is
// linked by the programs themselves, not the reader module.
#include "media/Reader.h"
#include "text/Quantity.h"
#include "text/Translate.h"

#include <chrono>

namespace media {

std::string ClockText(std::int64_t microseconds) {
    return text::Clock(text::Milliseconds(microseconds / 1000)).English();
}

std::string MinutesText(std::int64_t microseconds) {
    return text::Minutes(std::chrono::seconds((microseconds + 500'000) / 1'000'000)).English();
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
