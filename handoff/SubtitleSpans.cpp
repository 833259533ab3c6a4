/*
 * Works out when each subtitle picture starts and ends, in milliseconds, and writes times in the
 * forms ffmpeg and spumux read. For styled text, AssDialogueSpans turns the dialogue lines into
 * starts and ends on a time line, Joined cuts that into spans, and CanvasTimes asks for one drawn
 * frame per span in the same order. For picture subtitles, DecodedSpans reads the spans from a
 * list of frames already decoded. Both ways keep spans in time order and inside the picture's
 * running time, and no state is shared between calls.
 */
#include "handoff/SubtitleSpans.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>

namespace handoff {

namespace {

constexpr std::int64_t kFrameMs = 40;

// The carriage return is trimmed too, so scripts with Windows line ends match the same section
// names and fields. The result is a view into the caller's text, which must outlive it.
std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The last field takes the rest of the line, commas included: "a,b,c,d" with `most` 3 gives "a",
// "b" and "c,d". There is at least one field, even for an empty line.
std::vector<std::string_view> Fields(std::string_view line, std::size_t most) {
    std::vector<std::string_view> fields;
    while (fields.size() + 1 < most) {
        const auto comma = line.find(',');
        if (comma == std::string_view::npos) {
            break;
        }
        fields.push_back(Trim(line.substr(0, comma)));
        line.remove_prefix(comma + 1);
    }
    fields.push_back(Trim(line));
    return fields;
}

// "H:MM:SS.cc" (hundredths; any number of digits after the point).
std::optional<std::int64_t> AssClock(std::string_view text) {
    std::int64_t parts[3] = {0, 0, 0};
    int part = 0;
    std::size_t i = 0;
    // The limit on parts[part] stops a long row of digits before it can overflow. "0:01:02.34"
    // leaves 0, 1 and 2 here, 62000 ms; the fraction then adds 300 and 40.
    for (; i < text.size() && text[i] != '.'; ++i) {
        if (text[i] == ':' && part < 2) {
            ++part;
        } else if (text[i] >= '0' && text[i] <= '9' && parts[part] < 1000000) {
            parts[part] = parts[part] * 10 + (text[i] - '0');
        } else {
            return std::nullopt;
        }
    }
    if (part != 2) {
        return std::nullopt;
    }
    std::int64_t ms = ((parts[0] * 60 + parts[1]) * 60 + parts[2]) * 1000;
    std::int64_t scale = 100;
    // The first step skips the point; without one the loop does not run. Digits after the third
    // are not looked at.
    for (++i; i < text.size() && scale > 0; ++i, scale /= 10) {
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
        ms += (text[i] - '0') * scale;
    }
    return ms;
}

// Where Start and End stand among the fields of the [Events] section's Format line.
struct EventFormat {
    // These positions hold until a Format line is met, and for a name that line lacks.
    std::size_t start = 1;
    std::size_t end = 2;
    std::size_t fields = 10;
};

EventFormat FormatOf(std::string_view line) {
    EventFormat format;
    const std::vector<std::string_view> names = Fields(line, 64);
    // The count later limits the split of each Dialogue line, so commas in its last field stay
    // part of it.
    format.fields = names.size();
    for (std::size_t i = 0; i < names.size(); ++i) {
        format.start = names[i] == "Start" ? i : format.start;
        format.end = names[i] == "End" ? i : format.end;
    }
    return format;
}

// `changes` holds, for each time, the lines starting less the lines ending; the running sum is the
// number on screen. Lines at 1000-3000 and 2000-4000 give sums 1, 2, 1, 0 and the spans 1000-2000,
// 2000-3000 and 3000-4000. A time whose changes cancel out still cuts, as one line has replaced
// another there.
std::vector<Span> Joined(const std::map<std::int64_t, int> &changes) {
    std::vector<Span> spans;
    int on = 0;
    for (auto at = changes.begin(); at != changes.end(); ++at) {
        on += at->second;
        const auto next = std::next(at);
        if (on <= 0 || next == changes.end()) {
            continue;
        }
        // A short stretch extends the span before it only when the two touch; after a gap, or at
        // the start, it stands as its own span.
        if (next->first - at->first < kFrameMs && !spans.empty() &&
            spans.back().endMs == at->first) {
            spans.back().endMs = next->first;
        } else {
            spans.push_back({spans.size(), at->first, next->first});
        }
    }
    return spans;
}

}  // namespace

AssSpans AssDialogueSpans(std::string_view script, std::int64_t pictureMs) {
    AssSpans out;
    std::map<std::int64_t, int> changes;
    EventFormat format;
    bool events = false;
    std::istringstream lines{std::string(script)};
    for (std::string line; std::getline(lines, line);) {
        const std::string_view text = Trim(line);
        if (!text.empty() && text.front() == '[') {
            // Any other section heading ends the events, so lines elsewhere that look like
            // dialogue are not counted.
            events = text == "[Events]";
        } else if (events && text.rfind("Format:", 0) == 0) {
            format = FormatOf(text.substr(7));
        } else if (events && text.rfind("Dialogue:", 0) == 0) {
            ++out.lines;
            const std::vector<std::string_view> fields = Fields(text.substr(9), format.fields);
            const auto start =
                fields.size() > format.start ? AssClock(fields[format.start]) : std::nullopt;
            const auto end =
                fields.size() > format.end ? AssClock(fields[format.end]) : std::nullopt;
            // After cutting the end to the running time, this also drops lines of no length, lines
            // that end before they start and lines starting at or after the picture's end.
            if (!start || !end || std::min(*end, pictureMs) <= *start) {
                ++out.outside;
                continue;
            }
            ++changes[*start];
            --changes[std::min(*end, pictureMs)];
        }
    }
    out.spans = Joined(changes);
    return out;
}

std::string CanvasTimes(const std::vector<Span> &spans, const std::string &canvas) {
    std::string list = "ffconcat version 1.0\n";
    std::int64_t at = 0;  // microseconds
    char seconds[32];
    for (const Span &span : spans) {
        // The sum of two milliseconds times 500 is their middle in microseconds, with no rounding.
        // Spans 1000-2000 and 2000-4000 have middles at 1.5 s and 3 s, so the first two canvases
        // each last 1.500000.
        const std::int64_t middle = (span.startMs + span.endMs) * 500;
        std::snprintf(seconds, sizeof seconds, "%lld.%06lld",
                      static_cast<long long>((middle - at) / 1000000),
                      static_cast<long long>((middle - at) % 1000000));
        list += "file " + canvas + "\nduration " + seconds + "\n";
        at = middle;
    }
    // Each duration above belongs to the canvas before the next middle, so the last span still
    // needs its own canvas: one more entry than there are spans.
    return list + "file " + canvas + "\nduration 0.040000\n";
}

// An end of -1 marks a span still open. Each frame first closes the open span at its own time, and
// a repeat opens it again: one checksum at 1000 and 1040, then an empty picture at 3000, gives a
// single span 1000-3000.
std::vector<Span> DecodedSpans(std::string_view framecrc, std::int64_t pictureMs) {
    std::vector<Span> spans;
    std::string previous;
    std::size_t frame = 0;
    std::int64_t last = 0;
    std::istringstream lines{std::string(framecrc)};
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::vector<std::string_view> fields = Fields(line, 6);
        if (fields.size() < 6) {
            continue;
        }
        std::int64_t pts = 0;
        const auto [end, error] =
            std::from_chars(fields[2].data(), fields[2].data() + fields[2].size(), pts);
        if (error != std::errc() || end != fields[2].data() + fields[2].size()) {
            continue;  // not a frame's line
        }
        // Never before the last frame's time nor past the picture's end.
        const std::int64_t at = std::clamp(pts, last, std::max(last, pictureMs));
        // Times that run backwards are held at the latest one seen: 1000 followed by 900 counts as
        // 1000 again.
        last = at;
        if (!spans.empty() && spans.back().endMs < 0) {
            spans.back().endMs = at;  // the picture before ends here
        }
        const std::string checksum(fields[5]);
        if (checksum != previous && checksum != "0x00000000") {
            spans.push_back({frame, at, -1});
        } else if (checksum == previous && !spans.empty() && spans.back().endMs == at) {
            spans.back().endMs = -1;  // the same picture goes on
        }
        // Empty pictures are remembered as well, so a picture that returns after a blank starts a
        // new span.
        previous = checksum;
        // Repeats and empty pictures count too: Span::frame is the place among the decoded frames,
        // not among the spans.
        ++frame;
    }
    if (!spans.empty() && spans.back().endMs < 0) {
        spans.back().endMs = pictureMs;
    }
    // Spans of no length arise when two frames share a time or a picture starts at the clamped
    // end.
    std::erase_if(spans, [](const Span &span) { return span.endMs <= span.startMs; });
    return spans;
}

std::string SpumuxClock(std::int64_t ms) {
    // Rounding comes before the split so that it carries: 59996 ms becomes 6000 hundredths,
    // "0:01:00.00", not 60 seconds. Negative times count as 0.
    const std::int64_t hundredths = (std::max<std::int64_t>(ms, 0) + 5) / 10;
    char text[40];
    std::snprintf(
        text, sizeof text, "%lld:%02lld:%02lld.%02lld", static_cast<long long>(hundredths / 360000),
        static_cast<long long>(hundredths / 6000 % 60),
        static_cast<long long>(hundredths / 100 % 60), static_cast<long long>(hundredths % 100));
    return text;
}

}  // namespace handoff
