/*
 * Runs the calculation engine against text controls held in memory and compares the texts it
 * writes, the errors it reports and the numbers it hands out. A test sets up a window, overrides
 * some inputs, calls one engine step or the whole recalculation, then reads the controls back. The
 * whole recalculation brings the maximum bitrates and the overhead up to date, then goes on to
 * audio, bitrate and video size. Later tests fix where a failure stops that run, which texts
 * survive it, and that a report cannot start a nested run.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "calc/Conversions.h"
#include "calc/Engine.h"
#include "calc/Media.h"
#include "calc/TextControls.h"

using namespace calc;

namespace {

using Texts = std::map<Control, std::string>;

// A window of plain texts: stored texts, the media type's preset, then the given changes.
struct Window {
    // The preset is loaded before the changes, since loading it afterwards could overwrite them.
    // Nothing is calculated here; a test calls the engine itself.
    explicit Window(int media = 0, const Texts &changes = {}, std::string separator = ".")
        : engine(controls, std::move(separator)) {
        controls.LoadPreset(media);
        for (const auto &[control, text] : changes)
            controls.SetText(control, text);
    }

    std::string operator[](Control c) const { return controls.Text(c); }

    // Must stay declared before engine: members are built in declaration order, and the engine's
    // constructor is given these controls.
    TextControls controls;
    Engine engine;
};

// Checks just the listed controls, so a scenario can leave out texts it does not care about.
void ExpectTexts(const Window &w, const Texts &expected) {
    for (const auto &[control, text] : expected) {
        EXPECT_EQ(w[control], text) << "control " << static_cast<int>(control);
    }
}

void ExpectReports(const Window &w, const std::vector<Report> &expected) {
    // Stops this helper before the loop can index past the end. ASSERT leaves only the helper, so
    // the calling test carries on.
    ASSERT_EQ(w.controls.reports.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(w.controls.reports[i].message, expected[i].message) << "report " << i;
        EXPECT_EQ(w.controls.reports[i].sentence, expected[i].sentence) << "report " << i;
    }
}

struct Scenario {
    const char *name;
    // Index of the media type: 0 DVD, 1 cDVD, 2 SVCD, 3 DivX.
    int media;
    Texts changes;
    // When true, the bitrate may go above the media type's maximum.
    bool ignoreMax;
    int sizeUnit;        // -1: keep the preset's
    int bitsPerKilobit;  // -1: keep the preset's
    Texts expected;
};

class RecalculationTest : public ::testing::TestWithParam<Scenario> {};

// Beyond comparing texts, this ties the two outputs together: the texts on the controls must equal
// the handed-out numbers put through the same formatting functions, so neither can drift from the
// other.
TEST_P(RecalculationTest, ShowsTheExpectedTexts) {
    const Scenario &s = GetParam();
    Window w(s.media, s.changes);
    w.controls.ignoreMax = s.ignoreMax;
    // Set after the preset, which chooses these items itself; a negative index leaves that choice
    // alone.
    if (s.sizeUnit >= 0)
        w.controls.SetItemIndex(Control::SizeBox, s.sizeUnit);
    if (s.bitsPerKilobit >= 0)
        w.controls.SetItemIndex(Control::BitsPerKiloBox, s.bitsPerKilobit);
    Results results;
    // Has to come before the calculation, which fills the structure in as it goes.
    w.engine.SetResults(&results);
    w.engine.CalculateBitrate();
    ExpectTexts(w, s.expected);
    EXPECT_TRUE(w.controls.reports.empty());
    EXPECT_FALSE(w.engine.Calculating());
    // The numbers handed out are those of the texts written, to the last digit.
    ASSERT_TRUE(results.bitrateKbps && results.bitrateBps && results.audioKb && results.videoKb &&
                results.totalIsoMb && results.overheadMb);
    EXPECT_EQ(w[Control::BitrateEdit], WholeToText(*results.bitrateKbps));
    EXPECT_EQ(w[Control::BitrateBitsEdit], WholeToText(*results.bitrateBps));
    EXPECT_EQ(w[Control::AudioFileSizeLbl], AudioSizeText(*results.audioKb, *results.audioMb));
    EXPECT_EQ(w[Control::DiskSpaceLbl], VideoSizeText(*results.videoKb, *results.videoMb));
    EXPECT_EQ(w[Control::TotalISOSizeLbl], TotalIsoSizeText(*results.totalIsoMb));
    EXPECT_EQ(w[Control::OverheadEdit], WholeToText(*results.overheadMb));
    // A media type without a label for its maximum, as DivX here, must hand out no maximum at all,
    // rather than a zero.
    if (const MediaType *media = MediaTypeAt(s.media); media->maxLabel) {
        ASSERT_TRUE(results.maxKbps);
        EXPECT_EQ(w[*media->maxLabel], WholeToText(*results.maxKbps));
    } else {
        EXPECT_FALSE(results.maxKbps);
    }
    // This is the room left for video, before any limit on the bitrate. For the DVD preset, 4.375
    // GB is 4587520 KB; less 151200 KB of audio, 25600 KB (25 MB) free and 94208 KB (92 MB) of
    // overhead, 4316512 KB remain.
    EXPECT_EQ(*results.videoSpaceBytes, *results.totalBytes - *results.audioBytes -
                                            *results.freeBytes - *results.overheadBytes);
}

// The video line follows from the bitrate, not from the room on the disc. In DvdLimited, 30
// minutes at 9570000 bits per second take 9570000 * 1800 / 8192 = 2102783 KB, although 4417312 KB
// are available; DvdLimitIgnored fills that room at 20103677 bits per second. Labels of media
// types other than the chosen one keep their stored texts, such as 2556 for SVCD. The last two
// entries are picked out by position further down, so new ones belong before them.
const Scenario kScenarios[] = {
    {"DVD",
     0,
     {},
     false,
     -1,
     -1,
     {{Control::DVDMaxLbl, "9570"},
      {Control::cDVDMaxLbl, "9570"},
      {Control::SVCDMaxLbl, "2556"},
      {Control::OverheadEdit, "92"},
      {Control::BitrateEdit, "6548"},
      {Control::BitrateBitsEdit, "6548308"},
      {Control::AudioFileSizeLbl, "Audio size = 151200 KB (147 MB)"},
      {Control::DiskSpaceLbl, "Video size = 4316512 KB (4215 MB)"},
      {Control::TotalISOSizeLbl, "Total ISO size = 25 MB"}}},
    {"cDVD",
     1,
     {},
     false,
     -1,
     -1,
     {{Control::DVDMaxLbl, "9570"},
      {Control::cDVDMaxLbl, "9603"},
      {Control::SVCDMaxLbl, "2556"},
      {Control::OverheadEdit, "14"},
      {Control::BitrateEdit, "1390"},
      {Control::BitrateBitsEdit, "1390237"},
      {Control::AudioFileSizeLbl, "Audio size = 86400 KB (84 MB)"},
      {Control::DiskSpaceLbl, "Video size = 610944 KB (596 MB)"},
      {Control::TotalISOSizeLbl, "Total ISO size = 5 MB"}}},
    {"SVCD",  // the space for video is exactly 1460672 KB; computed back it shows 1460671
     2,
     {},
     false,
     -1,
     -1,
     {{Control::SVCDMaxLbl, "2591"},
      {Control::OverheadEdit, "31"},
      {Control::BitrateEdit, "2215"},
      {Control::BitrateBitsEdit, "2215893"},
      {Control::AudioFileSizeLbl, "Audio size = 129600 KB (126 MB)"},
      {Control::DiskSpaceLbl, "Video size = 1460671 KB (1426 MB)"},
      {Control::TotalISOSizeLbl, "Total ISO size = 10 MB"}}},
    {"DivX",
     3,
     {},
     false,
     -1,
     -1,
     {{Control::DVDMaxLbl, "9570"},
      {Control::cDVDMaxLbl, "9570"},
      {Control::SVCDMaxLbl, "2556"},
      {Control::OverheadEdit, "0"},
      {Control::BitrateEdit, "883"},
      {Control::BitrateBitsEdit, "883036"},
      {Control::AudioFileSizeLbl, "Audio size = 129600 KB (126 MB)"},
      {Control::DiskSpaceLbl, "Video size = 582080 KB (568 MB)"},
      {Control::TotalISOSizeLbl, "Total ISO size = 5 MB"}}},
    {"DvdLimited",
     0,
     {{Control::DurationEdit, "30"}},
     false,
     -1,
     -1,
     {{Control::BitrateEdit, "9570"},
      {Control::BitrateBitsEdit, "9570000"},
      {Control::AudioFileSizeLbl, "Audio size = 50400 KB (49 MB)"},
      {Control::DiskSpaceLbl, "Video size = 2102783 KB (2053 MB)"}}},
    {"DvdLimitIgnored",
     0,
     {{Control::DurationEdit, "30"}},
     true,
     -1,
     -1,
     {{Control::BitrateEdit, "20103"},
      {Control::BitrateBitsEdit, "20103677"},
      {Control::AudioFileSizeLbl, "Audio size = 50400 KB (49 MB)"},
      {Control::DiskSpaceLbl, "Video size = 4417312 KB (4313 MB)"}}},
    {"DivXNeverLimited",
     3,
     {{Control::DurationEdit, "5"}},
     false,
     -1,
     -1,
     {{Control::BitrateEdit, "19237"}, {Control::BitrateBitsEdit, "19237000"}}},
    {"Dvd1024",
     0,
     {},
     false,
     -1,
     1,
     {{Control::DVDMaxLbl, "9346"},
      {Control::BitrateEdit, "6394"},
      {Control::BitrateBitsEdit, "6548308"},
      {Control::AudioFileSizeLbl, "Audio size = 151200 KB (147 MB)"},
      {Control::DiskSpaceLbl, "Video size = 4316512 KB (4215 MB)"},
      {Control::TotalISOSizeLbl, "Total ISO size = 25 MB"}}},
    {"Svcd1024",
     2,
     {},
     false,
     -1,
     1,
     {{Control::SVCDMaxLbl, "2530"}, {Control::BitrateEdit, "2163"}}},
    {"ExtendedPrecision",  // in double precision the video line would read 4148176 KB
     0,
     {{Control::DurationEdit, "95.1"}, {Control::AudioBox, "448"}},
     false,
     -1,
     -1,
     {{Control::DVDMaxLbl, "9341"},
      {Control::BitrateEdit, "5955"},
      {Control::BitrateBitsEdit, "5955460"},
      {Control::AudioFileSizeLbl, "Audio size = 319536 KB (312 MB)"},
      {Control::DiskSpaceLbl, "Video size = 4148175 KB (4050 MB)"}}},
    {"NoAudioTracks",
     0,
     {{Control::NumTracksEdit, "0"}},
     false,
     -1,
     -1,
     {{Control::AudioFileSizeLbl, "Audio size = 0 KB (0 MB)"},
      {Control::BitrateEdit, "6777"},
      {Control::BitrateBitsEdit, "6777684"}}},
    {"NegativeDurationIsNeverLimited",
     0,
     {{Control::DurationEdit, "-90"}},
     false,
     -1,
     -1,
     {{Control::BitrateEdit, "-7007"},
      {Control::AudioFileSizeLbl, "Audio size = -151200 KB (-147 MB)"}}},
    // The audio bytes are rounded to double before they are counted in kilobytes: without that
    // rounding the line would show 2285837 KB.
    {"AudioBytesRoundedToDouble",
     0,
     {{Control::DurationEdit, "226.5"},
      {Control::AudioBox, "336.4"},
      {Control::NumTracksEdit, "4"},
      {Control::SizeEdit, "4108664.48"},
      {Control::NumDisksEdit, "5"},
      {Control::FreeSpaceEdit, "25.4"}},
     false,
     2,
     -1,
     {{Control::DVDMaxLbl, "9455"},
      {Control::OverheadEdit, "412"},
      {Control::BitrateEdit, "9455"},
      {Control::BitrateBitsEdit, "9455000"},
      {Control::AudioFileSizeLbl, "Audio size = 2285838 KB (2232 MB)"},
      {Control::DiskSpaceLbl, "Video size = 15685235 KB (15317 MB)"},
      {Control::TotalISOSizeLbl, "Total ISO size = 126 MB"}}},
    {"BitrateBeyond32Bits",  // a very short DivX: the exact number, never a wrapped one
     3,
     {{Control::DurationEdit, "0.001"}},
     false,
     -1,
     -1,
     {{Control::BitrateEdit, "97167846"},
      {Control::BitrateBitsEdit, "97167846058"},
      {Control::DiskSpaceLbl, "Video size = 711678 KB (694 MB)"}}},
    {"SizesBeyond32Bits",
     3,
     {{Control::DurationEdit, "100000000"}, {Control::AudioBox, "448"}},
     false,
     -1,
     -1,
     {{Control::AudioFileSizeLbl, "Audio size = 336000000000 KB (328125000 MB)"}}},
};

// Takes everything but the last two scenarios. The names become part of the test names, so they
// must be unique within a suite and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Examples, RecalculationTest,
                         ::testing::ValuesIn(std::begin(kScenarios), std::end(kScenarios) - 2),
                         [](const auto &info) { return std::string(info.param.name); });

// The last two scenarios have results too large for 32 bits: 97167846058 bits per second and
// 336000000000 KB. Adding another one at the end means changing the 2 in both suites.
INSTANTIATE_TEST_SUITE_P(BeyondThirtyTwoBits, RecalculationTest,
                         ::testing::ValuesIn(std::end(kScenarios) - 2, std::end(kScenarios)),
                         [](const auto &info) { return std::string(info.param.name); });

struct MaxCase {
    int media;
    const char *audio;
    int bitsPerKilobit;  // index: 0 "1000", 1 "1024"
    const char *shows;
};

void PrintTo(const MaxCase &c, std::ostream *os) {
    *os << "media " << c.media << ", audio " << c.audio << ", kilobit item " << c.bitsPerKilobit;
}

class MaxBitrateTest : public ::testing::TestWithParam<MaxCase> {};

// Runs the maximum step alone, without a recalculation. Media types past 1 fall through to the
// SVCD label, so the table may hold only 0, 1 and 2; DivX has no such label and is tested
// separately.
TEST_P(MaxBitrateTest, LabelOfTheChosenMediaType) {
    const MaxCase &c = GetParam();
    Window w(c.media, {{Control::AudioBox, c.audio}});
    w.controls.SetItemIndex(Control::BitsPerKiloBox, c.bitsPerKilobit);
    w.engine.CalculateMaxBitrates();
    const Control label = c.media == 0   ? Control::DVDMaxLbl
                          : c.media == 1 ? Control::cDVDMaxLbl
                                         : Control::SVCDMaxLbl;
    EXPECT_EQ(w[label], c.shows);
    EXPECT_TRUE(w.controls.reports.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, MaxBitrateTest,
    ::testing::Values(
        MaxCase{0, "224", 0, "9570"}, MaxCase{0, "224", 1, "9346"}, MaxCase{0, "448", 0, "9341"},
        MaxCase{0, "0", 0, "9800"}, MaxCase{0, "0", 1, "9570"}, MaxCase{1, "192", 0, "9603"},
        MaxCase{1, "192", 1, "9378"}, MaxCase{2, "192", 0, "2591"}, MaxCase{2, "192", 1, "2530"},
        MaxCase{2, "224", 0, "2558"}, MaxCase{2, "448", 1, "2274"}, MaxCase{0, "224.5", 0, "9570"},
        MaxCase{0, "224.5", 1, "9345"}, MaxCase{0, "-64", 0, "9865"}, MaxCase{2, "3000", 0, "-284"},
        MaxCase{2, "3000", 1, "-277"}, MaxCase{0, "1e15", 0, "-1023999999990200"}));

// The audio text is read before it matters whether the media type has a label to write to, so bad
// audio is reported even here. The three labels keep their stored texts.
TEST(MaxBitrate, DivXWritesNothingButStillReportsBadAudio) {
    Window w(3, {{Control::AudioBox, "abc"}});
    w.engine.CalculateMaxBitrates();
    ExpectTexts(w, {{Control::DVDMaxLbl, "9570"},
                    {Control::cDVDMaxLbl, "9570"},
                    {Control::SVCDMaxLbl, "2556"}});
    ExpectReports(
        w, {{"'abc' is not a valid floating point value.", "Unable to calculate max bitrates."}});
}

// At 1024 bits per kilobit, 1e16 is 1.024e19 bits, more than the 9.22e18 a signed 64-bit number
// holds. The table's 1e15 is ten times smaller and still fits. The label keeps its earlier text.
TEST(MaxBitrate, AudioBeyond64BitsIsAnOverflowNotAWrappedNumber) {
    Window w(0, {{Control::AudioBox, "1e16"}});
    w.engine.CalculateMaxBitrates();
    EXPECT_EQ(w[Control::DVDMaxLbl], "9570");
    ExpectReports(w, {{"EOverflow.", "Unable to calculate max bitrates."}});
}

// The limit applies even when it is below zero. Audio of 3000 gives 2788 - 3072 = -284, and since
// the bitrate for ten minutes is above that, it is replaced by -284, or -284000 bits.
TEST(MaxBitrate, NegativeMaximumLimitsAnyPositiveBitrate) {
    Window w(2, {{Control::AudioBox, "3000"}, {Control::DurationEdit, "10"}});
    w.engine.CalculateBitrate();
    EXPECT_EQ(w[Control::SVCDMaxLbl], "-284");
    EXPECT_EQ(w[Control::BitrateBitsEdit], "-284000");
    EXPECT_EQ(w[Control::BitrateEdit], "-284");
}

struct OverheadCase {
    int media;
    const char *size;
    // Index in the size unit list: 0 gigabytes, 1 megabytes, 2 kilobytes, 3 bytes. 4700000000
    // bytes and 4589843.75 KB are the same size.
    int unit;
    const char *discs;
    const char *shows;
};

void PrintTo(const OverheadCase &c, std::ostream *os) {
    *os << "media " << c.media << ", " << c.size << " unit " << c.unit << " x " << c.discs;
}

class OverheadTest : public ::testing::TestWithParam<OverheadCase> {};

// Runs the overhead step by itself, so the duration and audio texts play no part.
TEST_P(OverheadTest, WholeMegabytes) {
    const OverheadCase &c = GetParam();
    Window w(c.media, {{Control::SizeEdit, c.size}, {Control::NumDisksEdit, c.discs}});
    w.controls.SetItemIndex(Control::SizeBox, c.unit);
    w.engine.CalculateOverhead();
    EXPECT_EQ(w[Control::OverheadEdit], c.shows);
    EXPECT_TRUE(w.controls.reports.empty());
}

// The discs are multiplied in before the fraction is dropped: a single 800 MB SVCD gives 15, so
// one of 797 MB gives at most 15, yet two of them show 31 instead of 30. The rate depends on the
// media type, with cDVD above SVCD and DivX at none. For 5105 MB the overhead of 105 leaves
// exactly 5000, so the slightest rounding loss would show 104. A negative size also truncates
// towards zero.
INSTANTIATE_TEST_SUITE_P(
    Table, OverheadTest,
    ::testing::Values(OverheadCase{0, "4.375", 0, "1", "92"},
                      OverheadCase{0, "4.375", 0, "2", "184"}, OverheadCase{0, "4.7", 0, "1", "98"},
                      OverheadCase{0, "8.5", 0, "1", "179"}, OverheadCase{0, "4482", 1, "1", "92"},
                      OverheadCase{1, "700", 1, "1", "14"}, OverheadCase{2, "797", 1, "2", "31"},
                      OverheadCase{2, "800", 1, "1", "15"}, OverheadCase{2, "650", 1, "3", "38"},
                      OverheadCase{3, "700", 1, "1", "0"}, OverheadCase{3, "4.375", 0, "999", "0"},
                      // Exact at a whole number only with the extended kept fraction.
                      OverheadCase{0, "5105", 1, "1", "105"},
                      OverheadCase{0, "5105", 1, "2", "210"},
                      OverheadCase{0, "4589843.75", 2, "1", "92"},
                      OverheadCase{0, "4700000000", 3, "1", "92"},
                      OverheadCase{0, "0", 0, "1", "0"}, OverheadCase{0, "-4.375", 0, "1", "-92"}));

// Both texts are bad, yet only the size is reported, because the step ends at the first one it
// cannot read. The overhead keeps its preset text of 92.
TEST(Overhead, BadSizeIsReportedBeforeTheDiscsAreRead) {
    Window w(0, {{Control::SizeEdit, "big"}, {Control::NumDisksEdit, "x"}});
    w.engine.CalculateOverhead();
    EXPECT_EQ(w[Control::OverheadEdit], "92");
    ExpectReports(w, {{"'big' is not a valid floating point value.",
                       "Unable to calculate mpeg/author overhead."}});
}

// Failures stop the run at their step: what was written before keeps its new text.
TEST(Failures, ZeroDurationKeepsThePartialWrites) {
    // With no duration the audio is 0 KB, which is still written; dividing the remaining room by
    // zero seconds then fails. The bitrate and video texts were not reached and keep their stored
    // values, while audio of 448 has already changed the maximum to 9341. The calculating flag
    // must be cleared on this path too, or later runs would be refused.
    Window w(0, {{Control::DurationEdit, "0"}, {Control::AudioBox, "448"}});
    w.engine.CalculateBitrate();
    ExpectTexts(w, {{Control::DVDMaxLbl, "9341"},
                    {Control::OverheadEdit, "92"},
                    {Control::AudioFileSizeLbl, "Audio size = 0 KB (0 MB)"},
                    {Control::BitrateEdit, "5000"},
                    {Control::BitrateBitsEdit, "5000000"},
                    {Control::DiskSpaceLbl, "Video size = 150 MB"},
                    {Control::TotalISOSizeLbl, "Total ISO size = 25 MB"}});
    ExpectReports(w, {{"EZeroDivide.", "Unable to calculate bitrate."}});
    EXPECT_FALSE(w.engine.Calculating());
}

TEST(Failures, ZeroOverZeroIsAnInvalidOperation) {
    // No audio and no disc space: nothing over no time.
    Window w(
        3, {{Control::DurationEdit, "0"}, {Control::SizeEdit, "0"}, {Control::FreeSpaceEdit, "0"}});
    w.engine.CalculateBitrate();
    ExpectReports(w, {{"EInvalidOp.", "Unable to calculate bitrate."}});
}

// The duration is read after the maximum is written and before the audio line, so the new maximum
// of 9341 stands while the audio line keeps its stored 150 MB.
TEST(Failures, LettersInTheDuration) {
    Window w(0, {{Control::DurationEdit, "abc"}, {Control::AudioBox, "448"}});
    w.engine.CalculateBitrate();
    ExpectTexts(w, {{Control::DVDMaxLbl, "9341"},
                    {Control::AudioFileSizeLbl, "Audio size = 150 MB"},
                    {Control::BitrateEdit, "5000"}});
    ExpectReports(w,
                  {{"'abc' is not a valid floating point value.", "Unable to calculate bitrate."}});
}

// The maximum step reports its own failure and returns, and the run goes on to the overhead, which
// becomes 179 for 8.5 GB. The bitrate step then reads the same bad audio and reports it again. Two
// reports of two texts each make the four boxes.
TEST(Failures, LettersInTheAudioGiveFourBoxesAndStillRefreshTheOverhead) {
    Window w(0, {{Control::AudioBox, "abc"}, {Control::SizeEdit, "8.5"}});
    w.engine.CalculateBitrate();
    EXPECT_EQ(w[Control::OverheadEdit], "179");
    EXPECT_EQ(w[Control::DVDMaxLbl], "9570");
    ExpectReports(
        w, {{"'abc' is not a valid floating point value.", "Unable to calculate max bitrates."},
            {"'abc' is not a valid floating point value.", "Unable to calculate bitrate."}});
}

// The free space is read only after the audio line is written, so two tracks already show 2 *
// 151200 = 302400 KB when the run stops.
TEST(Failures, BadFreeSpaceIsReportedAfterTheAudioLine) {
    Window w(0, {{Control::FreeSpaceEdit, "lots"}, {Control::NumTracksEdit, "2"}});
    w.engine.CalculateBitrate();
    EXPECT_EQ(w[Control::AudioFileSizeLbl], "Audio size = 302400 KB (295 MB)");
    EXPECT_EQ(w[Control::BitrateEdit], "5000");
    ExpectReports(
        w, {{"'lots' is not a valid floating point value.", "Unable to calculate bitrate."}});
}

// The preset's own 4.375 is written with a point, so with a comma as separator it fails without
// anything being typed. Entering 4,375 instead gives the same bitrate as the plain DVD scenario.
TEST(Failures, DecimalSymbolComesFromTheRegionalSettings) {
    Window comma(0, {}, ",");
    comma.engine.CalculateBitrate();
    ASSERT_FALSE(comma.controls.reports.empty());
    EXPECT_EQ(comma.controls.reports.front().message,
              "'4.375' is not a valid floating point value.");

    Window typed(0, {{Control::SizeEdit, "4,375"}}, ",");
    typed.engine.CalculateBitrate();
    EXPECT_TRUE(typed.controls.reports.empty());
    EXPECT_EQ(typed[Control::BitrateBitsEdit], "6548308");
}

// 1e-12 minutes is 6e-11 seconds, which gives about 9.7e19 bits per second, past the 64-bit limit
// of about 9.2e18. The kilobit figure is a thousand times smaller, fits, and is written first; the
// bit text then keeps its stored 5000000.
TEST(Failures, BitsBeyond64BitsAreReportedAfterTheKilobitsAreShown) {
    Window w(3, {{Control::DurationEdit, "1e-12"}});
    w.engine.CalculateBitrate();
    EXPECT_EQ(w[Control::BitrateEdit], "97168042666666480");
    EXPECT_EQ(w[Control::BitrateBitsEdit], "5000000");
    ExpectReports(w, {{"EOverflow.", "Unable to calculate bitrate."}});
}

// The failure is reported and answered with -1 rather than thrown, so a caller carries on with -1
// as the size.
TEST(Failures, VideoSizeFailureReturnsMinusOne) {
    Window w(0);
    EXPECT_EQ(w.engine.GetVideoSize(1e308), -1.0);
    ExpectReports(w, {{"EOverflow.", "Unable to get video size."}});
}

// The video size overflows inside the recalculation: the video line asks for it once for its
// kilobytes and once for its megabytes, each failure is reported, and the line shows 0.
TEST(Failures, VideoSizeFailureInsideTheRecalculation) {
    // Zero tracks keep the audio at 0, so the overflow cannot happen earlier. The audio rate still
    // lowers the SVCD maximum to -284, which caps the bitrate; -284000 bits over 1e305 minutes
    // then exceeds a double. The failed size of -1, scaled down to kilobytes or megabytes,
    // truncates to 0, and the run still reaches its end.
    Window w(2, {{Control::AudioBox, "3000"},
                 {Control::NumTracksEdit, "0"},
                 {Control::DurationEdit, "1e305"}});
    w.engine.CalculateBitrate();
    ExpectTexts(w, {{Control::SVCDMaxLbl, "-284"},
                    {Control::BitrateEdit, "-284"},
                    {Control::BitrateBitsEdit, "-284000"},
                    {Control::AudioFileSizeLbl, "Audio size = 0 KB (0 MB)"},
                    {Control::DiskSpaceLbl, "Video size = 0 KB (0 MB)"},
                    {Control::TotalISOSizeLbl, "Total ISO size = 10 MB"}});
    ExpectReports(w, {{"EOverflow.", "Unable to get video size."},
                      {"EOverflow.", "Unable to get video size."}});
    EXPECT_FALSE(w.engine.Calculating());
}

// A window whose message box tries to recalculate, as an event handled while a report is
// open could.
class ReenteringWindow : public TextControls {
  public:
    // Must be set before the first calculation, since a report uses it without checking for null.
    Engine *engine = nullptr;
    // Counts the nested calls that led to further reports; it stays 0 while the engine turns them
    // away.
    int nested = 0;
    void ShowErrorMessageBox(const std::string &message) override {
        TextControls::ShowErrorMessageBox(message);
        // Taken after the base class has handled the message, so anything that call records is not
        // mistaken for the nested run's doing.
        const auto before = reports.size();
        engine->CalculateBitrate();
        nested += reports.size() != before ? 1 : 0;
    }
};

// Each failure names the control whose text was being read, or none when the arithmetic itself
// failed; the numbers of what was not written stay empty.
TEST(Failures, NameTheControlBeingRead) {
    // A text read by two steps fails in both: the audio in the maximum and bitrate steps, the size
    // in the overhead and bitrate steps. A size of 1e400 is blamed on its control because the
    // overflow happens while the text is converted. In the case with two changes, 1e305 minutes of
    // audio overflow a double before the free space is read, so its own bad text goes unnoticed.
    // Tracks must be whole, hence 1.5 fails.
    const struct {
        Texts changes;
        std::vector<std::optional<Control>> controls;  // of each failure, in order
    } cases[] = {
        {{{Control::DurationEdit, "abc"}}, {Control::DurationEdit}},
        {{{Control::AudioBox, "abc"}}, {Control::AudioBox, Control::AudioBox}},
        {{{Control::SizeEdit, "4,7"}}, {Control::SizeEdit, Control::SizeEdit}},
        {{{Control::NumDisksEdit, "x"}}, {Control::NumDisksEdit}},
        {{{Control::NumTracksEdit, "1.5"}}, {Control::NumTracksEdit}},
        {{{Control::FreeSpaceEdit, "x"}}, {Control::FreeSpaceEdit}},
        {{{Control::SizeEdit, "1e400"}}, {Control::SizeEdit, Control::SizeEdit}},
        // The audio overflows before the free space is read: no text is at fault.
        {{{Control::DurationEdit, "1e305"}, {Control::FreeSpaceEdit, "1e400"}}, {std::nullopt}},
        {{{Control::DurationEdit, "0"}}, {std::nullopt}},
    };
    for (const auto &c : cases) {
        Window w(0, c.changes);
        Results results;
        w.engine.SetResults(&results);
        w.engine.CalculateBitrate();
        ASSERT_EQ(results.failures.size(), c.controls.size()) << c.changes.begin()->second;
        // Failures and reports must run in parallel, one entry for each in the same order, because
        // the loop compares them by index.
        ASSERT_EQ(w.controls.reports.size(), results.failures.size());
        for (std::size_t i = 0; i < c.controls.size(); ++i) {
            EXPECT_EQ(results.failures[i].control, c.controls[i]) << c.changes.begin()->second;
            EXPECT_EQ(results.failures[i].message, w.controls.reports[i].message);
            EXPECT_EQ(results.failures[i].sentence, w.controls.reports[i].sentence);
        }
        // Each case stops before a bitrate is written, so its number must stay empty instead of
        // holding a zero or an old value.
        EXPECT_FALSE(results.bitrateKbps) << c.changes.begin()->second;
    }
}

TEST(Calculating, NestedCallChangesNothingAndShowsNothing) {
    ReenteringWindow w;
    // A zero duration makes the run fail, which opens the message box that calls the engine again.
    // Without the guard the nested run would hit the same failure and open another box, without
    // end.
    w.SetText(Control::DurationEdit, "0");
    Engine engine(w, ".");
    w.engine = &engine;
    engine.CalculateBitrate();
    // Exactly one report: the outer run's own. The flag must be down again once that run has
    // returned.
    EXPECT_EQ(w.reports.size(), 1u);
    EXPECT_EQ(w.nested, 0);
    EXPECT_FALSE(engine.Calculating());
}

struct PeriodCase {
    const char *message;
    const char *shown;
};

class ReportMessageTest : public ::testing::TestWithParam<PeriodCase> {};

// The same rule closes the engine's reports and the messages the application object shows.
TEST_P(ReportMessageTest, PeriodOnlyAfterCharactersThatSortAfterIt) {
    EXPECT_EQ(ReportMessage(GetParam().message), GetParam().shown);
}

// The comparison is by character code with the period itself as the boundary. Letters and digits
// come after it and get a period; blanks, quotes, brackets, dashes and exclamation marks come
// before it and do not, and an empty message stays empty. The last case ends in the byte 84, which
// must be compared as unsigned: as a signed char it would be negative and the period would be
// missing.
INSTANTIATE_TEST_SUITE_P(
    Messages, ReportMessageTest,
    ::testing::Values(PeriodCase{"EZeroDivide", "EZeroDivide."},
                      PeriodCase{"'1' is not valid 9", "'1' is not valid 9."},
                      PeriodCase{"'abc' is not a valid floating point value",
                                 "'abc' is not a valid floating point value."},
                      PeriodCase{"EOverflow", "EOverflow."}, PeriodCase{"ends 7", "ends 7."},
                      PeriodCase{"done.", "done."}, PeriodCase{"Done.", "Done."},
                      PeriodCase{"stop!", "stop!"}, PeriodCase{"(x)", "(x)"},
                      PeriodCase{"say 'x'", "say 'x'"}, PeriodCase{"quote'", "quote'"},
                      PeriodCase{"quote\"", "quote\""}, PeriodCase{"blank ", "blank "},
                      PeriodCase{"dash-", "dash-"}, PeriodCase{"", ""},
                      PeriodCase{"ends \xC3\x84", "ends \xC3\x84."}));

}  // namespace
