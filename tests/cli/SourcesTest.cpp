// discplan-calc's --source and --source-audio on files ffmpeg made for this run.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Command.h"

namespace {

using Json = nlohmann::json;

// Built at compile time from a macro that must expand to a string literal. Some tests also write
// into this folder, such as the FIFO below, so it has to be writable.
const std::string kFiles = DISCPLAN_MEDIA_FILES;

// Joins as plain text, so the path given as an argument matches, byte for byte, the path the tests
// expect in messages and JSON.
std::string File(const std::string &name) {
    return kFiles + "/" + name;
}

// What one run leaves behind. The two streams are kept apart so that a test can require a failed
// run to print nothing on standard output.
struct Result {
    int code;
    std::string out;
    std::string err;
};

// Runs the command inside the test process on string streams. `separator` is the decimal mark for
// numbers read and printed, so "," makes 0.08 appear as 0,08; `input` takes the place of standard
// input, which the batch test fills.
Result RunCalc(const std::vector<std::string> &args, const std::string &separator = ".",
               const std::string &input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int code = cli::RunCalcCommand(args, separator, in, out, err);
    return {code, out.str(), err.str()};
}

TEST(CalcSource, JsonGivesTheFilesTheirAudioAndTheTotal) {
    const Result r = RunCalc({"--source", File("two-tracks.mkv"), "--source", File("opus.mkv"),
                              "--source", File("bare.ac3"), "--json"});
    ASSERT_EQ(r.code, 0) << r.err;
    const Json json = Json::parse(r.out);
    const Json &source = json.at("source");
    // The sizes are asserted first because operator[] on a const Json has undefined behaviour for
    // a missing key or index. The exact count of 2 also fails the test if a key besides "files"
    // and "total_s" appears.
    ASSERT_EQ(source.size(), 2u);
    ASSERT_EQ(source.at("files").size(), 3u);
    const Json &two = source["files"][0];
    EXPECT_EQ(two.size(), 4u);
    EXPECT_EQ(two["path"], File("two-tracks.mkv"));
    // The tolerance is there because audio and video come in whole frames, which need not end
    // exactly at 3 seconds.
    EXPECT_NEAR(two["duration_s"].get<double>(), 3.0, 0.1);
    EXPECT_EQ(two["estimated"], false);
    // These kbps are units of 1000 bits, as the streams state them; the engine's audio_kbps
    // further down uses 1024. Array order counts in this comparison, key order does not.
    EXPECT_EQ(two["audio"], Json::parse(R"([{"codec": "ac3", "channels": 6, "kbps": 448},
                                            {"codec": "ac3", "channels": 2, "kbps": 192}])"));
    // Opus in Matroska states no bitrate: null, not 0.
    EXPECT_EQ(source["files"][1]["audio"],
              Json::parse(R"([{"codec": "opus", "channels": 2, "kbps": null}])"));
    EXPECT_EQ(source["files"][2]["estimated"], true);
    double total = 0;
    for (const Json &file : source["files"]) {
        total += file["duration_s"].get<double>();
    }
    // total_s is the plain sum of the files' times; rounding to whole seconds happens later, on
    // the way to duration_min.
    EXPECT_NEAR(source["total_s"].get<double>(), total, 1e-9);
    // The engine ran over the total, in minutes that read back to its whole seconds (10 s).
    EXPECT_EQ(json["values"]["duration_min"], 0.17);
    EXPECT_EQ(json["ok"], true);
}

TEST(CalcSource, PlainOutputSaysWhereTheRunningTimeCameFrom) {
    // Uses both spellings of the option, with the value as the next argument and after "=", and a
    // decimal comma.
    const Result r = RunCalc({"--source", File("dvd.mpg"), "--source=" + File("part2.mpg")}, ",");
    ASSERT_EQ(r.code, 0) << r.err;
    // 5 / 60 = 0.0833, shortened to 0,08; back again, 0.08 x 60 = 4.8 rounds to 5 seconds.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
              "Running time from the sources: 2 files, 0:00:05 = 0,08 minutes");
    // The same as giving the running time by hand.
    const Result typed = RunCalc({"--duration", "0,08"}, ",");
    // Past the first line the output must equal the typed run's exactly, so the sources may add
    // that line and change nothing else.
    EXPECT_EQ(r.out.substr(r.out.find('\n') + 1), typed.out);

    // A single source is shown by its file name without the folder, where several are shown as a
    // count. 4 / 60 = 0.0667 gives 0.07.
    const Result one = RunCalc({"--source", File("bare.ac3")});
    EXPECT_EQ(one.out.substr(0, one.out.find('\n')),
              "Running time from the sources: bare.ac3, 0:00:04 (estimated) = 0.07 minutes");
}

TEST(CalcSource, ExplainStartsWithTheSources) {
    const Result r =
        RunCalc({"--source", File("dvd.mpg"), "--source", File("bare.ac3"), "--explain", "--json"});
    ASSERT_EQ(r.code, 0) << r.err;
    const Json explain = Json::parse(r.out).at("explain");
    // One step for each source in the order given, then their total. The size is a lower bound
    // because the engine's own steps may follow.
    ASSERT_GE(explain.size(), 3u);
    EXPECT_EQ(explain[0]["step"],
              "running time of " + File("dvd.mpg") + ", as its container states");
    EXPECT_EQ(explain[0]["unit"], "seconds");
    EXPECT_EQ(explain[1]["step"],
              "running time of " + File("bare.ac3") + ", estimated from its bitrate");
    EXPECT_EQ(explain[2]["step"], "running time of the sources, to the nearest whole second");
    // 2.976 s and about 4 s round to 7 s together, and 7 / 60 = 0.1167 gives 0.12.
    EXPECT_EQ(explain[2]["value"], 0.12);
    EXPECT_EQ(explain[2]["unit"], "minutes");

    const Result plain = RunCalc({"--source", File("dvd.mpg"), "--explain"});
    // 7 is the length of "Steps:\n", so `steps` begins at the first step's indentation.
    const std::string steps = plain.out.substr(plain.out.find("Steps:\n") + 7);
    EXPECT_EQ(steps.substr(0, steps.find('\n')),
              "  running time of " + File("dvd.mpg") + ", as its container states: 2.976 seconds");
}

TEST(CalcSource, AudioTakesTheTracksAndTheHighestBitrate) {
    const Result r = RunCalc({"--source", File("two-tracks.mkv"), "--source-audio", "--json"});
    ASSERT_EQ(r.code, 0) << r.err;
    const Json values = Json::parse(r.out).at("values");
    EXPECT_EQ(values["tracks"], 2);
    // 448000 bits/s in the engine's kilobits of 1024 bits.
    EXPECT_EQ(values["audio_kbps"], 437.5);

    const Result plain = RunCalc({"--source", File("two-tracks.mkv"), "--source-audio"});
    // The file's second track has 192 kbit/s but is counted at 448 like the first: one bitrate
    // applies to all tracks.
    EXPECT_NE(plain.out.find("Audio from the sources: 2 tracks, each counted at the highest "
                             "bitrate found, 448 kbit/s (ac3), which is 437.5 in kilobits of "
                             "1024 bits\n"),
              std::string::npos)
        << plain.out;
    // What the engine then counts is the stream's own bitrate: 2 tracks x 448000 bits/s.
    const Result typed = RunCalc({"--duration", "0.05", "--tracks", "2", "--audio", "437.5"});
    // The lines about the sources have no counterpart in the typed run, so the comparison starts
    // at "Max bitrate", where the typed output begins.
    EXPECT_EQ(plain.out.substr(plain.out.find("Max bitrate")), typed.out);
}

TEST(CalcSource, UnknownAudioBitrateFailsUnlessAudioIsGiven) {
    const Result r = RunCalc({"--source", File("opus.mkv"), "--source-audio"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "discplan-calc: --source-audio: \"" + File("opus.mkv") +
                         "\" audio stream 1 (opus) does not state its bitrate; give it with "
                         "--audio\n");

    // --audio replaces just the bitrate: the track count still comes from the file. The 128 is
    // already in the engine's unit and passes through unconverted.
    const Result given =
        RunCalc({"--source", File("opus.mkv"), "--source-audio", "--audio", "128", "--json"});
    ASSERT_EQ(given.code, 0) << given.err;
    const Json values = Json::parse(given.out).at("values");
    EXPECT_EQ(values["tracks"], 1);
    EXPECT_EQ(values["audio_kbps"], 128);

    // With the statistics tag the bitrate is known.
    EXPECT_EQ(RunCalc({"--source", File("opus-bps-eng.mkv"), "--source-audio"}).code, 0);
}

// `name` becomes part of the test's name, where googletest accepts letters, digits and
// underscores. `sentence` is the text after the quoted path, full stop included.
struct Refused {
    const char *name;
    std::string path;
    std::string sentence;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of Refused;
// without it a failure would print the struct's raw bytes.
void PrintTo(const Refused &c, std::ostream *os) {
    *os << c.name;
}

class CalcSourceRefuses : public testing::TestWithParam<Refused> {};

TEST_P(CalcSourceRefuses, WithOneLineNamingTheOptionAndTheFile) {
    const Refused &c = GetParam();
    const std::string line = "--source: \"" + c.path + "\" " + c.sentence;
    // A readable file comes first to show that one bad source refuses the whole run, with no
    // output for the good one.
    const Result plain = RunCalc({"--source", File("dvd.mpg"), "--source", c.path});
    EXPECT_EQ(plain.code, 1);
    EXPECT_EQ(plain.out, "");
    EXPECT_EQ(plain.err, "discplan-calc: " + line + "\n");
    const Result json = RunCalc({"--source", c.path, "--json"});
    EXPECT_EQ(json.code, 1);
    // Compares the whole object, so an extra key fails too. The added parentheses keep the macro
    // from splitting its arguments at the commas inside the braces.
    EXPECT_EQ(Json::parse(json.out), (Json{{"ok", false}, {"error", line}}));
}

// The url and concat cases are forms ffmpeg itself would open as protocols. Here they must count
// as plain file names, hence "does not exist", even though both parts of the concat are real
// files.
INSTANTIATE_TEST_SUITE_P(
    Hostile, CalcSourceRefuses,
    testing::Values(
        Refused{"missing", File("missing.mkv"), "does not exist."},
        Refused{"url", "http://example.com/film.mkv", "does not exist."},
        Refused{"concat", "concat:" + File("dvd.mpg") + "|" + File("part2.mpg"), "does not exist."},
        Refused{"directory", kFiles, "is not a regular file."},
        Refused{"empty", File("empty.mkv"), "is empty."},
        Refused{"text", File("text.mkv"), "is not a media file this program can read."},
        Refused{"no_running_time", File("streamed.mkv"), "does not say how long it runs."},
        Refused{"hls", File("playlist.m3u8"),
                "is a playlist or refers to other files, which this program does not open."}),
    [](const testing::TestParamInfo<Refused> &info) { return std::string(info.param.name); });

TEST(CalcSource, FifoIsRefusedWithoutWaiting) {
    const std::string fifo = kFiles + "/calc-source-fifo.mkv";
    // A FIFO left by an interrupted run would make mkfifo fail with EEXIST.
    std::filesystem::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Nobody writes to the FIFO, so an ordinary open for reading would block here forever; the
    // file type has to be checked without such an open.
    const Result r = RunCalc({"--source", fifo});
    std::filesystem::remove(fifo);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "discplan-calc: --source: \"" + fifo + "\" is not a regular file.\n");
}

TEST(CalcSource, UsageConflictsComeBeforeAnyReading) {
    // The missing file is the probe: if sources were read before the options were checked, its
    // "does not exist" would show up and the code would be 1 instead of 2.
    const std::vector<std::vector<std::string>> cases = {
        {"--source", File("missing.mkv"), "--duration", "90"},
        {"--source-audio"},
        {"--source", File("missing.mkv"), "--source-audio", "--tracks", "2"},
        {"--source", File("missing.mkv"), "--solve", "duration", "--bitrate", "5000"},
    };
    for (const auto &args : cases) {
        const Result r = RunCalc(args);
        EXPECT_EQ(r.code, 2) << args[0] << " " << r.err;
        EXPECT_EQ(r.err.find("does not exist"), std::string::npos) << r.err;
    }
}

TEST(CalcSource, SolveDiscsOverTheSources) {
    const Result r =
        RunCalc({"--source", File("dvd.mpg"), "--solve", "discs", "--bitrate", "5000", "--json"});
    ASSERT_EQ(r.code, 0) << r.err;
    // Three seconds at 5000 kbit/s are about 15000 kilobits, a tiny part of a disc, so the answer
    // is the smallest count.
    EXPECT_EQ(Json::parse(r.out)["solution"]["discs"], 1);
}

TEST(CalcSource, BatchLinesTakeATextOrAList) {
    const std::string input = "{\"source\": \"" + File("dvd.mpg") + "\"}\n" + "{\"source\": [\"" +
                              File("dvd.mpg") + "\", \"" + File("part2.mpg") +
                              "\"], \"source-audio\": true}\n" + "{\"source\": \"" +
                              File("missing.mkv") + "\"}\n" + "{\"source\": 5}\n";
    const Result r = RunCalc({"--batch"}, ".", input);
    // The batch ends with 2 although its first two lines succeed.
    EXPECT_EQ(r.code, 2);
    std::istringstream lines(r.out);
    std::vector<Json> results;
    for (std::string line; std::getline(lines, line);) {
        results.push_back(Json::parse(line));
    }
    // A refused line still gets its own result and does not stop the batch, so results line up
    // with input lines by index.
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0]["source"]["files"].size(), 1u);
    EXPECT_EQ(results[0]["values"]["duration_min"], 0.05);
    EXPECT_EQ(results[1]["source"]["files"].size(), 2u);
    EXPECT_EQ(results[1]["values"]["duration_min"], 0.08);
    EXPECT_EQ(results[1]["values"]["tracks"], 1);
    EXPECT_EQ(results[2]["ok"], false);
    EXPECT_EQ(results[2]["error"], "--source: \"" + File("missing.mkv") + "\" does not exist.");
    EXPECT_EQ(results[3]["error"], "'source' needs a text or a list of texts");
}

// Without --tv the source's frame rate chooses the TV standard of the encode; --tv overrides it.
TEST(CalcSource, FfmpegTakesTheTvStandardFromTheFrameRate) {
    const struct {
        std::vector<std::string> args;
        const char *target;
    } cases[] = {
        {{"--source", File("ntsc.mkv")}, "ntsc-dvd"},
        {{"--source", File("dvd.mpg")}, "pal-dvd"},
        {{"--source", File("ntsc.mkv"), "--tv", "pal"}, "pal-dvd"},
        {{"--source", File("dvd.mpg"), "--tv", "ntsc"}, "ntsc-dvd"},
        {{"--source", File("ntsc.mkv"), "--media", "SVCD"}, "ntsc-svcd"},
        {{"--source", File("bare.ac3")}, "pal-dvd"},  // no picture, no rate
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = c.args;
        // `cases` is const, so the shared options are added to a copy.
        args.insert(args.end(), {"--ffmpeg", "--output", kFiles + "/tv-out.mpg", "--size", "1",
                                 "--unit", "GB"});
        const Result r = RunCalc(args);
        EXPECT_EQ(r.code, 0) << r.err;
        // The spaces on both sides make the target match as a whole argument.
        EXPECT_NE(r.out.find(std::string(" -target ") + c.target + " "), std::string::npos)
            << c.args[1] << ": " << r.out;
    }
}

// A folder that holds files of the user's is refused before anything runs and keeps them; with
// --json the refusal is one object on the last line of standard output.
TEST(CalcSource, MakeRefusesAFolderThatIsNotItsOwn) {
    const std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) / "discplan-not-its-own";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "letter.txt") << "mine\n";
    const Result r = RunCalc({"--make", dir.string(), "--source", File("dvd.mpg"), "--json"});
    EXPECT_EQ(r.code, 1);
    ASSERT_FALSE(r.out.empty());
    // Starting at size - 2 steps over the final newline: in "a\nb\n" the search starts at index 2
    // and finds the newline at 1, so the last line starts at 2. With a single line nothing is
    // found and the whole text is parsed.
    const std::size_t lastLine = r.out.rfind('\n', r.out.size() - 2);
    const Json result = Json::parse(r.out.substr(lastLine == std::string::npos ? 0 : lastLine + 1));
    EXPECT_EQ(result["event"], "result");
    EXPECT_EQ(result["ok"], false);
    const std::string error = result["error"];
    EXPECT_NE(error.find(dir.string()), std::string::npos) << error;
    EXPECT_NE(error.find("not made by discplan-calc --make"), std::string::npos) << error;
    EXPECT_EQ(r.err, "discplan-calc: " + error + "\n");
    // The folder must hold exactly this one entry, so the refused run may not leave anything of
    // its own there either.
    EXPECT_EQ(std::vector<std::filesystem::path>(std::filesystem::directory_iterator(dir), {}),
              std::vector<std::filesystem::path>{dir / "letter.txt"});
    std::filesystem::remove_all(dir);
}

}  // namespace
