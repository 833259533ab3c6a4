// discplan-calc as a data interface: the JSON values, the step list, solving and batches.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/Command.h"
#include "tests/cli/InProcess.h"

namespace {

using Json = nlohmann::json;

using clitest::Result;
using clitest::RunCalc;

// Takes the arguments by value so that the flag can be added to a copy. The flag goes last, so a
// list must not end in "--" or in an option still waiting for its text. Output that is not JSON
// makes the parser throw, which fails the test.
Json RunJson(std::vector<std::string> args, int expectedCode = 0) {
    args.push_back("--json");
    const Result r = RunCalc(args);
    EXPECT_EQ(r.code, expectedCode) << r.err;
    return Json::parse(r.out);
}

// Leaves a blank after each argument, so a failure message can put a key straight behind it. The
// step test also searches this text for "ignore", so it has to keep the arguments' spelling.
std::string Joined(const std::vector<std::string> &args) {
    std::string joined;
    for (const std::string &arg : args) {
        joined += arg + " ";
    }
    return joined;
}

// One command line with what its JSON must hold. The values are a subset: keys left out are not
// compared, so a row can list just the numbers its options affect. The option matters for failing
// rows, where nullptr means that the first report must name no option.
struct ValuesCase {
    std::vector<std::string> args;
    int code;
    const char *values;  // the keys to compare, with their expected numbers or nulls
    const char *option;  // the option named by the first report, or nullptr
};

// The first row traces the whole calculation. Audio is 224 / 8 * 5400 = 151200 KB. The disc's 4480
// MB less 92 MB overhead, 25 MB kept free and that audio leaves 4420108288 bytes, and 4420108288 *
// 8 / 5400 = 6548308 bits/second after truncation. At 30 minutes the same sum gives 20103677, so
// the row without --ignore-max shows the cap, 9570000, and a video size computed from the capped
// bitrate.
TEST(CalcValues, CommandLinesGiveTheseNumbers) {
    // In failing rows the mix of numbers and nulls fixes how far the calculations get. A bad
    // duration still leaves the maximum and the overhead, a bad audio text still leaves the
    // overhead, and a bad size still leaves the maximum and the audio size. Moving a step in the
    // calculation can change these rows.
    const ValuesCase cases[] = {
        {{},
         0,
         R"({"max_kbps": 9570, "overhead_mb": 92, "bitrate_kbps": 6548, "bitrate_bps": 6548308,
             "audio_kb": 151200, "audio_mb": 147, "video_kb": 4316512, "video_mb": 4215,
             "total_iso_mb": 25, "free_mb_per_disc": 25, "duration_min": 90, "audio_kbps": 224,
             "tracks": 1, "disc_size": 4.375, "disc_unit": "GB", "discs": 1,
             "bits_per_kilobit": 1000})",
         nullptr},
        {{"--media", "cDVD"},
         0,
         R"({"max_kbps": 9603, "overhead_mb": 14, "bitrate_kbps": 1390, "bitrate_bps": 1390237,
             "audio_kb": 86400, "audio_mb": 84, "video_kb": 610944, "video_mb": 596,
             "total_iso_mb": 5})",
         nullptr},
        {{"--media", "SVCD"},
         0,
         R"({"max_kbps": 2591, "overhead_mb": 31, "bitrate_kbps": 2215, "bitrate_bps": 2215893,
             "audio_kb": 129600, "audio_mb": 126, "video_kb": 1460671, "video_mb": 1426,
             "total_iso_mb": 10, "discs": 2, "disc_unit": "MB"})",
         nullptr},
        {{"--media", "DivX"},
         0,
         R"({"max_kbps": null, "overhead_mb": 0, "bitrate_kbps": 883, "bitrate_bps": 883036,
             "audio_kb": 129600, "audio_mb": 126, "video_kb": 582080, "video_mb": 568,
             "total_iso_mb": 5})",
         nullptr},
        {{"--duration", "30"},
         0,
         R"({"bitrate_kbps": 9570, "bitrate_bps": 9570000, "video_kb": 2102783,
             "video_mb": 2053, "audio_kb": 50400, "audio_mb": 49, "duration_min": 30})",
         nullptr},
        {{"--duration", "30", "--ignore-max"},
         0,
         R"({"bitrate_kbps": 20103, "bitrate_bps": 20103677, "video_kb": 4417312,
             "video_mb": 4313})",
         nullptr},
        {{"--kilobit", "1024"},
         0,
         R"({"max_kbps": 9346, "bitrate_kbps": 6394, "bitrate_bps": 6548308,
             "bits_per_kilobit": 1024})",
         nullptr},
        {{"--duration", "95.1", "--audio", "448"},
         0,
         R"({"max_kbps": 9341, "bitrate_kbps": 5955, "bitrate_bps": 5955460, "audio_kb": 319536,
             "audio_mb": 312, "video_kb": 4148175, "video_mb": 4050, "duration_min": 95.1})",
         nullptr},
        // Failures: what the run did not write is null, never the leftover text's number.
        {{"--duration", "abc"},
         1,
         R"({"max_kbps": 9570, "overhead_mb": 92, "bitrate_kbps": null, "bitrate_bps": null,
             "audio_kb": null, "audio_mb": null, "video_kb": null, "video_mb": null,
             "total_iso_mb": null, "duration_min": null})",
         "--duration"},
        {{"--duration", "0"},
         1,
         R"({"audio_kb": 0, "audio_mb": 0, "bitrate_kbps": null, "video_kb": null,
             "total_iso_mb": null})",
         nullptr},
        {{"--size", "4,7"},
         1,
         R"({"max_kbps": 9570, "overhead_mb": null, "bitrate_kbps": null, "audio_kb": 151200,
             "disc_size": null})",
         "--size"},
        {{"--audio", "abc"},
         1,
         R"({"max_kbps": null, "overhead_mb": 92, "bitrate_kbps": null, "audio_kb": null,
             "audio_kbps": null})",
         "--audio"},
        {{"--discs", "2 "},
         1,
         R"({"max_kbps": null, "overhead_mb": null, "bitrate_kbps": null, "discs": null})",
         "--discs"},
        {{"--tracks", "1.5"},
         1,
         R"({"max_kbps": 9570, "overhead_mb": 92, "audio_kb": null, "tracks": null})",
         "--tracks"},
        {{"--size", "1e400"},  // a number beyond a double's range
         1,
         R"({"max_kbps": 9570, "overhead_mb": null, "bitrate_kbps": null, "disc_size": null})",
         "--size"},
        {{"--duration", "1e300"},  // the arithmetic overflows, no text is at fault
         1,
         R"({"overhead_mb": 92, "bitrate_kbps": null, "audio_kb": null})",
         nullptr},
        // ... even when a text read later would also fail with the same message.
        {{"--duration", "1e305", "--free", "1e400"},
         1,
         R"({"overhead_mb": 92, "audio_kb": null, "fits": null})",
         nullptr},
        {{"--free", "x"},
         1,
         R"({"audio_kb": 151200, "bitrate_kbps": null, "total_iso_mb": null,
             "free_mb_per_disc": null})",
         "--free"},
    };
    for (const ValuesCase &c : cases) {
        const Json json = RunJson(c.args, c.code);
        const Json expected = Json::parse(c.values);
        for (const auto &[key, value] : expected.items()) {
            EXPECT_EQ(json["values"][key], value) << Joined(c.args) << key;
        }
        EXPECT_EQ(json["ok"], c.code == 0) << Joined(c.args);
        if (c.code == 0) {
            EXPECT_TRUE(json["reports"].empty());
        } else {
            // Stops the test here because the next check indexes the first report.
            ASSERT_FALSE(json["reports"].empty()) << Joined(c.args);
            // The null case is chosen explicitly, as a JSON string cannot be built from a null
            // pointer.
            EXPECT_EQ(json["reports"][0]["option"],
                      c.option != nullptr ? Json(c.option) : Json(nullptr))
                << Joined(c.args);
        }
    }
}

// A plan with no room for video is no plan, whatever numbers the window shows for it.
TEST(CalcFits, NoRoomForVideoIsNoPlan) {
    // The sentence doubles as the verdict: nullptr means status 0 and a fitting plan, a text means
    // status 1. For the 4300 MB row the parts are 147 + 92 + 4300 = 4539 MB against 4480 MB, while
    // 4000 MB kept free needs 4239 MB and still fits. When the audio alone is too large, the
    // sentence names just the audio: 99999999 tracks of 151200 KB come to 14765624852 MB.
    const struct {
        std::vector<std::string> args;
        const char *problem;  // the sentence, or nullptr when the plan fits
    } cases[] = {
        {{}, nullptr},
        {{"--media", "cDVD"}, nullptr},
        {{"--media", "SVCD"}, nullptr},
        {{"--media", "DivX"}, nullptr},
        {{"--free", "4000"}, nullptr},
        {{"--duration", "-5"}, "the running time must be above 0 minutes"},
        {{"--duration", "-90", "--ignore-max"}, "the running time must be above 0 minutes"},
        {{"--tracks", "99999999"}, "the audio alone needs 14765624852 MB, the discs hold 4480 MB"},
        {{"--free", "4300"},
         "the audio (147 MB), the authoring overhead (92 MB) and the space kept free (4300 MB) "
         "need 4539 MB, the discs hold 4480 MB"},
        {{"--size", "-4.375"}, "the audio alone needs 147 MB, the discs hold -4480 MB"},
    };
    for (const auto &c : cases) {
        const Json json = RunJson(c.args, c.problem == nullptr ? 0 : 1);
        EXPECT_EQ(json["ok"], c.problem == nullptr) << Joined(c.args);
        EXPECT_EQ(json["values"]["fits"], c.problem == nullptr) << Joined(c.args);
        // Having no room is not a failed calculation: the numbers were computed, so the reports
        // stay empty and the reason goes into "error" instead.
        EXPECT_TRUE(json["reports"].empty()) << Joined(c.args);
        // The same command is run again without JSON, to tie the two forms together: standard
        // error must carry the JSON sentence behind the program's name.
        const Result plain = RunCalc(c.args);
        if (c.problem == nullptr) {
            // Asked with contains because the object is const, and indexing a const object with an
            // absent key is not allowed.
            EXPECT_FALSE(json.contains("error")) << Joined(c.args);
            // A plan may be warned of, never refused.
            EXPECT_TRUE(plain.err.empty() || plain.err.rfind("discplan-calc: warning: ", 0) == 0)
                << plain.err;
        } else {
            EXPECT_EQ(json["error"], std::string("no plan: ") + c.problem);
            EXPECT_EQ(plain.err, std::string("discplan-calc: no plan: ") + c.problem + "\n");
            // The window's texts are still printed: the command only refuses to call them a plan.
            EXPECT_NE(plain.out.find("Bitrate needs to be "), std::string::npos);
        }
        EXPECT_EQ(plain.code, c.problem == nullptr ? 0 : 1) << Joined(c.args);
    }
    // A run that failed did not get to the question.
    EXPECT_TRUE(RunJson({"--duration", "abc"}, 1)["values"]["fits"].is_null());
    // A negative running time over more audio than the discs hold gives a positive bitrate; it
    // is still no answer to a search.
    EXPECT_EQ(RunCalc({"--solve", "discs", "--bitrate", "100", "--duration", "-5", "--tracks",
                       "-99999999"})
                  .code,
              1);
}

// The maximum and the overhead do not depend on the duration, so their lines are printed before
// the failure. The bitrate and size lines must be left out, since their texts would be leftovers.
// Standard error then holds the message, the sentence and a line naming the option whose text was
// bad.
TEST(CalcValues, FailedRunPrintsOnlyTheLinesItWrote) {
    const Result r = RunCalc({"--duration", "abc"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out,
              "Max bitrate (DVD) = 9570 kilobits/second\n"
              "MPEG/Author Overhead: 92 MB\n");
    EXPECT_EQ(r.err,
              "'abc' is not a valid floating point value.\n"
              "Unable to calculate bitrate.\n"
              "discplan-calc: --duration: 'abc' is not a valid floating point value.\n");
    EXPECT_NE(RunCalc({"--size", "4,7"})
                  .err.find("discplan-calc: --size: '4,7' is not a valid floating point value.\n"),
              std::string::npos);
}

TEST(CalcConventions, ShortHelpAndEndOfOptions) {
    EXPECT_EQ(RunCalc({"-h"}).code, 0);
    EXPECT_EQ(RunCalc({"-h"}).out, RunCalc({"--help"}).out);
    // A closing "--" with nothing behind it must change nothing, so the output is compared with
    // that of the same command without it.
    const Result ended = RunCalc({"--media", "SVCD", "--"});
    EXPECT_EQ(ended.code, 0);
    EXPECT_EQ(ended.out, RunCalc({"--media", "SVCD"}).out);
    // After "--" nothing is an option, and the command takes no other arguments.
    EXPECT_EQ(RunCalc({"--", "--json"}).code, 2);
    // A value that looks like "--" is still the option's text.
    EXPECT_EQ(RunCalc({"--duration", "--", "--json"}).code, 1);
}

// --- The steps -----------------------------------------------------------------------------

double StepValue(const Json &explain, const std::string &prefix) {
    // Takes the first step whose name starts with the prefix, so a prefix must be long enough to
    // tell steps apart: "bitrate = " with its blanks and sign does not match "bitrate before the
    // cap". Order matters too, as an earlier step with the same beginning would win.
    for (const Json &step : explain) {
        if (step["step"].get<std::string>().rfind(prefix, 0) == 0) {
            return step["value"].get<double>();
        }
    }
    // Records the failure and goes on, because a function returning a value cannot use a fatal
    // assertion. NaN compares unequal to every number, so equality checks on the result fail as
    // well.
    ADD_FAILURE() << "no step " << prefix;
    return std::nan("");
}

// Recomputes the results from the listed steps and compares doubles for exact equality, so the
// steps must carry the unrounded values the calculation used, not numbers shortened for display.
// For the presets of a DVD the budget is 154828800 audio + 26214400 kept free + 96468992 overhead
// + 4420108288 video = 4697620480 bytes, which is 4480 MB.
TEST(CalcExplain, StepsAddUpToTheResultsExactly) {
    const std::vector<std::vector<std::string>> commands = {
        {},
        {"--media", "SVCD"},
        {"--media", "cDVD", "--tracks", "3"},
        {"--media", "DivX", "--discs", "4"},
        {"--duration", "30"},
        {"--duration", "30", "--ignore-max"},
        {"--kilobit", "1024", "--free", "100"},
        {"--duration", "95.1", "--audio", "448"},
    };
    for (const auto &args : commands) {
        std::vector<std::string> withExplain = args;
        withExplain.push_back("--explain");
        const Json json = RunJson(withExplain);
        const Json &explain = json["explain"];
        const Json &values = json["values"];
        const std::string what = Joined(args);

        const double discs = StepValue(explain, "discs");
        const double disc = StepValue(explain, "disc space");
        const double total = StepValue(explain, "total space");
        const double audio = StepValue(explain, "audio size = bytes/s");
        const double kept = StepValue(explain, "kept free");
        const double overhead = StepValue(explain, "authoring overhead = its whole MB");
        const double video = StepValue(explain, "space for video");
        EXPECT_EQ(discs * disc, total) << what;
        // The budget: every byte of the discs is audio, kept free, overhead or video.
        EXPECT_EQ(audio + kept + overhead + video, total) << what;
        // The overhead is cut to whole megabytes before it is subtracted. For 4480 MB, dividing by
        // 1.021 takes off about 96620989 bytes, or 92.1 MB, but the budget uses 92 * 1048576 =
        // 96468992. Using the uncut number would break the sum above.
        EXPECT_EQ(overhead, values["overhead_mb"].get<double>() * 1048576) << what;
        // The space kept free is given per disc, so it grows with the number of discs; the other
        // terms of the budget are for the whole set.
        EXPECT_EQ(kept, values["free_mb_per_disc"].get<double>() * 1048576 * discs) << what;
        EXPECT_EQ(std::trunc(audio / 1024), values["audio_kb"].get<double>()) << what;
        EXPECT_EQ(std::trunc(audio / 1048576), values["audio_mb"].get<double>()) << what;

        const double before = StepValue(explain, "bitrate before the cap");
        const double after = StepValue(explain, "bitrate after the cap");
        const double bitsPerKilobit = StepValue(explain, "bits per kilobit");
        // Truncation again, not rounding: 6548308.57 becomes 6548308.
        EXPECT_EQ(std::trunc(after), values["bitrate_bps"].get<double>()) << what;
        EXPECT_EQ(std::trunc(StepValue(explain, "bitrate = ")), values["bitrate_kbps"]) << what;
        // Sorts the commands into uncapped and capped. A capped run shows exactly the maximum, so
        // it fails the "less than" test and goes to the other branch. The null check has to come
        // first, because DivX has no maximum to compare with or to read as a number.
        if (values["max_kbps"].is_null() || json["values"]["bitrate_kbps"] < values["max_kbps"] ||
            what.find("ignore") != std::string::npos) {
            EXPECT_EQ(before, after) << what;
        } else {
            // The cap is the whole-kilobit maximum turned back into bits: 9570 * 1000 = 9570000,
            // while the bitrate before it was 20103677 at 30 minutes.
            EXPECT_EQ(after, values["max_kbps"].get<double>() * bitsPerKilobit) << what;
            EXPECT_LT(after, before) << what;
        }
        EXPECT_EQ(StepValue(explain, "video size"), values["video_kb"].get<double>()) << what;
        EXPECT_EQ(StepValue(explain, "total ISO size"), values["total_iso_mb"].get<double>())
            << what;
        for (const Json &step : explain) {
            EXPECT_FALSE(step["unit"].get<std::string>().empty()) << step.dump();
        }
    }
}

TEST(CalcExplain, CapStepSaysWhichCapAndWhy) {
    // Returns the cap step's line from its name up to the line break. Without such a step it
    // returns an empty text, in which the searches below find nothing, so they fail instead of
    // matching some other line.
    const auto capStep = [](std::vector<std::string> args) {
        args.push_back("--explain");
        const std::string out = RunCalc(args).out;
        const std::size_t at = out.find("bitrate after the cap");
        return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
    };
    EXPECT_NE(capStep({"--duration", "30"}).find("capped at the DVD maximum"), std::string::npos);
    EXPECT_NE(capStep({"--duration", "30", "--ignore-max"}).find("which is ignored"),
              std::string::npos);
    EXPECT_NE(capStep({}).find("at most the DVD maximum of 9570000 bits/s"), std::string::npos);
    EXPECT_NE(capStep({"--media", "DivX"}).find("DivX has no maximum"), std::string::npos);
    // Plain numbers follow the decimal symbol; JSON numbers are JSON's.
    std::ostringstream out, err;
    // Calls the command directly because the helper's second argument is the standard input, not
    // the decimal symbol. The stream stays empty, as this is not a batch.
    std::istringstream in;
    cli::RunCalcCommand({"--size", "4,375", "--explain"}, ",", in, out, err);
    EXPECT_NE(out.str().find("space kept after authoring = discs x disc space / 1.021: "
                             "4600999490,695397 bytes\n"),
              std::string::npos)
        << out.str();
    // Plain mode lists the steps after the usual lines; without --explain there are none.
    EXPECT_EQ(RunCalc({}).out.find("Steps:"), std::string::npos);
}

// --- Solving ---------------------------------------------------------------------------------

std::string MinutesText(double minutes) {
    // Called without a precision, to_chars writes the shortest text that reads back as the same
    // double. 100 seconds is 1.6666666666666667 minutes, and a text cut to fewer digits could move
    // a run across the one-second boundary tested below. No terminator is written, so the end has
    // to come from result.ptr.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, minutes);
    return std::string(buffer, result.ptr);
}

// Gives whole, truncated kilobits, so the solver tests compare targets with the number a user
// sees. A run that fails or has no room for video is a test failure here, since RunJson expects
// status 0.
long long PlainKbps(std::vector<std::string> args) {
    const Json json = RunJson(args);
    return json["values"]["bitrate_kbps"].get<long long>();
}

// The bitrate falls as the running time grows, so two plain runs are enough: the answer must reach
// the target and one second more must miss it. For 6548 the answer is 5400 seconds, which gives
// 6548308 bits/second; 5401 seconds gives 6547053, or 6547 kilobits.
TEST(CalcSolve, DurationIsTheLongestWholeSecondThatReachesTheBitrate) {
    struct Case {
        std::vector<std::string> inputs;
        const char *bitrate;
    };
    // The target 4000.5 is no whole number, so the truncated bitrate has to be at least 4001 to
    // reach it.
    const Case cases[] = {
        {{}, "5000"},
        {{}, "6548"},                   // exactly the bitrate of the preset's 90 minutes
        {{"--media", "SVCD"}, "2591"},  // the cap itself: reached while the cap still applies
        {{"--media", "DivX", "--tracks", "2"}, "700"},
        {{"--kilobit", "1024", "--discs", "2"}, "4000.5"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args = c.inputs;
        args.insert(args.end(), {"--solve", "duration", "--bitrate", c.bitrate});
        const Json json = RunJson(args);
        const long long seconds = json["solution"]["duration_s"].get<long long>();
        const double minutes = json["solution"]["duration_min"].get<double>();
        EXPECT_EQ(minutes, static_cast<double>(seconds) / 60.0);

        const double target = std::stod(c.bitrate);
        std::vector<std::string> plain = c.inputs;
        // The duration is kept as the last argument, so the lines below can replace it through
        // back() and leave the other inputs alone.
        plain.push_back("--duration=" + MinutesText(minutes));
        EXPECT_GE(PlainKbps(plain), target) << Joined(args);
        plain.back() = "--duration=" + MinutesText(static_cast<double>(seconds + 1) / 60.0);
        EXPECT_LT(PlainKbps(plain), target) << Joined(args);
        // The values beside the solution are those of the plain run at the answer.
        plain.back() = "--duration=" + MinutesText(minutes);
        EXPECT_EQ(json["values"], RunJson(plain)["values"]) << Joined(args);
    }
}

// More discs give more room, so the answer must reach the target and one disc fewer must miss it.
// At 200 minutes three discs give 8920 kilobits/second and four reach the cap of 9570, so 9000
// needs four.
TEST(CalcSolve, DiscsAreTheFewestThatReachTheBitrate) {
    struct Case {
        std::vector<std::string> inputs;
        const char *bitrate;
        int discs;
    };
    const Case cases[] = {
        {{}, "1000", 1},
        {{"--duration", "200"}, "9000", 4},
        {{"--media", "SVCD", "--duration", "120"}, "2591", 4},  // the cap, exactly reached
        {{"--media", "DivX", "--duration", "600"}, "1000", 8},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args = c.inputs;
        args.insert(args.end(), {"--solve", "discs", "--bitrate", c.bitrate});
        const Json json = RunJson(args);
        // Compares the whole object, so a further key in the solution would fail here.
        EXPECT_EQ(json["solution"], Json({{"discs", c.discs}})) << Joined(args);
        EXPECT_EQ(json["values"]["discs"], c.discs);

        const double target = std::stod(c.bitrate);
        std::vector<std::string> plain = c.inputs;
        plain.push_back("--discs=" + std::to_string(c.discs));
        EXPECT_GE(PlainKbps(plain), target) << Joined(args);
        EXPECT_EQ(json["values"], RunJson(plain)["values"]) << Joined(args);
        // With one disc there is no smaller set to try.
        if (c.discs > 1) {
            plain.back() = "--discs=" + std::to_string(c.discs - 1);
            EXPECT_LT(PlainKbps(plain), target) << Joined(args);
        }
    }
    // Exact fit: the bitrate that two discs give needs two discs.
    const long long two = PlainKbps({"--duration", "250", "--discs", "2"});
    EXPECT_EQ(RunJson({"--duration", "250", "--solve", "discs", "--bitrate",
                       std::to_string(two)})["solution"]["discs"],
              2);
}

// A target that cannot be reached is a failed calculation with status 1, not a usage error, and
// JSON is still printed with a null solution. One kilobit above the cap is enough, since more
// discs or less time cannot lift it. Once the cap is ignored, 9571 needs two discs: at 90 minutes
// one gives 6548 and two give 13325.
TEST(CalcSolve, ImpossibleAnswersAreReported) {
    const std::vector<std::vector<std::string>> impossible = {
        {"--solve", "discs", "--bitrate", "9571"},  // above the DVD cap
        {"--solve", "duration", "--bitrate", "9571"},
        {"--media", "SVCD", "--solve", "discs", "--bitrate", "2592"},
        {"--media", "DivX", "--duration", "100000", "--solve", "discs", "--bitrate", "5000"},
        {"--size", "abc", "--solve", "discs", "--bitrate", "10"},  // no run succeeds
    };
    for (const auto &args : impossible) {
        const Json json = RunJson(args, 1);
        EXPECT_EQ(json["ok"], false) << Joined(args);
        EXPECT_TRUE(json["solution"].is_null()) << Joined(args);
        EXPECT_NE(json["error"].get<std::string>().find("--solve"), std::string::npos);
        const Result plain = RunCalc(args);
        EXPECT_EQ(plain.code, 1);
        EXPECT_NE(plain.err.find("discplan-calc: --solve"), std::string::npos);
    }
    // Beyond the cap only when the cap is ignored.
    EXPECT_EQ(RunJson({"--ignore-max", "--solve", "discs", "--bitrate", "9571"})["solution"],
              Json({{"discs", 2}}));
}

// These are refused before any calculation: a target that is absent, zero or not a number, a fixed
// value for the very quantity to be found, an unknown quantity, and a target with nothing to
// solve. Plain RunCalc is used because standard output stays empty, which RunJson could not parse.
TEST(CalcSolve, UsageErrors) {
    const std::vector<std::vector<std::string>> bad = {
        {"--solve", "discs"},
        {"--solve", "discs", "--bitrate", "0"},
        {"--solve", "discs", "--bitrate", "abc"},
        {"--solve", "discs", "--discs", "2", "--bitrate", "5000"},
        {"--solve", "duration", "--duration", "90", "--bitrate", "5000"},
        {"--solve", "tracks", "--bitrate", "5000"},
        {"--bitrate", "5000"},
    };
    for (const auto &args : bad) {
        const Result r = RunCalc(args);
        EXPECT_EQ(r.code, 2) << Joined(args);
        EXPECT_EQ(r.out, "");
    }
}

// --- Batches ---------------------------------------------------------------------------------

TEST(CalcBatch, OneResultALineAndBadLinesDoNotStopIt) {
    // Eleven lines, two of them blank. Values may be JSON numbers or strings, as the two durations
    // 30 and "200" show. The fourth line is a calculation that fails, while others are refused as
    // input; together they end in status 2.
    const std::string input =
        "{\"media\": \"SVCD\"}\n"
        "{\"media\": \"BluRay\"}\n"
        "this is not json\n"
        "{\"duration\": \"abc\"}\n"
        "{\"duration\": 30, \"ignore-max\": true, \"explain\": true}\n"
        "[1, 2]\n"
        "{\"frobnicate\": 1}\n"
        "{\"solve\": \"discs\", \"bitrate\": 9000, \"duration\": \"200\"}\n"
        "\n"
        "  \t\n"
        "{\"duration\": 1e400}\n";
    const Result r = RunCalc({"--batch"}, input);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "");
    std::istringstream lines(r.out);
    std::vector<Json> results;
    // Parsing line by line also checks that no result is spread over several lines.
    for (std::string line; std::getline(lines, line);) {
        results.push_back(Json::parse(line));
    }
    // Blank lines are skipped, and still counted.
    ASSERT_EQ(results.size(), 9u);
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(results[i]["line"], i + 1);
    }
    EXPECT_EQ(results[8]["line"], 11);
    EXPECT_EQ(results[8]["ok"], false);
    EXPECT_EQ(results[8]["error"], "a number is out of JSON's range");
    EXPECT_EQ(results[2]["error"], "not a JSON object");
    EXPECT_EQ(results[0]["ok"], true);
    EXPECT_EQ(results[0]["values"]["bitrate_kbps"], 2215);
    EXPECT_EQ(results[0]["values"], RunJson({"--media", "SVCD"})["values"]);
    for (std::size_t bad : {1u, 2u, 5u, 6u}) {
        EXPECT_EQ(results[bad]["ok"], false) << bad;
        EXPECT_FALSE(results[bad]["error"].get<std::string>().empty()) << bad;
        EXPECT_FALSE(results[bad].contains("values")) << bad;
    }
    EXPECT_NE(results[1]["error"].get<std::string>().find("BluRay"), std::string::npos);
    EXPECT_EQ(results[3]["ok"], false);
    EXPECT_TRUE(results[3]["values"]["bitrate_kbps"].is_null());
    EXPECT_EQ(results[3]["reports"][0]["option"], "--duration");
    EXPECT_EQ(results[4]["values"]["bitrate_kbps"], 20103);
    EXPECT_FALSE(results[4]["explain"].empty());
    EXPECT_EQ(results[7]["solution"]["discs"], 4);
}

// The empty object must equal the plain SVCD run, and the second line must override the number of
// discs while keeping the medium from the command line.
TEST(CalcBatch, CommandLineOptionsAreEveryLinesDefaults) {
    const Result r = RunCalc({"--batch", "--media", "SVCD"}, "{}\n{\"discs\": \"1\"}\n");
    EXPECT_EQ(r.code, 0);
    std::istringstream lines(r.out);
    std::string first, second;
    std::getline(lines, first);
    std::getline(lines, second);
    EXPECT_EQ(Json::parse(first)["values"], RunJson({"--media", "SVCD"})["values"]);
    EXPECT_EQ(Json::parse(second)["values"],
              RunJson({"--media", "SVCD", "--discs", "1"})["values"]);
}

}  // namespace
