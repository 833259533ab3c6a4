// The options of what a set's discs keep of their titles (--menu, --no-menu, --chapters,
// --subtitles, --burn-subtitles): where they go, the usage error of each bad value word for
// word, and the values they give the plan.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/Check.h"
#include "cli/Options.h"
#include "cli/Parse.h"
#include "tests/cli/InProcess.h"

namespace {

using clitest::Result;
using clitest::RunCalc;

std::string Usage(const std::string &what) {
    return "discplan-calc: " + what + " (see discplan-calc --help)\n";
}

struct UsageCase {
    std::vector<std::string> args;
    const char *error;
};

// Each is a usage error before any file is read (the files named here do not exist).
TEST(CalcDiscChoices, BadValuesAndPlacesAreUsageErrors) {
    const std::vector<UsageCase> cases = {
        {{"--set", "--menu", "--no-menu", "a.mkv"},
         "--menu asks for a title menu and --no-menu for none: give one"},
        {{"--make", "d", "--set", "--no-menu", "--menu", "a.mkv"},
         "--menu asks for a title menu and --no-menu for none: give one"},
        {{"--set", "--chapters", "-1", "a.mkv"},
         "--chapters takes the minutes between chapter marks, 0 or more"},
        {{"--set", "--chapters", "-0.5", "a.mkv"},
         "--chapters takes the minutes between chapter marks, 0 or more"},
        {{"--set", "--chapters", "five", "a.mkv"},
         "--chapters: 'five' is not a valid floating point value."},
        {{"--set", "--chapters", "", "a.mkv"},
         "--chapters: '' is not a valid floating point value."},
        // The decimal symbol is the user's: a point where it is a comma is no number.
        {{"--set", "--chapters", "2,5", "a.mkv"},
         "--chapters: '2,5' is not a valid floating point value."},
        {{"--set", "--subtitles", "en,xx", "a.mkv"},
         "--subtitles takes languages of two or three letters such as de or ger; 'xx' is not "
         "one"},
        {{"--set", "--subtitles", "en,", "a.mkv"},
         "--subtitles takes languages of two or three letters such as de or ger; '' is not one"},
        {{"--set", "--burn-subtitles", "english", "a.mkv"},
         "--burn-subtitles takes languages of two or three letters such as de or ger; "
         "'english' is not one"},
        // Only a set's discs have menus, chapters and subtitle streams.
        {{"--menu"}, "--menu goes with --set or --make"},
        {{"--no-menu", "--duration", "90"}, "--no-menu goes with --set or --make"},
        {{"--chapters", "5", "--ffmpeg"}, "--chapters goes with --set or --make"},
        {{"--subtitles", "de", "--check-fit", "a.mkv"}, "--subtitles goes with --set or --make"},
        {{"--burn-subtitles", "de", "--source", "a.mkv"},
         "--burn-subtitles goes with --set or --make"},
    };
    for (const UsageCase &c : cases) {
        const Result r = RunCalc(c.args);
        EXPECT_EQ(r.code, 2) << c.error;
        EXPECT_EQ(r.out, "") << c.error;
        EXPECT_EQ(r.err, Usage(c.error));
    }
}

// A batch line takes them as keys and says the same, in English, and the batch goes on.
TEST(CalcDiscChoices, BatchLinesSayTheSameUsageErrors) {
    const Result r = RunCalc({"--batch"},
                             "{\"set\": true, \"menu\": true, \"no-menu\": true, "
                             "\"files\": [\"a.mkv\"]}\n"
                             "{\"chapters\": 5}\n"
                             "{\"set\": true, \"subtitles\": \"de,zz\", \"files\": [\"a.mkv\"]}\n");
    EXPECT_EQ(r.out,
              "{\"line\":1,\"ok\":false,\"error\":\"--menu asks for a title menu and --no-menu "
              "for none: give one\"}\n"
              "{\"line\":2,\"ok\":false,\"error\":\"--chapters goes with --set or --make\"}\n"
              "{\"line\":3,\"ok\":false,\"error\":\"--subtitles takes languages of two or three "
              "letters such as de or ger; 'zz' is not one\"}\n");
}

struct AcceptedCase {
    std::vector<std::string> args;
    const char *separator;
    std::optional<bool> menu;
    std::optional<double> chapterMinutes;
    bool allSubtitles;
    std::vector<std::string> subtitles;
    std::optional<std::string> burn;
};

// What the checks read from the options, which the plan and the steps take as they are.
TEST(CalcDiscChoices, AcceptedValuesReachTheRequest) {
    const std::vector<AcceptedCase> cases = {
        {{"--set", "a.mkv"}, ".", std::nullopt, std::nullopt, true, {}, std::nullopt},
        {{"--set", "--menu", "a.mkv"}, ".", true, std::nullopt, true, {}, std::nullopt},
        {{"--set", "--no-menu", "a.mkv"}, ".", false, std::nullopt, true, {}, std::nullopt},
        {{"--set", "--chapters", "0", "a.mkv"}, ".", std::nullopt, 0.0, true, {}, std::nullopt},
        {{"--set", "--chapters", "2.5", "a.mkv"}, ".", std::nullopt, 2.5, true, {}, std::nullopt},
        {{"--set", "--chapters=2,5", "a.mkv"}, ",", std::nullopt, 2.5, true, {}, std::nullopt},
        {{"--set", "--subtitles", "none", "a.mkv"},
         ".",
         std::nullopt,
         std::nullopt,
         false,
         {},
         std::nullopt},
        {{"--set", "--subtitles", "ALL", "a.mkv"},
         ".",
         std::nullopt,
         std::nullopt,
         true,
         {},
         std::nullopt},
        // Two and three letters alike, each language once.
        {{"--set", "--subtitles", "ger,en,deu", "a.mkv"},
         ".",
         std::nullopt,
         std::nullopt,
         false,
         {"de", "en"},
         std::nullopt},
        {{"--set", "--burn-subtitles", "fre", "a.mkv"},
         ".",
         std::nullopt,
         std::nullopt,
         true,
         {},
         "fr"},
        {{"--set", "--burn-subtitles=", "a.mkv"},
         ".",
         std::nullopt,
         std::nullopt,
         true,
         {},
         std::nullopt},
        // --make makes a single --source as a set: the options go with it too.
        {{"--make", "d", "--source", "a.mkv", "--no-menu", "--chapters", "10"},
         ".",
         false,
         10.0,
         true,
         {},
         std::nullopt},
    };
    for (const AcceptedCase &c : cases) {
        const std::string said = testing::PrintToString(c.args);
        cli::Options options;
        cli::Parse(c.args, options);
        cli::Request request;
        ASSERT_NO_THROW(request = cli::Check(options, c.separator)) << said;
        EXPECT_EQ(request.disc.menu, c.menu) << said;
        EXPECT_EQ(request.disc.chapterMinutes, c.chapterMinutes) << said;
        EXPECT_EQ(request.disc.subtitles.all, c.allSubtitles) << said;
        EXPECT_EQ(request.disc.subtitles.languages, c.subtitles) << said;
        EXPECT_EQ(request.disc.burn, c.burn) << said;
    }
}

}  // namespace
