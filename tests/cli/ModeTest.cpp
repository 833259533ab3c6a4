// discplan-calc's modes and typed option values: which modes go together, which one wins, and
// the usage error each bad combination or value gives, word for word.

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/Command.h"
#include "cli/Options.h"
#include "tests/cli/InProcess.h"

namespace {

using cli::Mode;
using Json = nlohmann::json;

using clitest::Result;
using clitest::RunCalc;

std::string Usage(const std::string &what) {
    return "discplan-calc: " + what + " (see discplan-calc --help)\n";
}

struct UsageCase {
    std::vector<std::string> args;
    const char *error;
};

// Two modes that do not go together give the same sentence whatever their order, and the
// checks keep their order: the first fault found is the one said.
TEST(CalcModes, ModesThatDoNotGoTogetherAreOneUsageError) {
    const UsageCase cases[] = {
        {{"--ffmpeg", "--check-fit", "a.mpg"}, "--ffmpeg and --check-fit go one at a time"},
        {{"--check-fit", "--ffmpeg", "a.mpg"}, "--ffmpeg and --check-fit go one at a time"},
        {{"--set", "--check-fit", "a.mpg"}, "--set and --check-fit go one at a time"},
        {{"--check-fit", "--set", "a.mpg"}, "--set and --check-fit go one at a time"},
        {{"--set", "--ffmpeg", "--check-fit", "a.mpg"},
         "--ffmpeg and --check-fit go one at a time"},
        // --check-fit beside --set still needs its files; --tv needs an encode or a set.
        {{"--set", "--check-fit"}, "--check-fit needs the files to check"},
        {{"--set", "--check-fit", "--tv", "pal", "a.mpg"},
         "--set and --check-fit go one at a time"},
        {{"--check-fit", "--tv", "pal", "a.mpg"}, "--tv goes with --ffmpeg, --set or --make"},
        {{"--set", "--ffmpeg", "a.mpg"},
         "--set --ffmpeg needs --output DIR, the folder the discs are made in"},
        {{"--make", "d", "--source", "a.mpg", "--ffmpeg"},
         "--make runs the commands itself: --ffmpeg and --check-fit do not go with it"},
        {{"--make", "d", "--set", "--check-fit", "a.mpg"},
         "--set and --check-fit go one at a time"},
        {{"--make", "d", "--source", "a.mpg", "--discs", "2"},
         "--make puts one --source on one disc; use --set for more"},
        {{"--ffmpeg", "--set", "--overwrite", "a.mpg"},
         "--set makes its discs in a folder of their own and never replaces a file: "
         "--overwrite does not go with it"},
        // Operands only where a mode takes them.
        {{"--ffmpeg", "a.mpg"}, "unexpected argument 'a.mpg'"},
    };
    for (const UsageCase &c : cases) {
        const Result r = RunCalc(c.args);
        EXPECT_EQ(r.code, 2) << c.error;
        EXPECT_EQ(r.out, "") << c.error;
        EXPECT_EQ(r.err, Usage(c.error));
    }
}

// --help before --version before --batch, whatever else is given; nothing else is checked.
TEST(CalcModes, HelpThenVersionThenBatchWin) {
    const std::string help = RunCalc({"--help"}).out;
    const std::string version = RunCalc({"--version"}).out;
    const std::vector<std::vector<std::string>> helps = {
        {"--ffmpeg", "--check-fit", "--help"}, {"--version", "--help"}, {"--batch", "-h"}};
    for (const auto &args : helps) {
        const Result r = RunCalc(args);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.out, help);
        EXPECT_EQ(r.err, "");
    }
    const Result r = RunCalc({"--batch", "--version", "--set", "--check-fit"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, version);
    // A word that no option reads is refused before any of them.
    EXPECT_EQ(RunCalc({"--help", "stray"}).err, Usage("unexpected argument 'stray'"));
}

// The modes of the command line are each batch line's, and a line may turn one on or off; a
// line that asks for two that do not go together is refused like the command line.
TEST(CalcModes, BatchLinesTurnModesOnAndOff) {
    const Result r = RunCalc({"--batch", "--check-fit"},
                             "{\"set\": true, \"files\": [\"a.mpg\"]}\n"
                             "{\"ffmpeg\": true, \"files\": [\"a.mpg\"]}\n"
                             "{\"ffmpeg\": true, \"set\": true, \"files\": [\"a.mpg\"]}\n");
    EXPECT_EQ(r.code, 2);
    std::istringstream lines(r.out);
    std::vector<std::string> errors;
    for (std::string line; std::getline(lines, line);) {
        errors.push_back(Json::parse(line)["error"]);
    }
    EXPECT_EQ(errors, (std::vector<std::string>{"--set and --check-fit go one at a time",
                                                "--ffmpeg and --check-fit go one at a time",
                                                "--ffmpeg and --check-fit go one at a time"}));
    // --set --ffmpeg on the command line, a line without --ffmpeg: a plain set, which reads its
    // titles (and fails on the missing one) rather than asking for --output.
    const Result set = RunCalc({"--batch", "--set", "--ffmpeg"},
                               "{\"ffmpeg\": false, \"files\": \"/nonexistent/a.mpg\"}\n");
    EXPECT_EQ(set.code, 1);
    EXPECT_EQ(Json::parse(set.out)["error"].get<std::string>().rfind("--set: ", 0), 0u) << set.out;
}

struct AskCase {
    std::vector<std::pair<Mode, bool>> asked;  // in order
    Mode mode;
    std::optional<Mode> clash;
};

TEST(CalcModes, SwitchesMakeOneMode) {
    const AskCase cases[] = {
        {{}, Mode::Plan, std::nullopt},
        {{{Mode::Ffmpeg, true}}, Mode::Ffmpeg, std::nullopt},
        {{{Mode::Set, true}, {Mode::Ffmpeg, true}}, Mode::SetScript, std::nullopt},
        {{{Mode::Ffmpeg, true}, {Mode::Set, true}}, Mode::SetScript, std::nullopt},
        {{{Mode::Set, true}, {Mode::Ffmpeg, true}, {Mode::Set, false}}, Mode::Ffmpeg, std::nullopt},
        {{{Mode::Set, true}, {Mode::Ffmpeg, true}, {Mode::Ffmpeg, false}}, Mode::Set, std::nullopt},
        {{{Mode::Set, true}, {Mode::CheckFit, true}}, Mode::CheckFit, Mode::Set},
        {{{Mode::CheckFit, true}, {Mode::Ffmpeg, true}, {Mode::Set, true}},
         Mode::CheckFit,
         Mode::SetScript},
        {{{Mode::CheckFit, true}, {Mode::Ffmpeg, true}, {Mode::CheckFit, false}},
         Mode::Ffmpeg,
         std::nullopt},
        {{{Mode::CheckFit, true}, {Mode::Set, true}, {Mode::Set, false}},
         Mode::CheckFit,
         std::nullopt},
    };
    for (const AskCase &c : cases) {
        cli::Options options;
        for (const auto &[mode, on] : c.asked) {
            cli::Ask(options, mode, on);
        }
        EXPECT_EQ(options.mode, c.mode) << c.asked.size();
        EXPECT_EQ(options.clash, c.clash) << c.asked.size();
        EXPECT_EQ(cli::Asks(options, Mode::Set), c.mode == Mode::Set || c.mode == Mode::SetScript ||
                                                     (c.clash && *c.clash != Mode::Ffmpeg));
    }
}

// Values that are read into a type (a TV standard, a codec, what --solve finds and its
// bitrate) refuse a text that is none with the same sentences in every mode that reads them.
TEST(CalcModes, TypedValuesRefuseWhatTheyCannotRead) {
    const UsageCase cases[] = {
        {{"--ffmpeg", "--tv", "secam"}, "--tv takes pal or ntsc, not 'secam'"},
        {{"--ffmpeg", "--tv", "PAL"}, "--tv takes pal or ntsc, not 'PAL'"},
        {{"--set", "--ffmpeg", "--output", "d", "--tv", "secam", "a.mpg"},
         "--tv takes pal or ntsc, not 'secam'"},
        {{"--ffmpeg", "--codec", "vp9"}, "--codec takes mpeg4 or h264, not 'vp9'"},
        {{"--ffmpeg", "--codec", "h264"}, "--codec h264 is for DivX discs"},
        {{"--media", "DivX", "--codec", "h264"}, "--codec goes with --ffmpeg or --make"},
        {{"--solve", "tracks"}, "--solve needs --bitrate KBPS"},
        {{"--solve", "tracks", "--bitrate", "5000"},
         "--solve takes discs or duration, not 'tracks'"},
        {{"--solve", "discs", "--bitrate", "0"}, "--bitrate must be above 0"},
        {{"--solve", "discs", "--bitrate", "-5"}, "--bitrate must be above 0"},
        {{"--solve", "discs", "--bitrate", "5000", "--discs", "2"},
         "--solve discs finds --discs; do not give it"},
        {{"--solve", "duration", "--bitrate", "5000", "--duration", "90"},
         "--solve duration finds --duration; do not give it"},
        {{"--bitrate", "5000"}, "--bitrate goes with --solve"},
    };
    for (const UsageCase &c : cases) {
        const Result r = RunCalc(c.args);
        EXPECT_EQ(r.code, 2) << c.error;
        EXPECT_EQ(r.err, Usage(c.error));
    }
    // A bitrate that is no number says why, after the option's name.
    const Result r = RunCalc({"--solve", "discs", "--bitrate", "abc"});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err.rfind("discplan-calc: --bitrate: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("'abc'"), std::string::npos) << r.err;
}

// With --json, a --make that fails before it makes anything still ends standard output with
// one result object, as a finished one does; the sentence goes to standard error.
TEST(CalcModes, MakeJsonEndsWithOneFailureObject) {
    const Result r = RunCalc({"--make", testing::TempDir() + "/discplan-make-json", "--source",
                              "/nonexistent/film.mkv", "--json"});
    EXPECT_EQ(r.code, 1);
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.back(), '\n');
    const std::string last = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
    const Json result = Json::parse(last);
    EXPECT_EQ(result["event"], "result");
    EXPECT_EQ(result["ok"], false);
    const std::string error = result["error"];
    // The option typed, though a single --source is made as a set of one.
    EXPECT_EQ(error.rfind("--source: ", 0), 0u) << error;
#ifdef DISCPLAN_HAVE_MEDIA
    // (A build without libavformat says that it cannot read video files instead.)
    EXPECT_NE(error.find("/nonexistent/film.mkv"), std::string::npos) << error;
#endif
    EXPECT_EQ(r.err, "discplan-calc: " + error + "\n");
    // Without --json standard output stays empty.
    const Result plain = RunCalc({"--make", testing::TempDir() + "/discplan-make-json", "--source",
                                  "/nonexistent/film.mkv"});
    EXPECT_EQ(plain.code, 1);
    EXPECT_EQ(plain.out, "");
    EXPECT_EQ(plain.err, r.err);
}

}  // namespace
