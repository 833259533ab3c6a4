/*
 * Runs the calculator command in process on string streams and compares its exit status, standard
 * output and standard error with expected texts. In these tests status 0 goes with success, 1 with
 * a calculation that failed and 2 with a command line that was refused. The decimal symbol is
 * passed in as an argument, so tests can vary it without changing the process locale. One test
 * starts the built executable instead, to cover the path through a real process and its pipe.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/Command.h"
#include "tests/support/Programs.h"

namespace {

struct Result {
    int code;
    std::string out;
    std::string err;
};

// The command has to run before the streams are read, since it fills them; the status is therefore
// stored first and the three parts are gathered afterwards.
Result RunCalc(const std::vector<std::string> &args, const std::string &separator = ".") {
    std::ostringstream out, err;
    const int code = cli::RunCalcCommand(args, separator, out, err);
    return {code, out.str(), err.str()};
}

TEST(CalcCommand, PlainOutputIsWhatTheWindowShows) {
    const Result r = RunCalc({"--media", "SVCD"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    // Kilobits are truncated, not rounded: 2215893 bits/second shows as 2215. The video size
    // follows from the bits over 90 minutes: 2215893 / 8 * 5400 / 1024 = 1460671 KB.
    EXPECT_EQ(r.out,
              "Max bitrate (SVCD) = 2591 kilobits/second\n"
              "MPEG/Author Overhead: 31 MB\n"
              "Bitrate needs to be 2215 kilobits/second.\n"
              "Bitrate needs to be 2215893 bits/second.\n"
              "Audio size = 129600 KB (126 MB)\n"
              "Video size = 1460671 KB (1426 MB)\n"
              "Total ISO size = 10 MB\n");
}

TEST(CalcCommand, DivXHasNoMaximumLine) {
    const Result r = RunCalc({"--media=divx", "--ignore-max"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out.find("Max bitrate"), std::string::npos);
    EXPECT_NE(r.out.find("Bitrate needs to be 883036 bits/second.\n"), std::string::npos);
}

TEST(CalcCommand, JsonHoldsEveryOutputAndTheReportsInOrder) {
    const Result r = RunCalc({"--json", "--duration=0", "--audio", "448"});
    // Zero minutes gives an audio size of 0 KB, then the division for the bitrate fails. The
    // bitrate, video and ISO texts below are therefore left over from before the run, and status 1
    // is what tells a caller not to use them.
    EXPECT_EQ(r.code, 1);
    // The nine texts and the reports as before; the added keys follow them.
    EXPECT_EQ(r.out.substr(0, r.out.find("\n  ],\n") + 6),
              "{\n"
              "  \"DVDMaxLbl\": \"9341\",\n"
              "  \"cDVDMaxLbl\": \"9570\",\n"
              "  \"SVCDMaxLbl\": \"2556\",\n"
              "  \"OverheadEdit\": \"92\",\n"
              "  \"BitrateEdit\": \"5000\",\n"
              "  \"BitrateBitsEdit\": \"5000000\",\n"
              "  \"AudioFileSizeLbl\": \"Audio size = 0 KB (0 MB)\",\n"
              "  \"DiskSpaceLbl\": \"Video size = 150 MB\",\n"
              "  \"TotalISOSizeLbl\": \"Total ISO size = 25 MB\",\n"
              "  \"reports\": [\n"
              "    {\n"
              "      \"message\": \"EZeroDivide.\",\n"
              "      \"sentence\": \"Unable to calculate bitrate.\",\n"
              "      \"option\": null\n"
              "    }\n"
              "  ],\n");
    // JSON mode still writes the message and the sentence to standard error. No line naming an
    // option follows, because no text was at fault.
    EXPECT_EQ(r.err, "EZeroDivide.\nUnable to calculate bitrate.\n");
}

// The message for the empty audio text comes twice because both the maximum and the bitrate
// calculation read that text, and each reports its own failure.
TEST(CalcCommand, TextsAreUsedExactlyAsTyped) {
    // An empty text, one starting with "-", and one with a blank after the digits.
    EXPECT_EQ(RunCalc({"--audio="}).err,
              "'' is not a valid floating point value.\nUnable to calculate max bitrates.\n"
              "discplan-calc: --audio: '' is not a valid floating point value.\n"
              "'' is not a valid floating point value.\nUnable to calculate bitrate.\n"
              "discplan-calc: --audio: '' is not a valid floating point value.\n");
    // A negative duration is still a number: audio becomes -154828800 bytes, which enlarges the
    // video space to 4729765888 bytes, and dividing its bits by -5400 seconds gives -7007060.
    EXPECT_NE(RunCalc({"--duration=-90"}).out.find("Bitrate needs to be -7007060 bits/second."),
              std::string::npos);
    EXPECT_EQ(RunCalc({"--discs", "2 "}).code, 1);
    EXPECT_EQ(RunCalc({"--size", "4,375"}, ",").code, 0);
    EXPECT_EQ(RunCalc({"--size", "4.375"}, ",").code, 1);
}

// The stored size and the presets' numbers are written with the user's decimal symbol, so every
// media type works with no option in every locale and gives what it gives under a point.
TEST(CalcCommand, PresetsWorkUnderEveryDecimalSymbol) {
    EXPECT_EQ(RunCalc({}, ",").code, 0);
    EXPECT_EQ(RunCalc({}, ",").err, "");
    // The second symbol is two bytes long, so the loop also covers a separator that does not fit
    // in one char.
    for (const char *separator : {",", "\xd9\xab"}) {
        for (const char *media : {"DVD", "cDVD", "SVCD", "DivX"}) {
            const Result local = RunCalc({"--media", media}, separator);
            EXPECT_EQ(local.code, 0) << media << " under '" << separator << "'";
            // Compared with the run under a point rather than with an empty text, because cDVD and
            // DivX print a warning.
            EXPECT_EQ(local.err, RunCalc({"--media", media}).err);
            EXPECT_EQ(local.out, RunCalc({"--media", media}).out);
        }
    }
    EXPECT_NE(RunCalc({"--help"}).out.find("LC_ALL=C"), std::string::npos);
}

TEST(CalcCommand, UnitAndKilobitChooseListItems) {
    // Read as GB, 4482 would give an overhead of about 94000 MB, so 92 shows that the unit took
    // effect.
    EXPECT_NE(RunCalc({"--size", "4482", "--unit", "MB"}).out.find("MPEG/Author Overhead: 92 MB"),
              std::string::npos);
    // Dividing 9570000 by 1024 would give 9345; 9346 shows that the maximum is converted from bits
    // before it is truncated to whole kilobits.
    EXPECT_NE(RunCalc({"--kilobit=1024"}).out.find("Max bitrate (DVD) = 9346 kilobits/second"),
              std::string::npos);
}

TEST(CalcCommand, UsageErrors) {
    const std::vector<std::vector<std::string>> bad = {{"--frobnicate"},
                                                       {"--duration"},
                                                       {"--media", "BluRay"},
                                                       {"--unit", "TB"},
                                                       {"--kilobit", "999"},
                                                       {"--json=yes"},
                                                       {"90"},
                                                       {"-x"}};
    for (const auto &args : bad) {
        const Result r = RunCalc(args);
        EXPECT_EQ(r.code, 2) << args.front();
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("--help"), std::string::npos);
        // The first line break must be the last character. This relies on the check above: for an
        // empty text both sides would be npos.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    }
}

TEST(CalcCommand, HelpAndVersion) {
    EXPECT_EQ(RunCalc({"--help"}).code, 0);
    EXPECT_NE(RunCalc({"--help"}).out.find("--name=TEXT"), std::string::npos);
    EXPECT_EQ(RunCalc({"--version"}).out, "discplan-calc 1.0.0.2\n");
}

// The real program, through a pipe.
TEST(CalcCommand, RunsAsAProgram) {
    testsupport::RunOptions english;
    // Fixes the locale of the child process, so the settings of the machine running the test
    // cannot change the numbers' form.
    english.environment = {{"LC_ALL", "C"}};
    const testsupport::Ran ran =
        testsupport::RunProgram({DISCPLAN_CALC_EXE, "--media", "cDVD", "--json"}, english);
    const std::string &out = ran.out;
    EXPECT_TRUE(ran.exited && ran.code == 0);
    EXPECT_NE(out.find("\"cDVDMaxLbl\": \"9603\""), std::string::npos);
    EXPECT_NE(out.find("\"BitrateBitsEdit\": \"1390237\""), std::string::npos);
    // The cDVD plan is one that gets a size warning, yet the list stays empty: a warning is not a
    // report.
    EXPECT_NE(out.find("\"reports\": []"), std::string::npos);
}

}  // namespace

namespace {

// The presets' plans against the image the multiplexing model predicts: a short running time on
// a small disc (cDVD) or a disc that keeps nothing for the container (DivX) gives an image that
// would not fit, which is said as a warning; the window's numbers and the exit status stand.
TEST(CalcCommand, APlanWhoseImageWouldNotFitIsWarnedOf) {
    const Result dvd = RunCalc({"--media", "DVD"});
    EXPECT_EQ(dvd.err, "");
    for (const char *media : {"cDVD", "DivX"}) {
        const Result r = RunCalc({"--media", media});
        EXPECT_EQ(r.code, 0) << media;
        EXPECT_EQ(r.err.rfind("discplan-calc: warning: each disc's image would come to about ", 0),
                  0U)
            << r.err;
        EXPECT_NE(r.out.find("Bitrate needs to be"), std::string::npos);
    }
    const Result json = RunCalc({"--media", "cDVD", "--json"});
    const std::size_t key = json.out.find("\"predicted_image_bytes\": ");
    // Has to stop the test when the key is absent, since the next step skips the key's 25
    // characters, counting quotes, colon and blank, and reads the digits after them.
    ASSERT_NE(key, std::string::npos) << json.out;
    const long long image = std::stoll(json.out.substr(key + 25));
    EXPECT_GT(image, 700LL * 1048576 - 5LL * 1048576);  // beyond the disc less its 5 MB kept free
    EXPECT_LT(image, 700LL * 1048576 + 20LL * 1048576);
}

}  // namespace
