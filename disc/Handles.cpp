/*
 * Collects what libdvdread and libdvdnav log without printing it. Both callbacks reduce their
 * library's level to a yes or no for errors and share one function, which overwrites the last
 * error in the Log given at opening.
 */
#include "disc/Handles.h"

#include <array>
#include <cstdio>
#include <string>

namespace disc::library {
namespace {

void Keep(void *log, bool error, const char *format, va_list args) {
    if (log == nullptr || !error) {
        return;
    }
    // A message over 511 characters is cut, still with its closing zero.
    std::array<char, 512> line{};
    std::vsnprintf(line.data(), line.size(), format, args);
    std::string kept = line.data();
    // The sentence it goes into ends it.
    while (!kept.empty() && (kept.back() == '\n' || kept.back() == ' ' || kept.back() == '.')) {
        kept.pop_back();
    }
    static_cast<Log *>(log)->lastError = kept;
}

void ReadLogged(void *log, dvd_logger_level_t level, const char *format, va_list args) {
    Keep(log, level == DVD_LOGGER_LEVEL_ERROR, format, args);
}

void NavLogged(void *log, dvdnav_logger_level_t level, const char *format, va_list args) {
    Keep(log, level == DVDNAV_LOGGER_LEVEL_ERROR, format, args);
}

}  // namespace

const dvd_logger_cb kReadLogger{ReadLogged};
const dvdnav_logger_cb kNavLogger{NavLogged};

}  // namespace disc::library
