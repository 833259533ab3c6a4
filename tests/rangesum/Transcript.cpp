/*
 * Builds the expected answer text and checks the information screens in a transcript.
 * MaskInformationScreens looks for the top edge of a banner, lets InformationScreenEnd walk
 * through the screen with a Reader, and puts text::kInfo in place of each screen that passes.
 * Tests can then compare whole transcripts without spelling out the banner, the credit or the
 * addresses.
 */
#include "Transcript.h"

#include <algorithm>
#include <regex>

std::string Answer(std::string_view shown) {
    std::string result(" The answer is: ");
    result += shown;
    result += text::kMenu;
    return result;
}

namespace {

constexpr std::size_t kBannerWidth = 37;
constexpr std::size_t kBannerLines = 16;

// A cursor over the output. A failed Take or Line leaves `pos` where it was, and a successful one
// never moves it past the end of the text, which substr relies on. It holds only a view, so the
// output must outlive it.
struct Reader {
    std::string_view text;
    std::size_t pos = 0;

    bool Take(std::string_view expected) {
        if (text.substr(pos, expected.size()) != expected) {
            return false;
        }
        pos += expected.size();
        return true;
    }
    // The next line without its newline; false when no newline follows.
    bool Line(std::string_view &line) {
        const std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            return false;
        }
        line = text.substr(pos, end - pos);
        pos = end + 1;
        return true;
    }
};

bool IsGroundLine(std::string_view line) {
    return line.size() == kBannerWidth &&
           std::all_of(line.begin(), line.end(), [](char c) { return c == '#'; });
}

// Checks the screen that starts at `at` (its leading newline); returns its end, or npos with
// the reason in `why`.
std::size_t InformationScreenEnd(std::string_view output, std::size_t at, std::string &why) {
    Reader in{output, at};
    if (!in.Take("\n")) {
        why = "no newline before the banner";
        return std::string_view::npos;
    }
    // Set once any banner line contains a blank. Without it, a solid block of '#' would pass all
    // the line checks.
    bool lettering = false;
    for (std::size_t i = 0; i < kBannerLines; ++i) {
        std::string_view line;
        if (!in.Line(line) || line.size() != kBannerWidth ||
            line.find_first_not_of("# ") != std::string_view::npos) {
            why = "banner line " + std::to_string(i + 1) + " is not 37 of '#' and ' '";
            return std::string_view::npos;
        }
        // The first and last lines must be solid; the 14 between them need '#' only in their first
        // and last columns.
        const bool edge = i == 0 || i + 1 == kBannerLines;
        if (edge && !IsGroundLine(line)) {
            why = "banner line " + std::to_string(i + 1) + " is not all '#'";
            return std::string_view::npos;
        }
        if (!edge && (line.front() != '#' || line.back() != '#')) {
            why = "banner line " + std::to_string(i + 1) + " does not stand on a '#' ground";
            return std::string_view::npos;
        }
        lettering = lettering || line.find(' ') != std::string_view::npos;
    }
    if (!lettering) {
        why = "banner has no lettering";
        return std::string_view::npos;
    }
    std::string_view credit;
    // After the 22 blanks comes a text that ends in a date such as "(May 2001)" or "(2001)": the
    // letters and the blank before the four digits are optional. Being static, the pattern is
    // compiled only once.
    static const std::regex kCredit(R"( {22}\S.* \([A-Za-z]* ?[0-9]{4}\))");
    if (!in.Take("\n") || !in.Line(credit) ||
        !std::regex_match(credit.begin(), credit.end(), kCredit)) {
        why = "credit line is not 22 blanks and a sentence with a date in parentheses";
        return std::string_view::npos;
    }
    if (!in.Take("Version 1.0\n\n")) {
        why = "no \"Version 1.0\" line";
        return std::string_view::npos;
    }
    static const std::regex kAddress(R"([A-Za-z0-9._-]+@example\.(com|org|net))");
    std::string_view liked;
    std::string_view bugs;
    // The order of the conditions matters: each Take and Line moves the reader on, and `liked` and
    // `bugs` are compared only after both lines have been read and matched.
    if (!in.Take("       If you liked this program, email me at: ") || !in.Line(liked) ||
        !std::regex_match(liked.begin(), liked.end(), kAddress) ||
        !in.Take("       If you found bugs and wish to report them: ") || !in.Line(bugs) ||
        !std::regex_match(bugs.begin(), bugs.end(), kAddress) || liked == bugs) {
        why = "feedback lines are not two different addresses on example domains";
        return std::string_view::npos;
    }
    if (!in.Take("       If you hated this program and wish to tell me: we won't go there :) ")) {
        why = "last feedback line differs";
        return std::string_view::npos;
    }
    // The last text has no newline of its own, so this is the byte right after it, where the
    // caller goes on copying.
    return in.pos;
}

}  // namespace

std::string MaskInformationScreens(std::string_view output, std::vector<std::string> &problems) {
    // Only the solid first line marks a screen, so a screen whose top edge is damaged is not found
    // here and stays in the returned text as it is.
    const std::string start = "\n" + std::string(kBannerWidth, '#') + "\n";
    std::string masked;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = output.find(start, from);
        if (at == std::string_view::npos) {
            break;
        }
        std::string why;
        const std::size_t end = InformationScreenEnd(output, at, why);
        if (end == std::string_view::npos) {
            problems.push_back("information screen at byte " + std::to_string(at) + ": " + why);
            // `from` still points before the faulty screen, so the rest of the output, that screen
            // included, is appended unmasked. Later screens are not examined.
            break;
        }
        // Copies what lies between the last screen and this one: "ab", a screen and "cd" become
        // "ab<information screen>cd".
        masked.append(output.substr(from, at - from));
        masked.append(text::kInfo);
        from = end;
    }
    masked.append(output.substr(from));
    return masked;
}
