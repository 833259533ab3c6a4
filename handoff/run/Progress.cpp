/*
 * Turns the bytes of ffmpeg's progress output into a position in seconds and an estimate of the
 * time left. Feed gathers bytes into lines and hands each whole line to Line, which keeps the
 * latest position and notes the end. The caller asks for an estimate when Feed answers that a
 * block was closed, passing the position to EstimateProgress, which keeps no state of its own.
 * Values that cannot be read are dropped without an error, so the last good position stands.
 */
#include "handoff/run/Progress.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace handoff {

namespace {

// No line of ffmpeg's progress comes near this; a longer one is not progress.
constexpr std::size_t kLongestLine = 4096;

std::optional<std::int64_t> ParseInteger(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole text: "12x" is refused, not read as 12.
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> ParseDecimal(std::string_view text) {
    // from_chars would take a minus sign, and it also reads "inf" and "nan", which the isfinite
    // test below turns away.
    if (text.empty() || text.front() == '-' || text.front() == '+') {
        return std::nullopt;
    }
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Microseconds as ffmpeg gives them in out_time_us and (despite the name) out_time_ms. Before
// the first frame it may give N/A or a large negative number.
std::optional<double> MicrosecondsToSeconds(std::string_view text) {
    const auto micro = ParseInteger(text);
    if (!micro || *micro < 0) {
        return std::nullopt;
    }
    return static_cast<double>(*micro) / 1e6;
}

}  // namespace

std::optional<double> ParseClockTime(std::string_view text) {
    const auto firstColon = text.find(':');
    const auto secondColon = firstColon == std::string_view::npos ? std::string_view::npos
                                                                  : text.find(':', firstColon + 1);
    if (secondColon == std::string_view::npos) {
        return std::nullopt;
    }
    const auto hours = ParseInteger(text.substr(0, firstColon));
    const auto minutes = ParseInteger(text.substr(firstColon + 1, secondColon - firstColon - 1));
    const auto seconds = ParseDecimal(text.substr(secondColon + 1));
    // The sign is tested on the text as well, because "-00:00:01.5" has hours of minus zero, which
    // read as 0 and would pass for a positive time.
    if (!hours || !minutes || !seconds || *hours < 0 || *minutes < 0 || *minutes > 59 ||
        *seconds >= 60 || text.front() == '-') {
        return std::nullopt;
    }
    return static_cast<double>(*hours) * 3600 + static_cast<double>(*minutes) * 60 + *seconds;
}

bool ProgressParser::Feed(std::string_view bytes) {
    bool closedBlock = false;
    while (!bytes.empty()) {
        const auto newline = bytes.find('\n');
        // Without a newline the count is npos, so the piece is all that is left; it waits in
        // m_partial for the next call.
        const std::string_view piece = bytes.substr(0, newline);
        if (!m_discarding) {
            m_partial.append(piece);
            if (m_partial.size() > kLongestLine) {
                // The start of the long line is dropped at once, so m_partial does not grow with
                // it; reading resumes after the next newline.
                m_partial.clear();
                m_discarding = true;
            }
        }
        if (newline == std::string_view::npos) {
            break;
        }
        if (!m_discarding) {
            // Line stands first in the test so that it still runs for later lines once a block has
            // closed; the other way round they would be skipped.
            closedBlock = Line(m_partial) || closedBlock;
        }
        m_partial.clear();
        m_discarding = false;
        bytes.remove_prefix(newline + 1);
    }
    return closedBlock;
}

bool ProgressParser::Line(std::string_view line) {
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) {
        return false;
    }
    const std::string_view key = line.substr(0, equals);
    const std::string_view value = line.substr(equals + 1);
    std::optional<double> seconds;
    if (key == "out_time_us" || key == "out_time_ms") {
        seconds = MicrosecondsToSeconds(value);
    } else if (key == "out_time") {
        seconds = ParseClockTime(value);
    } else if (key == "progress") {
        // Once the end is seen it stays seen, whatever blocks follow.
        m_ended = m_ended || value == "end";
        return true;
    }
    // An unreadable value such as "N/A" leaves the earlier position in place.
    if (seconds) {
        m_seconds = seconds;
    }
    return false;
}

ProgressEstimate EstimateProgress(std::optional<double> secondsDone, double totalSeconds,
                                  double elapsedSeconds) {
    ProgressEstimate estimate;
    // Written as a negation so that a NaN length also gives an empty estimate.
    if (!(totalSeconds > 0) || !secondsDone) {
        return estimate;
    }
    const double fraction = std::clamp(*secondsDone / totalSeconds, 0.0, 1.0);
    estimate.fraction = fraction;
    if (fraction > 0 && elapsedSeconds > 0) {
        // With 30 of 120 seconds done after 10 seconds, the fraction is 0.25 and 10 * 0.75 / 0.25
        // leaves 30 seconds.
        estimate.secondsLeft = elapsedSeconds * (1 - fraction) / fraction;
    }
    return estimate;
}

}  // namespace handoff
