// discplan-calc --ffmpeg and --check-fit as a user meets them: what goes to standard output
// and error, the exit status and the JSON keys.

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "calc/Engine.h"
#include "calc/Media.h"
#include "calc/TextControls.h"
#include "cli/Command.h"
#include "tests/cli/InProcess.h"

namespace {

using Json = nlohmann::json;

using clitest::Result;
using clitest::RunCalc;

// Counts newline characters, so a last line without one is not counted. Two commands, each ended
// by a newline, give 2.
std::size_t LineCount(const std::string &text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The commands go straight to a shell, so standard output must hold the two lines and standard
// error nothing. The bitrate in the second check is the one worked out for 120 minutes on a DVD,
// in bits per second.
TEST(FfmpegCommand, PrintsTheTwoPassesAndNothingElse) {
    const Result r = RunCalc({"--media", "DVD", "--duration", "120", "--ffmpeg"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(LineCount(r.out), 2U) << r.out;
    // rfind with position 0 can match at the very start alone, so this also rules out text printed
    // before the first command.
    EXPECT_EQ(r.out.rfind("ffmpeg -nostdin -i file:INPUT ", 0), 0U) << r.out;
    EXPECT_NE(r.out.find(" -b:v 4853887 -maxrate:v 9570000 -bufsize:v 1835008 "),
              std::string::npos);
    EXPECT_NE(r.out.find(" -pass 2 -passlogfile INPUT.dvd.mpg.pass -f dvd file:INPUT.dvd.mpg\n"),
              std::string::npos);

    const Result json = RunCalc({"--media", "DVD", "--duration", "120", "--ffmpeg", "--json",
                                 "--output", "a b.mpg", "--tv", "ntsc", "--overwrite"});
    ASSERT_EQ(json.code, 0) << json.err;
    // In JSON a pass is an array of arguments, not a line for a shell, so "a b.mpg" stays one
    // element and carries no quotes. The output file is the last argument of the second pass.
    const Json passes = Json::parse(json.out)["ffmpeg"];
    ASSERT_EQ(passes.size(), 2U);
    EXPECT_EQ(passes[1].back(), "file:a b.mpg");
    EXPECT_NE(std::find(passes[1].begin(), passes[1].end(), "ntsc-dvd"), passes[1].end());
    EXPECT_NE(std::find(passes[1].begin(), passes[1].end(), "-y"), passes[1].end());
}

// A calculation that gives no bitrate ends with exit status 1, not the 2 of a usage error, and
// leaves standard output empty so that a script piping it runs nothing. With --json the place of
// the passes is null.
TEST(FfmpegCommand, NoPlanNoCommand) {
    struct Case {
        std::vector<std::string> args;
        const char *error;
    };
    const Case cases[] = {
        {{"--duration", "abc"}, "--duration: 'abc' is not a valid floating point value."},
        // 1 MB holds the audio and the kept space no more than 25 MB would.
        {{"--size", "1", "--unit", "MB"}, "discplan-calc: no plan: "},
        {{"--duration", "-5"}, "discplan-calc: no plan: "},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("--ffmpeg");
        const Result r = RunCalc(args);
        EXPECT_EQ(r.code, 1) << c.args[0];
        EXPECT_EQ(r.out, "") << c.args[0];
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
        args.push_back("--json");
        EXPECT_TRUE(Json::parse(RunCalc(args).out)["ffmpeg"].is_null()) << c.args[0];
    }
}

// Mistakes in the arguments themselves give status 2 and no output: an output named like the
// default input INPUT, options that need --ffmpeg without it, --check-fit without a file or
// together with --ffmpeg, and two sources for one command.
TEST(FfmpegCommand, UsageErrors) {
    const std::vector<std::string> cases[] = {
        {"--ffmpeg", "--output", "INPUT"},
        {"--ffmpeg", "--output", ""},
        {"--ffmpeg", "--tv", "secam"},
        {"--output", "x.mpg"},
        {"--tv", "pal"},
        {"--overwrite"},
        {"--check-fit"},
        {"--ffmpeg", "--check-fit", "a.mpg"},
        {"a.mpg"},
        {"--check-fit", "-x.mpg"},
        {"--ffmpeg", "--source", "part1.mpg", "--source", "part2.mpg"},
    };
    for (const auto &args : cases) {
        const Result r = RunCalc(args);
        EXPECT_EQ(r.code, 2) << args[0] << " " << r.err;
        EXPECT_EQ(r.out, "");
    }
    // A batch line takes options as keys, but not this one; here it makes the whole run end with
    // 2.
    const Result batch = RunCalc({"--batch"}, "{\"check-fit\": true}\n");
    EXPECT_EQ(batch.code, 2);
}

// With no input or output named, the second pass still ends in a default output name, built from
// INPUT and the medium.
TEST(FfmpegCommand, ABatchLineTakesFfmpeg) {
    const Result r = RunCalc({"--batch"}, "{\"media\": \"SVCD\", \"ffmpeg\": true}\n");
    ASSERT_EQ(r.code, 0) << r.out;
    const Json line = Json::parse(r.out);
    EXPECT_EQ(line["ffmpeg"][1].back(), "file:INPUT.svcd.mpg");
}

// Gives a test real files of known sizes in a directory of its own. The process id in its name
// keeps test programs running at the same time apart, and TearDown removes it with all it holds.
class CheckFitCommand : public testing::Test {
  protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("checkfit-command-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::string File(const std::string &name, std::size_t bytes) {
        const std::string path = (m_dir / name).string();
        // The stream is a temporary, so the file is written out and closed at the end of this
        // statement, before a caller can measure it.
        std::ofstream(path) << std::string(bytes, 'x');
        return path;
    }
    std::filesystem::path m_dir;
};

// The small file is named first, yet the big one is expected on disc 1: placing does not follow
// the order of the arguments. 3145728 + 1048576 bytes are exactly the 4 MB of one disc, which
// leaves nothing for the file system.
TEST_F(CheckFitCommand, SaysDiscByDiscWhetherTheFilesFit) {
    const std::string big = File("big.avi", 3u << 20);
    const std::string small = File("small.avi", 1u << 20);
    // Two discs of 4 MB kept whole: 3 + 1 MB would not go on one, but do on two.
    const std::vector<std::string> plan{"--media", "DivX",   "--size", "4",       "--unit",
                                        "MB",      "--free", "0",      "--discs", "2"};
    std::vector<std::string> args = plan;
    args.insert(args.end(), {"--check-fit", small, big});
    Result r = RunCalc(args);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.find("Disc 1 of 2: 3.0 MB of files"), 0U) << r.out;
    EXPECT_NE(r.out.find("Disc 2 of 2: 1.0 MB of files"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("The files fit: "), std::string::npos) << r.out;

    args = plan;
    // The plan already says --discs 2; the later --discs 1 is the one that counts. The big file
    // takes the single disc, so the small one is reported as unplaced and the bytes left are
    // negative.
    args.insert(args.end(), {"--discs", "1", "--json", "--check-fit", small, big});
    r = RunCalc(args);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(
        r.err.find("discplan-calc: --check-fit: The files do not fit: no disc has room for '" +
                   small + "' (1.0 MB)"),
        std::string::npos)
        << r.err;
    const Json json = Json::parse(r.out);
    EXPECT_FALSE(json["ok"]);
    EXPECT_FALSE(json["check_fit"]["fits"]);
    EXPECT_EQ(json["check_fit"]["unplaced"][0]["path"], small);
    EXPECT_LT(json["check_fit"]["left_bytes"], 0);
}

// The readable file comes before the missing one, and still nothing about it is printed: one
// missing file turns the whole answer into a single sentence on standard error.
TEST_F(CheckFitCommand, AFileThatCannotBeReadIsOneSentence) {
    const std::string missing = (m_dir / "missing.mpg").string();
    // The plan leaves no room for video on a 2 MB disc, which does not matter to the files.
    const Result tiny = RunCalc({"--size", "2", "--unit", "MB", "--check-fit", File("b.mpg", 10)});
    EXPECT_EQ(tiny.code, 0) << tiny.err;
    const Result r = RunCalc({"--check-fit", File("a.mpg", 10), missing});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "discplan-calc: --check-fit: '" + missing + "' does not exist.\n");
}

}  // namespace

namespace {

// The hand-off's numbers are the engine's own: the bitrate, the cap and the disc, for every
// preset, in another unit and with 1024 bits to the kilobit.
struct EngineCase {
    const char *media;
    const char *option;  // the option that changes the preset, with its text
    // With --unit this is the size in KB, not the unit; with --kilobit it is the option's own
    // value.
    const char *value;
};

class HandOffNumbers : public testing::TestWithParam<EngineCase> {};

// The argument that follows a flag, or an empty string when the flag is absent or last. Writing i
// + 1 < size() keeps the loop right for an empty array, where size() - 1 would wrap around.
std::string After(const Json &arguments, const std::string &flag) {
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == flag) {
            return arguments[i + 1].get<std::string>();
        }
    }
    return "";
}

// Works out the same plan twice, once by driving the engine directly and once through the command
// line, and compares the results. The preset is loaded first and the one change is set on top of
// it, as the options do.
TEST_P(HandOffNumbers, AreTheEnginesOwn) {
    const EngineCase &c = GetParam();
    calc::TextControls controls(".");
    // Turns the medium's name into its index in the preset table; a name not found there falls
    // back to index 0.
    controls.LoadPreset(static_cast<int>([&] {
        for (std::size_t i = 0; i < calc::kMediaTypes.size(); ++i) {
            if (std::string(calc::kMediaTypes[i].name) == c.media) {
                return i;
            }
        }
        return std::size_t{0};
    }()));
    if (std::string(c.option) == "--unit") {
        controls.SetItemIndex(calc::Control::SizeBox, 2);  // KB
        controls.SetText(calc::Control::SizeEdit, c.value);
    } else {
        controls.SetItemIndex(calc::Control::BitsPerKiloBox, 1);  // 1024
    }
    calc::Results results;
    calc::Engine engine(controls, ".");
    engine.SetResults(&results);
    engine.CalculateBitrate();
    // Stops here on a failure, because the values read through * below are there only after a
    // calculation that succeeded.
    ASSERT_TRUE(results.failures.empty());

    std::vector<std::string> args{"--media", c.media, c.option, c.value, "--json"};
    if (std::string(c.option) == "--unit") {
        args = {"--media", c.media, "--unit", "KB", "--size", c.value, "--json"};
    }
    std::vector<std::string> ffmpeg = args;
    ffmpeg.push_back("--ffmpeg");
    const Json passes = Json::parse(RunCalc(ffmpeg).out)["ffmpeg"];
    ASSERT_EQ(passes.size(), 2U);
    for (const Json &pass : passes) {
        EXPECT_EQ(After(pass, "-b:v"), std::to_string(*results.bitrateBps));
        // A preset without a cap must give no -maxrate:v at all: After then returns an empty
        // string, which equals the one built here.
        EXPECT_EQ(After(pass, "-maxrate:v"), results.maxBitsPerSecond
                                                 ? std::to_string(*results.maxBitsPerSecond)
                                                 : std::string());
    }
    std::vector<std::string> fit = args;
    fit.insert(fit.end(), {"--check-fit", DISCPLAN_CALC_EXE});
    const Json checked = Json::parse(RunCalc(fit).out)["check_fit"];
    const auto sector = checked["sector_bytes"].get<std::int64_t>();
    // The disc is expected in whole sectors, rounded down by the cast. With sectors of 2048 bytes,
    // for example, 716799.5 KB is 734002688 bytes or 358399.75 sectors, and the 358399 whole ones
    // make 734001152 bytes.
    EXPECT_EQ(checked["disc_bytes"].get<std::int64_t>(),
              static_cast<std::int64_t>(*results.discBytes / static_cast<double>(sector)) * sector);
}

// Sizes with a fraction of a KB test that it is not lost on the way: 4589843.75 KB is exactly
// 4700000000 bytes.
INSTANTIATE_TEST_SUITE_P(EveryPreset, HandOffNumbers,
                         testing::Values(EngineCase{"DVD", "--unit", "4589843.75"},
                                         EngineCase{"DVD", "--kilobit", "1024"},
                                         EngineCase{"cDVD", "--unit", "716800"},
                                         EngineCase{"cDVD", "--kilobit", "1024"},
                                         EngineCase{"SVCD", "--unit", "816128"},
                                         EngineCase{"SVCD", "--kilobit", "1024"},
                                         EngineCase{"DivX", "--unit", "716799.5"},
                                         EngineCase{"DivX", "--kilobit", "1024"}));

}  // namespace
