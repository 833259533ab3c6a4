/*
 * Turns a choice of chapter sources into one list of start times and writes that list in three
 * text forms. ChapterStarts picks a single source, sorts its marks and keeps those that pass the
 * spacing, end and count checks. The three writers do no checking of their own, so they rely on
 * getting its ascending list that begins at 0.
 */
#include "handoff/Chapters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace handoff {

namespace {

std::vector<Milliseconds> EveryMinutes(double minutes, Milliseconds length) {
    std::vector<Milliseconds> starts;
    // Written as a negation so that NaN is refused along with zero and negatives.
    if (!(minutes > 0) || !std::isfinite(minutes)) {
        return starts;
    }
    const double step = minutes * 60000;
    // A count, not a sum: the marks stay on their minutes however many there are.
    for (std::size_t n = 1; n < kMaxChapters; ++n) {
        // Counting from 1 leaves the start at 0 to ChapterStarts. The comparison with the length
        // comes before rounding, so a huge step ends the loop instead of reaching llround.
        const double at = step * static_cast<double>(n);
        if (at >= static_cast<double>(length.count())) {
            break;
        }
        starts.emplace_back(static_cast<Milliseconds::rep>(std::llround(at)));
    }
    return starts;
}

// Splits by integer division, so nothing is rounded: 3725042 ms is "1:02:05.042" with hours and
// "3725.042" without. Expects a time of 0 or more, since a negative one would put signs inside the
// fields.
std::string Clock(Milliseconds at, bool hours) {
    const long long ms = at.count();
    char text[48];
    if (hours) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%03lld", ms / 3600000, ms / 60000 % 60,
                      ms / 1000 % 60, ms % 1000);
    } else {
        std::snprintf(text, sizeof text, "%lld.%03lld", ms / 1000, ms % 1000);
    }
    return text;
}

}  // namespace

std::vector<Milliseconds> ChapterStarts(const ChapterInputs &inputs) {
    std::vector<Milliseconds> marks;
    // A chosen 0 still takes this branch and yields no marks, leaving the title with its start at
    // 0 alone.
    if (inputs.minutes) {
        marks = EveryMinutes(*inputs.minutes, inputs.length);
    } else if (!inputs.ownStarts.empty()) {
        marks = inputs.ownStarts;
    } else {
        marks = EveryMinutes(inputs.defaultMinutes, inputs.length);
    }
    // Each mark is compared only with the last one kept, so the spacing check needs ascending
    // order.
    std::sort(marks.begin(), marks.end());
    std::vector<Milliseconds> starts{Milliseconds{0}};
    for (const Milliseconds mark : marks) {
        // A length of 0 or less switches the end check off. Otherwise, in a title of 601000 ms, a
        // mark at 600000 is dropped because the limit is 599500.
        const bool beforeEnd =
            inputs.length <= Milliseconds{0} || mark < inputs.length - kEndMargin;
        // Marks a moment apart (a file's chapter at 0.01 s) make a chapter nobody can reach.
        const bool apart = mark - starts.back() >= Milliseconds{1000};
        // Duplicates and negative marks fail `apart`, and past the cap the earliest marks are the
        // ones kept.
        if (beforeEnd && apart && starts.size() < kMaxChapters) {
            starts.push_back(mark);
        }
    }
    return starts;
}

std::string DvdAuthorChapters(const std::vector<Milliseconds> &starts) {
    std::string list;
    for (const Milliseconds start : starts) {
        list += (list.empty() ? "" : ",") + Clock(start, true);
    }
    return list;
}

std::string VcdEntries(const std::vector<Milliseconds> &starts, const std::string &indent) {
    std::string entries;
    for (const Milliseconds start : starts) {
        if (start > Milliseconds{0}) {
            entries += indent + "<entry>" + Clock(start, false) + "</entry>\n";
        }
    }
    return entries;
}

std::string FfMetadataChapters(const std::vector<Milliseconds> &starts, Milliseconds length) {
    std::string text = ";FFMETADATA1\n";
    for (std::size_t i = 0; i < starts.size(); ++i) {
        // A chapter runs to the next start. The last runs to the title's length, or to its own
        // start when the length is smaller, so END never precedes START.
        const Milliseconds end =
            i + 1 < starts.size() ? starts[i + 1] : std::max(length, starts[i]);
        text += "[CHAPTER]\nTIMEBASE=1/1000\nSTART=" + std::to_string(starts[i].count()) +
                "\nEND=" + std::to_string(end.count()) + "\ntitle=Chapter " +
                std::to_string(i + 1) + "\n";
    }
    return text;
}

}  // namespace handoff
