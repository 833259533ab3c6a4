// A title's chapter marks and how each tool is told them.

#include <gtest/gtest.h>

#include "handoff/Chapters.h"

namespace handoff {
namespace {

using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

// Runs a table of title lengths, source marks and requested minutes through ChapterStarts and
// compares the exact starts, then checks the cap on long lists and the three text forms the starts
// are written in. Each row is a test of its own, and its label is printed when it fails. Every
// expected list in the table begins at zero, whether or not the source has a mark there.
struct ChapterCase {
    const char *what;
    ChapterInputs inputs;
    std::vector<milliseconds> starts;
};

// The plain tests below share this suite name without clashing, because the parameterised ones are
// registered under the prefix Titles.
class ChapterMarks : public ::testing::TestWithParam<ChapterCase> {};

TEST_P(ChapterMarks, AreWhereTheyShouldBe) {
    EXPECT_EQ(ChapterStarts(GetParam().inputs), GetParam().starts) << GetParam().what;
}

// Inputs are the title's length, the source's marks and the minutes asked for. The rows of 301 and
// 302 seconds pin the edge: the mark at 300 is dropped with one second left and kept with two. In
// the moment-apart row, 10 ms gives way to the start at zero and 60900 to 60500, 400 ms before it.
const ChapterCase kChapterCases[] = {
    {"every five minutes by default",
     {minutes(12), {}, std::nullopt},
     {minutes(0), minutes(5), minutes(10)}},
    {"the source's own",
     {minutes(12), {seconds(0), seconds(95), seconds(400)}, std::nullopt},
     {minutes(0), seconds(95), seconds(400)}},
    {"the source's own, out of order",
     {minutes(12), {seconds(400), seconds(95)}, std::nullopt},
     {minutes(0), seconds(95), seconds(400)}},
    {"minutes given win over the source's",
     {minutes(12), {seconds(95)}, 4.0},
     {minutes(0), minutes(4), minutes(8)}},
    {"minutes given as a decimal", {minutes(4), {}, 1.5}, {minutes(0), seconds(90), seconds(180)}},
    {"0 means none, even with the source's", {minutes(12), {seconds(95)}, 0.0}, {minutes(0)}},
    {"a mark at the very end is dropped",
     {minutes(10), {}, std::nullopt},
     {minutes(0), minutes(5)}},
    {"a mark a second before the end is dropped", {seconds(301), {}, std::nullopt}, {minutes(0)}},
    {"two seconds before the end is kept",
     {seconds(302), {}, std::nullopt},
     {minutes(0), minutes(5)}},
    {"a short title has one", {seconds(30), {}, std::nullopt}, {minutes(0)}},
    {"a source's marks a moment apart make one",
     {minutes(3), {milliseconds(10), milliseconds(60500), milliseconds(60900)}, std::nullopt},
     {minutes(0), milliseconds(60500)}},
    {"marks past the end are dropped",
     {minutes(3), {minutes(2), minutes(4)}, std::nullopt},
     {minutes(0), minutes(2)}},
    {"negative minutes give none", {minutes(12), {}, -5.0}, {minutes(0)}},
};

INSTANTIATE_TEST_SUITE_P(Titles, ChapterMarks, ::testing::ValuesIn(kChapterCases));

TEST(ChapterMarks, StopAtNinetyNine) {
    // A day-long recording in one-minute chapters, and a source that has a mark every second.
    const std::vector<milliseconds> everyMinute = ChapterStarts({minutes(24 * 60), {}, 1.0});
    ASSERT_EQ(everyMinute.size(), kMaxChapters);
    // The first of the 99 marks is at minute 0, so the last is at minute 98.
    EXPECT_EQ(everyMinute.back(), minutes(98));
    std::vector<milliseconds> own;
    // All 1000 marks lie inside the 20 minutes, so the cap has to shorten the source's own list
    // too.
    for (int s = 0; s < 1000; ++s) {
        own.push_back(seconds(s));
    }
    EXPECT_EQ(ChapterStarts({minutes(20), own, std::nullopt}).size(), kMaxChapters);
}

TEST(ChapterMarks, AsEachToolTakesThem) {
    const std::vector<milliseconds> starts{minutes(0), milliseconds(95120),
                                           minutes(61) + milliseconds(5)};
    EXPECT_EQ(DvdAuthorChapters(starts), "0:00:00.000,0:01:35.120,1:01:00.005");
    // The start at zero gets no entry, and the others are given in seconds with three decimals.
    EXPECT_EQ(VcdEntries(starts, "  "), "  <entry>95.120</entry>\n  <entry>3660.005</entry>\n");
    // Each chapter ends where the next starts, and the last one at the title's length: 70 minutes
    // are 4200000 ms.
    EXPECT_EQ(FfMetadataChapters(starts, minutes(70)),
              ";FFMETADATA1\n"
              "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=95120\ntitle=Chapter 1\n"
              "[CHAPTER]\nTIMEBASE=1/1000\nSTART=95120\nEND=3660005\ntitle=Chapter 2\n"
              "[CHAPTER]\nTIMEBASE=1/1000\nSTART=3660005\nEND=4200000\ntitle=Chapter 3\n");
}

}  // namespace
}  // namespace handoff
