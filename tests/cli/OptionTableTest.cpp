// discplan-calc's option table is the one list of options: the help, the bash completion and
// the manual page name exactly its options, and the choices of a media type follow the engine's
// media table wherever they are listed.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "calc/Media.h"
#include "cli/Command.h"
#include "cli/Help.h"
#include "cli/OptionTable.h"
#include "tests/support/Programs.h"

namespace {

using cli::OptionRow;
using cli::OptionTable;

std::string ReadSource(const std::string &path) {
    std::ifstream file(std::string(DISCPLAN_SOURCE_DIR) + "/" + path);
    EXPECT_TRUE(file) << path;
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::set<std::string> Matches(const std::string &text, const std::regex &pattern) {
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
         it != std::sregex_iterator(); ++it) {
        found.insert((*it)[1].str());
    }
    return found;
}

// What the bash completion offers for the words typed, with this build's program on the path,
// after the shell lines of `prelude` (a language to set, say).
std::string Complete(const std::string &words, const std::string &prelude = "") {
    const std::string program = DISCPLAN_CALC_EXE;
    char path[] = "/tmp/discplan-completion-XXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    std::ofstream(path) << "PATH='" << program.substr(0, program.rfind('/')) << "':$PATH\n"
                        << prelude << "\n"
                        << "source '" DISCPLAN_SOURCE_DIR "/completions/discplan-calc'\n"
                        << "COMP_WORDS=(discplan-calc " << words << ")\n"
                        << "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
                        << "_discplan_calc\n"
                        << "echo \"${COMPREPLY[*]}\"\n";
    close(fd);
    const testsupport::Ran ran = testsupport::RunProgram({"bash", path});
    EXPECT_EQ(ran.code, 0) << ran.err;
    unlink(path);
    return ran.out;
}

std::set<std::string> TableOptions() {
    std::set<std::string> names;
    for (const OptionRow &row : OptionTable()) {
        names.insert(row.name);
    }
    return names;
}

std::string Help() {
    std::ostringstream out, err;
    EXPECT_EQ(cli::RunCalcCommand({"--help"}, ".", out, err), 0);
    return out.str();
}

TEST(OptionTable, HelpCompletionAndManualPageNameExactlyItsOptions) {
    const std::set<std::string> table = TableOptions();
    // Option names as each place spells them.
    EXPECT_EQ(Matches(Help(), std::regex(R"(^  (?:-h, )?--([a-z-]+))", std::regex::multiline)),
              table);
    EXPECT_EQ(Matches(Complete("--"), std::regex(R"(--([a-z-]+))")), table);
    EXPECT_EQ(
        Matches(ReadSource("man/discplan-calc.1.in"),
                std::regex(R"(^\.B[IR]? (?:\\-h ", " )?\\-\\-([a-z\\-]+))", std::regex::multiline)),
        [&] {
            // The manual page escapes the hyphens of a name.
            std::set<std::string> escaped;
            for (const std::string &name : table) {
                escaped.insert(std::regex_replace(name, std::regex("-"), "\\-"));
            }
            return escaped;
        }());
}

// After an option that takes one of a list, the completion offers the list, which it reads from
// the help: in every language, whether the description follows the option or the next line.
TEST(OptionTable, CompletionOffersTheChoicesInEveryLanguage) {
    for (const char *language : {"", "export LANG=de_DE.UTF-8", "export LANG=ru_RU.UTF-8"}) {
        EXPECT_EQ(Complete("--media ''", language), "DVD cDVD SVCD DivX\n") << language;
        EXPECT_EQ(Complete("--unit M", language), "MB\n") << language;
        EXPECT_EQ(Complete("--tv ''", language), "pal ntsc\n") << language;
        // The placeholder of a list of languages is left out.
        EXPECT_EQ(Complete("--subtitles ''", language), "all none\n") << language;
        EXPECT_EQ(Complete("--chapters ''", language), "\n") << language;
        // An option that takes a free text offers nothing.
        EXPECT_EQ(Complete("--duration ''", language), "\n") << language;
    }
    // A help whose option is too wide for its column, its description on the next line.
    const std::string wide =
        "discplan-calc() { printf '%s\\n' '  --media DVD|cDVD|SVCD|DivX|Blu-ray-Disc' "
        "'                              media type' '  --json  print JSON'; }";
    EXPECT_EQ(Complete("--media ''", wide), "DVD cDVD SVCD DivX Blu-ray-Disc\n");
}

TEST(OptionTable, EveryMediaTypeListIsTheMediaTable) {
    std::string names;
    for (const calc::MediaType &media : calc::kMediaTypes) {
        names += (names.empty() ? "" : "|") + std::string(media.name);
    }
    // The completion takes its choices from the help; the manual page is made from the table.
    EXPECT_NE(Help().find("--media " + names + " "), std::string::npos);
    std::ifstream page(DISCPLAN_MANUAL_PAGE);
    const std::string manual{std::istreambuf_iterator<char>(page), {}};
    EXPECT_NE(manual.find(".BR \\-\\-media \" " + names + "\""), std::string::npos);
    // A media type with a maximum names an output the window has, and nothing else does.
    for (const calc::MediaType &media : calc::kMediaTypes) {
        if (media.maxLabel) {
            EXPECT_TRUE(calc::kControlNames[static_cast<std::size_t>(*media.maxLabel)].output)
                << media.name;
        }
    }
}

struct WrapCase {
    const char *text;
    std::size_t width;
    std::vector<std::string> lines;
};

// The help's paragraphs and descriptions are broken at spaces, counting characters rather than
// bytes; a word is never cut.
TEST(OptionTable, WrapBreaksAtSpacesWithinTheWidth) {
    const std::vector<WrapCase> cases = {
        {"", 10, {""}},
        {"one two three", 13, {"one two three"}},
        {"one two three", 12, {"one two", "three"}},
        {"one two three", 7, {"one two", "three"}},
        {"one two three", 6, {"one", "two", "three"}},
        // A word wider than the line stands alone rather than being cut.
        {"a unbreakableword b", 5, {"a", "unbreakableword", "b"}},
        // Runs of spaces and spaces at the ends do not make empty words.
        {"  one   two  ", 20, {"one two"}},
        // The text's own line breaks stay; a final one ends the text.
        {"first line\nsecond line\n", 40, {"first line", "second line"}},
        {"one\n\ntwo", 40, {"one", "", "two"}},
        // Nine Cyrillic letters take nine columns though they are 18 bytes.
        {"абвгдеёжз абв", 13, {"абвгдеёжз абв"}},
        {"абвгдеёжз абв", 12, {"абвгдеёжз", "абв"}},
        // A no-break space keeps its neighbours on one line.
        {"sur un shell\u00a0; la suite", 13, {"sur un", "shell\u00a0; la", "suite"}},
    };
    for (const WrapCase &c : cases) {
        EXPECT_EQ(cli::WrapText(c.text, c.width), c.lines) << c.text << " in " << c.width;
    }
    EXPECT_EQ(cli::Columns("Größe"), 5U);
    EXPECT_EQ(cli::Columns("«\u00a0x\u00a0»"), 5U);
}

TEST(OptionTable, InputsAreSetByOneOptionEach) {
    std::set<calc::Control> inputs;
    for (const OptionRow &row : OptionTable()) {
        if (row.input) {
            EXPECT_TRUE(inputs.insert(*row.input).second) << row.name;
            EXPECT_FALSE(calc::kControlNames[static_cast<std::size_t>(*row.input)].output)
                << row.name;
            EXPECT_EQ(row.flag, nullptr) << row.name;
        }
    }
}

}  // namespace
