/*
 * Reads SubRip text into cues and turns them into plain, wrapped cues that follow one another in
 * time. CleanSrt drives the work: it parses the cues, strips each one's markup, lets Untangled
 * settle the times, then wraps and splits what is left and writes it out as SubRip again. Text is
 * decoded from UTF-8 to code points for cleaning and wrapping, so widths count characters and no
 * cut falls inside a byte sequence. The cleaning must come before Untangled, which drops a cue by
 * its empty text, and the wrapping after it, because merging adds lines to a cue.
 */
#include "handoff/SubtitlesSrt.h"

#include <algorithm>
#include <cstdio>

namespace handoff {

namespace {

// A CR LF pair and a lone CR both become one '\n', so the later code has a single line end to
// split at; a leading UTF-8 byte order mark is dropped.
std::string NormalisedLineEnds(std::string_view srt) {
    if (srt.substr(0, 3) == "\xEF\xBB\xBF") {
        srt.remove_prefix(3);
    }
    std::string text;
    text.reserve(srt.size());
    for (std::size_t i = 0; i < srt.size(); ++i) {
        if (srt[i] == '\r') {
            text += '\n';
            i += (i + 1 < srt.size() && srt[i + 1] == '\n') ? 1 : 0;
        } else {
            text += srt[i];
        }
    }
    return text;
}

// "[-]H:MM:SS,mmm" (a point for the comma too); false when it is not such a time.
bool ParseTime(std::string_view text, std::int64_t &ms) {
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    if (first == std::string_view::npos) {
        return false;
    }
    const std::string t(text.substr(first, last - first + 1));
    long long h = 0, m = 0, s = 0, f = 0;
    char sep = 0;
    int used = 0;
    // The sign is taken off first and put back on the whole time: read as part of the hours, the
    // minus of "-00:00:01,500" would be lost in a zero. Here it gives -1500.
    const bool negative = !t.empty() && t[0] == '-';
    const char *from = t.c_str() + (negative ? 1 : 0);
    // %n is not counted in sscanf's result, so five means that every number and the separator were
    // read. `used` then has to point at the end of the string, which refuses text left over after
    // the time.
    if (std::sscanf(from, "%lld:%2lld:%2lld%c%3lld%n", &h, &m, &s, &sep, &f, &used) != 5 ||
        (sep != ',' && sep != '.') || from[used] != '\0' || h < 0 || h > 99999 || m > 59 ||
        s > 59) {
        return false;
    }
    // Fewer than three digits are tenths or hundredths.
    const std::size_t digits = t.size() - t.find_last_of(",.") - 1;
    // The digits are counted in the string because the number alone cannot tell ",5" from ",005":
    // "00:00:01,5" has one digit, so 5 becomes 500 and the time 1500 ms.
    f *= digits == 1 ? 100 : digits == 2 ? 10 : 1;
    ms = ((h * 60 + m) * 60 + s) * 1000 + f;
    ms = negative ? -ms : ms;
    return true;
}

// On false, `cue` may already hold a start time, so the caller must discard it; ParseSrt uses a
// fresh cue for each line.
bool ParseTiming(std::string_view line, SrtCue &cue) {
    const auto arrow = line.find("-->");
    if (arrow == std::string_view::npos) {
        return false;
    }
    std::string_view end = line.substr(arrow + 3);
    // Position hints some files put after the end time ("X1:... Y1:...") are dropped.
    const auto hint = end.find_first_not_of(' ');
    if (hint != std::string_view::npos) {
        const auto space = end.find(' ', hint);
        end = end.substr(0, space);
    }
    return ParseTime(line.substr(0, arrow), cue.startMs) && ParseTime(end, cue.endMs);
}

}  // namespace

// A timing line opens a cue wherever it stands, and a blank line closes it. Text outside a cue is
// skipped, which is how the number above a timing line disappears once a blank line has ended the
// cue before.
std::vector<SrtCue> ParseSrt(std::string_view srt) {
    const std::string text = NormalisedLineEnds(srt);
    std::vector<SrtCue> cues;
    bool inCue = false;
    std::size_t at = 0;
    // `<=` lets the last line be read when no line end follows it; `at` then becomes size + 1 and
    // ends the loop.
    while (at <= text.size()) {
        const std::size_t nl = std::min(text.find('\n', at), text.size());
        const std::string_view line(text.data() + at, nl - at);
        at = nl + 1;
        SrtCue cue;
        if (ParseTiming(line, cue)) {
            cues.push_back(cue);
            inCue = true;
        } else if (line.find_first_not_of(" \t") == std::string_view::npos) {
            inCue = false;
        } else if (inCue) {
            std::string &body = cues.back().text;
            body += (body.empty() ? "" : "\n") + std::string(line);
        }
    }
    return cues;
}

namespace {

// Expects a valid code point, as Decode delivers. U+00E9, for example, takes the two-byte branch
// and gives C3 A9.
void AppendUtf8(std::string &out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The code points of a text; an invalid sequence gives U+FFFD and moves on by one byte.
std::u32string Decode(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits tell the sequence's length; 0 marks a byte that cannot start
        // one, such as a stray continuation byte.
        const std::size_t length = b < 0x80         ? 1
                                   : (b >> 5) == 6  ? 2
                                   : (b >> 4) == 14 ? 3
                                   : (b >> 3) == 30 ? 4
                                                    : 0;
        char32_t c = length == 1   ? b
                     : length == 2 ? (b & 0x1F)
                     : length == 3 ? (b & 0x0F)
                                   : (b & 7);
        bool valid = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        // The least code point each length may carry, indexed by length, refuses overlong forms:
        // C0 AF decodes to 0x2F, below 0x80, and so gives two U+FFFD, one for each byte.
        static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && c >= kLeast[length] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
        out += valid ? c : U'\uFFFD';
        // Only one byte is skipped after an error, so that a good character behind a broken
        // sequence survives: E2 41 gives U+FFFD and then "A".
        i += valid ? length : 1;
    }
    return out;
}

// '\n' is spared because PlainLines splits at it. A tab counts as a control here, so PlainLines
// has to turn it into a space before asking.
bool IsControl(char32_t c) {
    return (c < 0x20 && c != U'\n') || (c >= 0x7F && c < 0xA0) || c == U'\uFEFF';
}

// Where markup that starts at `i` ends (one past it), or `i` when none starts there: an HTML-like
// tag ("<i>", "</font>") or an ASS override block ("{\an8}").
std::size_t MarkupEnd(const std::u32string &text, std::size_t i) {
    const char32_t c = text[i];
    if (c == U'{' && i + 1 < text.size() && text[i + 1] == U'\\') {
        const auto close = text.find(U'}', i);
        return close == std::u32string::npos ? i : close + 1;
    }
    if (c == U'<') {
        std::size_t k = i + 1 + (i + 1 < text.size() && text[i + 1] == U'/' ? 1 : 0);
        // Setting bit 0x20 folds capitals to small letters. A letter is required so that "<3" or
        // "a < b" stays as text.
        const bool letter =
            k < text.size() && ((text[k] | 0x20) >= U'a' && (text[k] | 0x20) <= U'z');
        const auto close = text.find(U'>', i);
        const auto newline = text.find(U'\n', i);
        // The tag must close on its own line; with no newline left, `newline` is npos, the largest
        // value, and the comparison still holds.
        if (letter && close != std::u32string::npos && close < newline) {
            return close + 1;
        }
    }
    return i;
}

// The cue's text as plain lines of code points, empty lines gone.
std::vector<std::u32string> PlainLines(std::string_view text) {
    const std::u32string in = Decode(text);
    std::u32string plain;
    for (std::size_t i = 0; i < in.size();) {
        // Markup is tested first, so the backslashes inside an override block go with the block
        // and are not taken for "\N" or "\h".
        if (const std::size_t end = MarkupEnd(in, i); end != i) {
            i = end;
        } else if (in[i] == U'\\' && i + 1 < in.size() &&
                   (in[i + 1] == U'N' || in[i + 1] == U'n')) {
            plain += U'\n';
            i += 2;
        } else if (in[i] == U'\\' && i + 1 < in.size() && in[i + 1] == U'h') {
            plain += U' ';
            i += 2;
        } else if (in[i] == U'\t') {
            plain += U' ';
            ++i;
        } else {
            plain += IsControl(in[i]) ? std::u32string() : std::u32string(1, in[i]);
            ++i;
        }
    }
    std::vector<std::u32string> lines;
    std::size_t at = 0;
    while (at <= plain.size()) {
        const std::size_t nl = std::min(plain.find(U'\n', at), plain.size());
        std::u32string line = plain.substr(at, nl - at);
        at = nl + 1;
        const auto first = line.find_first_not_of(U' ');
        // Lines are trimmed of spaces at both ends and blank ones dropped. Wrap relies on the
        // first, and the written SubRip on the second, since a blank line would end the cue there.
        if (first != std::u32string::npos) {
            lines.push_back(line.substr(first, line.find_last_not_of(U' ') - first + 1));
        }
    }
    return lines;
}

// A line broken at spaces into lines of at most `width` characters; a longer word is cut.
void Wrap(const std::u32string &line, std::size_t width, std::vector<std::u32string> &out) {
    std::u32string rest = line;
    while (rest.size() > width) {
        // The search includes index `width`, so a line may be filled exactly: at width 5, "hello
        // world" is cut at the space at index 5 into "hello" and "world". The width must be at
        // least 1, or nothing would be removed and the loop would not end.
        std::size_t cut = rest.rfind(U' ', width);
        const bool atSpace = cut != std::u32string::npos && cut > 0;
        cut = atSpace ? cut : width;
        out.push_back(rest.substr(0, cut));
        rest.erase(0, cut + (atSpace ? 1 : 0));
        const auto first = rest.find_first_not_of(U' ');
        rest.erase(0, first == std::u32string::npos ? rest.size() : first);
    }
    if (!rest.empty()) {
        out.push_back(rest);
    }
}

// Joins the lines from `from` up to but not including `to`, with '\n' between them and none at the
// end.
std::string Encode(const std::vector<std::u32string> &lines, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i) {
        out += i > from ? "\n" : "";
        for (const char32_t c : lines[i]) {
            AppendUtf8(out, c);
        }
    }
    return out;
}

// Cues of a time line without overlaps: cues that start together become one; a cue ends when
// the next begins.
std::vector<SrtCue> Untangled(std::vector<SrtCue> cues, const SrtLimits &limits,
                              CleanedSrt &report) {
    // A stable sort keeps cues with the same start in file order, so their merged text reads in
    // that order.
    std::stable_sort(cues.begin(), cues.end(),
                     [](const SrtCue &a, const SrtCue &b) { return a.startMs < b.startMs; });
    std::vector<SrtCue> kept;
    for (SrtCue &cue : cues) {
        const bool late = limits.pictureEndMs > 0 && cue.startMs >= limits.pictureEndMs;
        if (cue.text.empty() || cue.endMs <= std::max<std::int64_t>(cue.startMs, 0) || late) {
            ++report.dropped;
            continue;
        }
        // Clipping comes before the comparison of starts, so a cue from -500 ms is moved to 0 and
        // merges with another that starts at 0.
        if (cue.startMs < 0 || (limits.pictureEndMs > 0 && cue.endMs > limits.pictureEndMs)) {
            cue.startMs = std::max<std::int64_t>(cue.startMs, 0);
            cue.endMs =
                limits.pictureEndMs > 0 ? std::min(cue.endMs, limits.pictureEndMs) : cue.endMs;
            ++report.shortened;
        }
        if (!kept.empty() && kept.back().startMs == cue.startMs) {
            kept.back().text += "\n" + cue.text;
            kept.back().endMs = std::max(kept.back().endMs, cue.endMs);
            continue;
        }
        // Equal starts were merged above, so the earlier cue begins strictly before this one and
        // keeps some time: 1000-5000 followed by 3000-6000 becomes 1000-3000.
        if (!kept.empty() && kept.back().endMs > cue.startMs) {
            kept.back().endMs = cue.startMs;
            ++report.shortened;
        }
        kept.push_back(std::move(cue));
    }
    return kept;
}

}  // namespace

CleanedSrt CleanSrt(std::string_view srt, const SrtLimits &limits) {
    CleanedSrt cleaned;
    std::vector<SrtCue> cues = ParseSrt(srt);
    for (SrtCue &cue : cues) {
        const std::vector<std::u32string> lines = PlainLines(cue.text);
        // A cue of nothing but markup ends up with empty text here, which makes Untangled drop and
        // count it.
        cue.text = Encode(lines, 0, lines.size());
    }
    // A limit of 0 is raised to 1, for Wrap's sake here and to avoid a division by zero with
    // `most` below.
    const std::size_t width = std::max<std::size_t>(limits.lineCharacters, 1);
    const std::size_t most = std::max<std::size_t>(limits.cueLines, 1);
    for (const SrtCue &cue : Untangled(std::move(cues), limits, cleaned)) {
        std::vector<std::u32string> lines;
        for (const std::u32string &line : PlainLines(cue.text)) {
            Wrap(line, width, lines);
        }
        // Too many lines for the screen: shown in parts that share the cue's time.
        const std::size_t parts = (lines.size() + most - 1) / most;
        const std::int64_t length = cue.endMs - cue.startMs;
        for (std::size_t p = 0; p < parts; ++p) {
            SrtCue part;
            // Multiplying before dividing makes each part end exactly where the next begins, and
            // the last one at the cue's own end. Seven lines at three a part make 3 parts; over
            // 1000 ms they start at 0, 333 and 666 after the cue's start and show 3, 3 and 1
            // lines.
            part.startMs = cue.startMs +
                           length * static_cast<std::int64_t>(p) / static_cast<std::int64_t>(parts);
            part.endMs = cue.startMs + length * static_cast<std::int64_t>(p + 1) /
                                           static_cast<std::int64_t>(parts);
            part.text = Encode(lines, p * most, std::min(lines.size(), (p + 1) * most));
            cleaned.cues.push_back(std::move(part));
        }
    }
    cleaned.text = WriteSrt(cleaned.cues);
    return cleaned;
}

// Numbers the cues from 1 and closes each with a blank line. Times should be zero or more, as
// CleanSrt's are, since a negative one would put minus signs inside the clock; 3723004 ms is
// written as 01:02:03,004.
std::string WriteSrt(const std::vector<SrtCue> &cues) {
    std::string out;
    char time[64];
    const auto clock = [&time](std::int64_t ms) {
        std::snprintf(time, sizeof time, "%02lld:%02lld:%02lld,%03lld",
                      static_cast<long long>(ms / 3600000), static_cast<long long>(ms / 60000 % 60),
                      static_cast<long long>(ms / 1000 % 60), static_cast<long long>(ms % 1000));
        return std::string(time);
    };
    for (std::size_t i = 0; i < cues.size(); ++i) {
        out += std::to_string(i + 1) + "\n" + clock(cues[i].startMs) + " --> " +
               clock(cues[i].endMs) + "\n" + cues[i].text + "\n\n";
    }
    return out;
}

}  // namespace handoff
