// Subtitles: SubRip made fit for spumux, the choice of tracks, names inside filter graphs, and
// the lines and arguments handed to the tools.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "handoff/SubtitleChoice.h"
#include "handoff/Subtitles.h"
#include "handoff/SubtitlesSrt.h"
#include "handoff/run/StepFolder.h"

namespace handoff {
namespace {

using Kind = SubtitleTrack::Kind;

// Builds a cue block without a counter line. The blank line at its end closes the cue, so blocks
// can be joined with +, and a test that wants counters puts "1\n" or "2\n" in front itself. Cases
// that join bare blocks thereby also check that the parser can do without counters.
std::string Cue(const char *from, const char *to, const std::string &text) {
    return std::string(from) + " --> " + to + "\n" + text + "\n\n";
}

struct CleanCase {
    const char *name;
    std::string srt;
    // 0 sets no end: cues are then cut only by each other and by zero. A positive value is the
    // moment from which nothing may show.
    std::int64_t pictureEndMs;
    std::vector<SrtCue> expected;
};

// The suite runs its body once per CleanCase; the name field becomes the last part of the test's
// name, so it must be unique and hold only letters, digits or underscores.
class CleanSrtTest : public testing::TestWithParam<CleanCase> {};

TEST_P(CleanSrtTest, GivesPlainCuesInOrder) {
    const CleanCase &c = GetParam();
    // The limits are the picture's end, 40 characters a line and three lines a cue. The texts of
    // these cases stay below both text limits, so a difference comes from timing or character
    // cleaning and not from wrapping.
    const CleanedSrt cleaned = CleanSrt(c.srt, {c.pictureEndMs, 40, 3});
    // Fatal on purpose: the loop indexes both lists by the expected count, and a shorter result
    // would be read past its end.
    ASSERT_EQ(cleaned.cues.size(), c.expected.size()) << cleaned.text;
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
        EXPECT_EQ(cleaned.cues[i].startMs, c.expected[i].startMs) << i;
        EXPECT_EQ(cleaned.cues[i].endMs, c.expected[i].endMs) << i;
        EXPECT_EQ(cleaned.cues[i].text, c.expected[i].text) << i;
    }
    // What is written reads back as the same cues.
    const std::vector<SrtCue> again = ParseSrt(cleaned.text);
    // Guards the indexing below in the same way. Only the texts are compared after the round trip;
    // the times were checked against the case above.
    ASSERT_EQ(again.size(), cleaned.cues.size());
    for (std::size_t i = 0; i < again.size(); ++i) {
        EXPECT_EQ(again[i].text, cleaned.cues[i].text);
    }
}

// Each piece is "word", one digit and a space, six characters in all. The loop stops at 84 pieces,
// 504 characters, and the cut to 500 leaves 83 whole pieces and "wo", so the text does not end in
// a space that trimming could take away.
const std::string kLong = [] {
    std::string line;
    while (line.size() < 500) {
        line += "word" + std::to_string(line.size() % 10) + " ";
    }
    return line.substr(0, 500);
}();

// Overlapping cues: the earlier one is cut from 4000 to 3000, where the next starts. Equal starts:
// one cue with both texts and the later end. A cue from -1000 to 1500 starts at 0, and one that
// starts exactly at the picture's end of 10000 is dropped. ESC goes but the "[31m" behind it stays
// as plain text, a tab becomes a space, and a lone 0xE9 becomes U+FFFD. The literals are split
// after \x01 and \x85 because a hex escape would swallow the following b or e as another digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, CleanSrtTest,
    testing::Values(
        CleanCase{"Overlapping",
                  "1\n" + Cue("00:00:01,000", "00:00:04,000", "one") + "2\n" +
                      Cue("00:00:03,000", "00:00:05,000", "two"),
                  0,
                  {{1000, 3000, "one"}, {3000, 5000, "two"}}},
        CleanCase{"SameStartMerged",
                  Cue("00:00:01,000", "00:00:02,000", "top") +
                      Cue("00:00:01,000", "00:00:03,000", "bottom"),
                  0,
                  {{1000, 3000, "top\nbottom"}}},
        CleanCase{"OutOfOrder",
                  Cue("00:00:05,000", "00:00:06,000", "late") +
                      Cue("00:00:01,000", "00:00:02,000", "early"),
                  0,
                  {{1000, 2000, "early"}, {5000, 6000, "late"}}},
        CleanCase{"NegativeDroppedOrClipped",
                  Cue("-00:00:03,000", "-00:00:01,000", "gone") +
                      Cue("-00:00:01,000", "00:00:01,500", "half"),
                  0,
                  {{0, 1500, "half"}}},
        CleanCase{"BackwardsDropped", Cue("00:00:03,000", "00:00:02,000", "x"), 0, {}},
        CleanCase{"PastTheEnd",
                  Cue("00:00:09,000", "00:00:11,000", "clipped") +
                      Cue("00:00:10,000", "00:10:00,000", "stray"),
                  10000,
                  {{9000, 10000, "clipped"}}},
        CleanCase{"Markup",
                  Cue("00:00:01,000", "00:00:02,000",
                      "{\\an8}<i>Top</i> <font color=\"#ff0000\">red</font>\\Nnext a < b"),
                  0,
                  {{1000, 2000, "Top red\nnext a < b"}}},
        CleanCase{"ControlCharacters",
                  Cue("00:00:01,000", "00:00:02,000",
                      std::string("a\x01"
                                  "b\x1b[31mc\x7f\td\xc2\x85") +
                          "e"),
                  0,
                  {{1000, 2000, "ab[31mc de"}}},
        CleanCase{"InvalidUtf8Replaced",
                  Cue("00:00:01,000", "00:00:02,000", "caf\xe9 \xc3\xa9t\xc3\xa9"),
                  0,
                  {{1000, 2000, "caf\xef\xbf\xbd \xc3\xa9t\xc3\xa9"}}},
        CleanCase{"CarriageReturnsAndByteOrderMark",
                  "\xEF\xBB\xBF"
                  "1\r\n00:00:01,000 --> 00:00:02,000\r\nline\r\n\r\n",
                  0,
                  {{1000, 2000, "line"}}},
        CleanCase{
            "OnlyMarkupDropped", Cue("00:00:01,000", "00:00:02,000", "<i></i>{\\an8}"), 0, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// Three lines of 40 hold at most 120 characters, so 500 cannot be shown in one cue. The five
// seconds of the cue have to be shared among several, and their outer times must stay 10000 and
// 15000.
TEST(CleanSrt, WrapsALongLineAndShowsItInPartsWithinItsTime) {
    const CleanedSrt cleaned = CleanSrt(Cue("00:00:10,000", "00:00:15,000", kLong), {0, 40, 3});
    // Fatal, because front() and back() below need a cue to exist.
    ASSERT_GT(cleaned.cues.size(), 1u);
    std::size_t characters = 0;
    EXPECT_EQ(cleaned.cues.front().startMs, 10000);
    EXPECT_EQ(cleaned.cues.back().endMs, 15000);
    for (std::size_t i = 0; i < cleaned.cues.size(); ++i) {
        const SrtCue &cue = cleaned.cues[i];
        if (i > 0) {
            // With the first start and the last end fixed above, touching neighbours mean that the
            // parts fill the whole time without a gap or an overlap.
            EXPECT_EQ(cue.startMs, cleaned.cues[i - 1].endMs);
        }
        std::size_t lines = 0;
        std::size_t from = 0;
        // Walks the lines by hand. For "ab\ncd" the lines span 0 to 2 and 3 to 5, then from is 6
        // and the loop ends. The <= lets an empty last line count as a line too.
        while (from <= cue.text.size()) {
            // The last line has no line break, so find gives npos; min turns that into the text's
            // length. Without it, end + 1 would wrap to 0 and the loop would start over.
            const std::size_t end = std::min(cue.text.find('\n', from), cue.text.size());
            EXPECT_LE(end - from, 40u) << cue.text;
            characters += end - from;
            ++lines;
            from = end + 1;
        }
        EXPECT_LE(lines, 3u);
    }
    // Nothing is lost but the spaces where lines break.
    EXPECT_GE(characters, 500u - 500u / 6);
}

// One cue a second, each half a second long, so none touches the next and the cleaning has no
// reason to alter any of them.
TEST(CleanSrt, TwoThousandCues) {
    std::string srt;
    for (int i = 0; i < 2000; ++i) {
        char line[96];
        // Splits the running second into hours, minutes and seconds: i = 1999 gives 00:33:19,000
        // to 00:33:19,500. The longest block is well under the 96 bytes of the buffer.
        std::snprintf(line, sizeof line,
                      "%d\n%02d:%02d:%02d,000 --> %02d:%02d:%02d,500\ncue %d\n\n", i + 1, i / 3600,
                      i / 60 % 60, i % 60, i / 3600, i / 60 % 60, i % 60, i);
        srt += line;
    }
    const CleanedSrt cleaned = CleanSrt(srt, {0, 40, 3});
    ASSERT_EQ(cleaned.cues.size(), 2000u);
    EXPECT_EQ(cleaned.cues[1999].text, "cue 1999");
    EXPECT_EQ(cleaned.dropped + cleaned.shortened, 0u);
}

// The two option strings go through the same parsers as a user's words, so a case covers parsing
// and choice together.
struct ChoiceCase {
    const char *name;
    const char *subtitles;
    const char *burn;
    std::vector<int> kept;  // stream indexes
    int burned;             // -1: none
    std::size_t warnings;
};

// The two flags are forced and default, in this order. Tracks 1 and 3 are both German, one forced
// and the other default, so a choice between them shows which flag counts. Track 2 has no language
// to match, and track 4 is of a kind that cannot be kept whatever is asked for.
const std::vector<SubtitleTrack> kTracks{
    {0, Kind::SubRip, "en", false, false},         {1, Kind::Ass, "de", true, false},
    {2, Kind::SubRip, std::nullopt, false, false}, {3, Kind::Pgs, "de", false, true},
    {4, Kind::Unknown, "fr", false, false},
};

class ChoiceTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(ChoiceTest, KeepsAndBurns) {
    const ChoiceCase &c = GetParam();
    const SubtitleChoice choice = ChooseSubtitles(
        "film.mkv", kTracks, ParseSubtitlesOption(c.subtitles), ParseBurnOption(c.burn));
    std::vector<int> kept;
    for (const SubtitleTrack &track : choice.kept) {
        kept.push_back(track.streamIndex);
    }
    // Compares the order as well as the members: kept tracks stay in the order of the file.
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(choice.burned ? choice.burned->streamIndex : -1, c.burned);
    EXPECT_EQ(choice.warnings.size(), c.warnings);
}

// "ger" and "DEU" both match the tag "de", and letter case and the space after a comma do not
// matter. For burning "de", track 3 wins over the earlier track 1 because it is the default.
// Burning "eng" takes track 0, which "all" then no longer keeps. A language that no track has
// gives a warning and no burning instead of an error. Track 4 costs a warning when the choice
// covers it, as with "all" or "fr", and none when it was not asked for.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChoiceTest,
    testing::Values(ChoiceCase{"AllByDefault", "", "", {0, 1, 2, 3}, -1, 1},
                    ChoiceCase{"None", "none", "", {}, -1, 0},
                    ChoiceCase{"ThreeLetters", "ger", "", {1, 3}, -1, 0},
                    ChoiceCase{"TerminologyCodeAndCase", "DEU, en", "", {0, 1, 3}, -1, 0},
                    ChoiceCase{"UntaggedMatchedByNone", "en,de", "", {0, 1, 3}, -1, 0},
                    ChoiceCase{"BurnPrefersTheDefaultTrack", "none", "de", {}, 3, 0},
                    ChoiceCase{"BurnedNotKeptAsWell", "all", "eng", {1, 2, 3}, 0, 1},
                    ChoiceCase{"BurnWithoutSuchTrack", "en", "ja", {0}, -1, 1},
                    ChoiceCase{"UnknownKindLeftOutWithAWarning", "fr", "", {}, -1, 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Choice, RefusesWordsThatAreNoLanguage) {
    // Empty entries from a trailing or doubled comma are refused, as are words of the wrong length
    // or with a digit. "all" is a whole answer and cannot stand in a list with languages.
    for (const char *value : {"english", "d", "de,", "x1", "de,,en", "all,de"}) {
        EXPECT_THROW(ParseSubtitlesOption(value), ChoiceError) << value;
    }
    // Only one track can be drawn into the picture, so the words for none and all and a list of
    // two are refused here, though the other option takes them. "xx" has the right length but is
    // no known language.
    for (const char *value : {"none", "all", "xx", "de,en"}) {
        EXPECT_THROW(ParseBurnOption(value), ChoiceError) << value;
    }
    // Catches by hand because the message is checked as well: it must quote the wrong word alone,
    // not the whole option with its valid "de".
    try {
        ParseSubtitlesOption("de,klingon");
        FAIL();
    } catch (const ChoiceError &error) {
        EXPECT_NE(error.Sentence().English().find("'klingon'"), std::string::npos);
    }
}

// ffmpeg unescapes such a value twice, once when it splits the graph and once when it splits the
// filter's options. A colon matters only to the options and needs two backslashes to survive the
// first pass. A comma, bracket or semicolon matters only to the graph and needs one. A quote
// matters to both and takes three, and a backslash becomes four.
TEST(FilterGraphValue, HostileNamesStayOneValue) {
    struct Case {
        const char *name;
        const char *escaped;
    };
    for (const Case &c : std::vector<Case>{
             {"plain.srt", "plain.srt"},
             {"it's.srt", "it\\\\\\'s.srt"},
             {"a:b.srt", "a\\\\:b.srt"},
             {"a,b[1];c].srt", "a\\,b\\[1\\]\\;c\\].srt"},
             {"back\\slash", "back\\\\\\\\slash"},
         }) {
        EXPECT_EQ(FilterGraphValue(c.name), c.escaped) << c.name;
    }
}

// The title that the tests below share. Its name holds spaces and quotes so that wrong quoting
// shows up in arguments and messages.
DvdSubtitleTitle Title(bool wide = false) {
    DvdSubtitleTitle title;
    title.disc = 1;
    title.title = 2;
    title.titleName = "a 'film'.mkv";
    title.input = "/videos/a 'film'.mkv";
    // The names of the steps' files grow from this one: "disc1/title02" is followed by "-s1.srt",
    // "-burn.ass" and the like.
    title.mpeg = "disc1/title02.mpg";
    title.wide = wide;
    // One minute. The cleaning step takes this as the picture's end, so the cues at five minutes
    // in the tests below lie outside it.
    title.pictureMs = 60000;
    return title;
}

TEST(DvdSubtitleSteps, ChainsOneSpumuxPerDrawnStreamAfterTheCarriedPictures) {
    // The DVD picture track stands second here on purpose: it has to move to the front of the
    // result, because the encode has already put its stream into the file before spumux adds the
    // others.
    const std::vector<SubtitleTrack> kept{{0, Kind::SubRip, "en", false, false},
                                          {1, Kind::DvdPicture, "fr", false, false},
                                          {2, Kind::Ass, "de", true, false},
                                          {3, Kind::Pgs, "it", false, false}};
    const DvdSubtitles out = DvdSubtitleSteps(Title(), kept);
    ASSERT_EQ(out.streams.size(), 4u);
    EXPECT_EQ(out.streams[0].streamIndex, 1);  // carried by the encode: stream 0
    EXPECT_EQ(out.streams[1].streamIndex, 0);
    EXPECT_EQ(out.streams[2].streamIndex, 2);
    EXPECT_EQ(out.streams[3].streamIndex, 3);
    EXPECT_TRUE(out.warnings.empty());
    // SubRip: extract, clean, spumux; ASS: extract, times, draw, pictures, spumux; PGS: draw,
    // pictures, spumux.
    std::vector<std::string> parts;
    for (const Step &step : out.steps) {
        EXPECT_EQ(step.kind, StepKind::Subtitle);
        EXPECT_EQ(step.title, 2);
        parts.push_back(step.part);
        // Only the drawing of a whole title's pictures takes long enough for progress.
        EXPECT_EQ(step.progress, step.part.ends_with("-draw")) << step.part;
    }
    // The number in a part is the stream's place on the DVD, not its index in the source. The
    // source's track 0 is s1 here, behind the carried s0, which needs no steps of its own.
    EXPECT_EQ(parts, (std::vector<std::string>{"s1-extract", "s1-clean", "s1-spumux", "s2-extract",
                                               "s2-times", "s2-draw", "s2-pictures", "s2-spumux",
                                               "s3-draw", "s3-pictures", "s3-spumux"}));
    // The steps lie in one flat list: 0 to 2 belong to s1, 3 to 7 to s2 and 8 to 10 to s3. The
    // indexes used below rest on that.
    const Step &clean = out.steps[1];
    // A step with work is carried out by the program itself; the spumux steps have none and are
    // run from their arguments.
    EXPECT_TRUE(clean.work);
    EXPECT_EQ(clean.outputs, std::vector<std::string>{"disc1/title02-s1.srt"});
    // The printed script's stand-in for the cleaning.
    EXPECT_EQ(clean.arguments,
              (std::vector<std::string>{"cp", "--", "disc1/title02-s1.extracted.srt",
                                        "disc1/title02-s1.srt"}));
    const Step &first = out.steps[2];
    EXPECT_FALSE(first.work);
    EXPECT_EQ(first.arguments,
              (std::vector<std::string>{"spumux", "-s", "1", "disc1/title02-s1.xml"}));
    // spumux reads the title on standard input and writes it out again with one stream more. Each
    // run therefore reads what the run before it wrote: title02.mpg, then -s1.mpg, then -s2.mpg.
    // The last output, -s3.mpg, is the title's final file, and the steps cannot change places.
    EXPECT_EQ(first.standardInput, "disc1/title02.mpg");
    EXPECT_EQ(first.standardOutput, "disc1/title02-s1.mpg");
    EXPECT_EQ(first.addsFrom, "disc1/title02-s1.srt");
    EXPECT_EQ(first.track.number, 1);
    EXPECT_EQ(first.track.language, "en");
    EXPECT_EQ(first.track.stage, TrackStage::Draw);
    EXPECT_EQ(first.writes.at(0).text.find("force="), std::string::npos);
    const Step &second = out.steps[7];
    EXPECT_EQ(second.arguments,
              (std::vector<std::string>{"spumux", "-s", "2", "disc1/title02-s2-spu.xml"}));
    EXPECT_EQ(second.standardInput, "disc1/title02-s1.mpg");
    // For drawn pictures the added data is found through the XML that lists them, whereas a text
    // stream names its cleaned SubRip file.
    EXPECT_EQ(second.addsFrom, "disc1/title02-s2-spu.xml");
    EXPECT_EQ(out.steps[10].standardInput, "disc1/title02-s2.mpg");
    EXPECT_EQ(out.mpeg, "disc1/title02-s3.mpg");
    // The user's file is read as a file, never as a protocol.
    for (const std::size_t reads : {0u, 3u, 8u}) {
        const std::vector<std::string> &arguments = out.steps[reads].arguments;
        EXPECT_NE(std::find(arguments.begin(), arguments.end(), "file:/videos/a 'film'.mkv"),
                  arguments.end())
            << out.steps[reads].part;
    }
    // The second pass copies just the track that DvdSubtitleSteps counts as carried. The two
    // functions must agree on this, or the stream numbers given to spumux would be wrong.
    EXPECT_EQ(Pass2SubtitleArguments(Title(), kept),
              (std::vector<std::string>{"-map", "0:s:1", "-c:s", "copy"}));
}

// Two tracks of the same kind and language differ only by their stream number, so the keys and
// file names have to be built from that. The counts are 3 + 3 + 5 steps.
TEST(DvdSubtitleSteps, RecordsOfThreeTextTracksNeitherCollideNorClaimOneFile) {
    const std::vector<SubtitleTrack> kept{{0, Kind::SubRip, "en", false, false},
                                          {1, Kind::SubRip, "en", false, false},
                                          {2, Kind::Ass, "de", true, false}};
    std::vector<Step> steps = DvdSubtitleSteps(Title(), kept).steps;
    ASSERT_EQ(steps.size(), 11u);
    // The title's passes and a burned track's extraction beside them.
    for (const StepKind kind : {StepKind::Pass1, StepKind::Pass2}) {
        Step pass;
        pass.kind = kind;
        pass.disc = 1;
        pass.title = 2;
        pass.arguments = {"ffmpeg"};
        pass.outputs = {kind == StepKind::Pass1 ? "passes/title-2.log" : "disc1/title02.mpg"};
        steps.push_back(pass);
    }
    // Burns the same source track that s0 extracts, so its extraction needs a key and an output of
    // its own beside the one for s0.
    steps.push_back(*BurnSteps(Title(), {0, Kind::SubRip, "en", false, false}).extract);
    std::set<std::string> keys;
    for (const Step &step : steps) {
        // insert gives false in second when the key is already there, so the message names the
        // repeated key.
        EXPECT_TRUE(keys.insert(step.Key()).second) << step.Key();
    }
    EXPECT_TRUE(keys.count("disc1-title2-subtitle-s1-clean"));
    EXPECT_TRUE(keys.count("disc1-title2-subtitle-burn"));
    EXPECT_NO_THROW(StepFolder::CheckAllSteps(steps));
}

// The cleaning as the runner does it, in a folder of its own.
class CleaningStep : public testing::Test {
  protected:
    // mkdtemp writes the final name over the X's in place, hence the writable data() and the copy
    // into m_dir only afterwards. The disc1 folder has to exist beforehand because the tests write
    // into it with an ofstream, which creates no folders.
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "cleaning-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        std::filesystem::create_directories(m_dir / "disc1");
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // A file that cannot be opened reads as an empty string. That is why a test that expects a
    // blank file compares with "\n": a missing one would not pass.
    std::string Read(const std::string &name) const {
        std::ifstream in(m_dir / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Handed to each step's work as the folder that its relative paths are taken from.
    std::filesystem::path m_dir;
};

TEST_F(CleaningStep, WritesPlainCuesAndTellsWhatItChanged) {
    // Step 1 of extract, clean and spumux. The source index is 4, which messages count from one as
    // track 5, while the files are named s0 because it is the only stream on the DVD.
    const Step clean = DvdSubtitleSteps(Title(), {{4, Kind::SubRip, "de", false, false}}).steps[1];
    // The stream is a temporary, so it is flushed and closed at the end of the statement, before
    // the step reads the file.
    std::ofstream(m_dir / "disc1/title02-s0.extracted.srt", std::ios::binary)
        << "1\n" + Cue("00:00:01,000", "00:00:03,000", "<i>a</i>") + "2\n" +
               Cue("00:05:00,000", "00:05:01,000", "stray");
    const std::vector<text::Message> told = clean.work(m_dir);
    EXPECT_EQ(Read("disc1/title02-s0.srt"), "1\n00:00:01,000 --> 00:00:03,000\na\n\n");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].English().find("subtitle track 5 (de): 1 subtitle was left out"),
              std::string::npos);
}

TEST_F(CleaningStep, NoCueLeftLeavesABlankFileForSpumuxToPassOver) {
    const DvdSubtitles out = DvdSubtitleSteps(Title(), {{0, Kind::SubRip, "en", false, false}});
    std::ofstream(m_dir / "disc1/title02-s0.extracted.srt", std::ios::binary)
        << "1\n" + Cue("00:05:00,000", "00:05:01,000", "past the end");
    // The only cue starts at five minutes in a one-minute picture, so nothing remains. The step
    // still succeeds and leaves its output, as the spumux step after it goes on naming that file.
    const std::vector<text::Message> told = out.steps[1].work(m_dir);
    EXPECT_EQ(Read("disc1/title02-s0.srt"), "\n");
    EXPECT_EQ(out.steps[2].addsFrom, "disc1/title02-s0.srt");
    ASSERT_FALSE(told.empty());
    EXPECT_NE(told[0].English().find("its stream stays empty"), std::string::npos);
}

TEST_F(CleaningStep, MissingExtractionIsAFailureNamingTheFile) {
    const Step clean = DvdSubtitleSteps(Title(), {{0, Kind::SubRip, "en", false, false}}).steps[1];
    // No extracted file was written, so the step must throw. The error is caught by hand to check
    // that its text names the file that could not be read.
    try {
        clean.work(m_dir);
        FAIL() << "no failure";
    } catch (const std::system_error &error) {
        EXPECT_NE(std::string(error.what()).find("title02-s0.extracted.srt"), std::string::npos);
    }
}

TEST(DvdSubtitleSteps, CleaningWarningsNameTheTitleAndTrack) {
    const SubtitleTrack track{4, Kind::SubRip, "de", false, false};
    // The first cue is cut from 3000 to 2000, where the second starts; the second is cut from
    // 120000 to the picture's end at 60000; the third starts after that end. This makes two
    // shortened and one dropped.
    const CleanedSrt cleaned = CleanSrt(Cue("00:00:01,000", "00:00:03,000", "a") +
                                            Cue("00:00:02,000", "00:02:00,000", "b") +
                                            Cue("00:05:00,000", "00:05:01,000", "stray"),
                                        {60000, 40, 3});
    const auto warnings =
        CleaningWarnings(Title(), track, cleaned.cues.size(), cleaned.dropped, cleaned.shortened);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0].English(),
              "'a 'film'.mkv', subtitle track 5 (de): 1 subtitle was left out: it was empty or "
              "outside the picture's running time");
    EXPECT_NE(warnings[1].English().find("2 subtitles were shortened"), std::string::npos);
    // With no cue left there are two warnings, one of them for the stream that stays empty. The
    // line after it shows that a cleaning that changed nothing is silent.
    EXPECT_EQ(CleaningWarnings(Title(), track, 0, 3, 0).size(), 2u);
    EXPECT_TRUE(CleaningWarnings(Title(), track, 5, 0, 0).empty());
}

TEST(DvdSubtitleSteps, DvdPicturesOfAnotherHeightAreDrawnAgainIntoTheFrame) {
    // A height of 0, meaning not known, is treated like the frame's own 576 lines, and the track
    // is copied. Pictures made for 480 lines do not fit this frame and go through the drawing
    // steps.
    for (const auto &[height, carried] : {std::pair{0, true}, {576, true}, {480, false}}) {
        SubtitleTrack track{0, Kind::DvdPicture, "en", false, false};
        track.canvasHeight = height;
        const DvdSubtitles out = DvdSubtitleSteps(Title(), {track});
        EXPECT_EQ(out.streams.size(), 1u);
        EXPECT_EQ(out.steps.empty(), carried) << height;
        // The opposite of the check above: a track is either mapped by the second pass or has
        // steps, never both and never neither.
        EXPECT_EQ(Pass2SubtitleArguments(Title(), {track}).empty(), !carried) << height;
    }
}

// A printed script runs without the program, which alone reduces drawn pictures to a DVD's
// four colours: there ASS keeps its text and other pictures are left out, each with a word.
TEST(DvdSubtitleSteps, APrintedScriptKeepsAssAsTextAndLeavesOtherPicturesOut) {
    DvdSubtitleTitle title = Title();
    title.drawPictures = false;
    const std::vector<SubtitleTrack> kept{{0, Kind::Ass, "de", false, false},
                                          {1, Kind::Pgs, "en", false, false},
                                          {2, Kind::DvdPicture, "fr", false, false}};
    const DvdSubtitles out = DvdSubtitleSteps(title, kept);
    ASSERT_EQ(out.streams.size(), 2u);
    EXPECT_EQ(out.streams[0].streamIndex, 2);
    EXPECT_EQ(out.streams[1].streamIndex, 0);
    // The ASS track takes the same three steps as SubRip here: extract, clean and spumux. The
    // left-out PGS track has no steps, and the DVD pictures are carried as before.
    ASSERT_EQ(out.steps.size(), 3u);
    EXPECT_EQ(out.steps[1].part, "s1-clean");
    ASSERT_EQ(out.warnings.size(), 2u);
    EXPECT_EQ(out.warnings[0].English(),
              "'a 'film'.mkv', subtitle track 2 (en) is left out: its pictures cannot be put on "
              "a DVD as they are; --burn-subtitles draws them into the picture");
    EXPECT_EQ(out.warnings[1].English(),
              "'a 'film'.mkv', subtitle track 1 (de) keeps its text but not its styling or "
              "positions");
}

// A DVD title holds at most 32 subtitle streams, numbered 0 to 31. Of 34 tracks the last two are
// left out with a warning each, and the chain of files ends at s31.
TEST(DvdSubtitleSteps, AtMostThirtyTwoStreams) {
    std::vector<SubtitleTrack> kept;
    for (int i = 0; i < 34; ++i) {
        kept.push_back({i, Kind::SubRip, "en", false, false});
    }
    const DvdSubtitles out = DvdSubtitleSteps(Title(), kept);
    EXPECT_EQ(out.streams.size(), 32u);
    EXPECT_EQ(out.steps.size(), 32u * 3);
    EXPECT_EQ(out.warnings.size(), 2u);
    EXPECT_EQ(out.mpeg, "disc1/title02-s31.mpg");
}

TEST(SpumuxTextXml, KeepsTextInsideTheSafeAreaOfEachStandard) {
    // The font follows the track's language: the Japanese text gets one with CJK characters, while
    // the Hebrew one below stays with DejaVu Sans.
    const std::string pal =
        SpumuxTextXml("t.srt", {0, Kind::SubRip, "ja", false, false}, TvStandard::Pal);
    EXPECT_NE(pal.find("format=\"PAL\""), std::string::npos);
    EXPECT_NE(pal.find("movie-height=\"576\""), std::string::npos);
    EXPECT_NE(pal.find("font=\"WenQuanYi Zen Hei\""), std::string::npos);
    EXPECT_NE(pal.find("characterset=\"UTF-8\""), std::string::npos);
    // The file name goes into an XML attribute, so & and the double quote in it must come out as
    // entities or the attribute would end early.
    const std::string ntsc =
        SpumuxTextXml("a&b\".srt", {0, Kind::SubRip, "he", false, false}, TvStandard::Ntsc);
    EXPECT_NE(ntsc.find("movie-height=\"480\""), std::string::npos);
    EXPECT_NE(ntsc.find("movie-fps=\"29.97\""), std::string::npos);
    EXPECT_NE(ntsc.find("font=\"DejaVu Sans\""), std::string::npos);
    EXPECT_NE(ntsc.find("filename=\"a&amp;b&quot;.srt\""), std::string::npos);
    EXPECT_EQ(ntsc.find("aspect="), std::string::npos);
    // A 16:9 title's steps draw for its widened picture.
    const Step wide =
        DvdSubtitleSteps(Title(true), {{0, Kind::SubRip, "en", false, false}}).steps[2];
    EXPECT_NE(wide.writes.at(0).text.find(" aspect=\"16:9\""), std::string::npos);
}

// A line's place in the list is its stream number, so a track without a usable language still
// needs its line; leaving it out would shift the ones after it. The tag with a quote in it is no
// language code and loses its attribute, which also keeps the quote out of the XML.
TEST(SubpictureLines, LanguagesForcedAndWideModes) {
    const std::vector<SubtitleTrack> streams{{0, Kind::SubRip, "en", false, false},
                                             {1, Kind::Ass, "de", true, false},
                                             {2, Kind::SubRip, std::nullopt, false, false},
                                             {3, Kind::SubRip, "e\"", false, false}};
    EXPECT_EQ(SubpictureLines(streams, false),
              (std::vector<std::string>{"<subpicture lang=\"en\"/>",
                                        "<subpicture lang=\"de\" content=\"forced\"/>",
                                        "<subpicture/>", "<subpicture/>"}));
    // A widescreen title names the stream once for each way of showing it, on a wide screen and
    // letterboxed. Both ids are 1, the track's own place in the list.
    EXPECT_EQ(SubpictureLines(streams, true)[1],
              "<subpicture lang=\"de\" content=\"forced\"><stream mode=\"widescreen\" id=\"1\"/>"
              "<stream mode=\"letterbox\" id=\"1\"/></subpicture>");
}

TEST(Burn, TextIsReadFromAPlainNameOfOursAndPicturesAreLaidOver) {
    const Burn text = BurnSteps(Title(), {1, Kind::Ass, "de", false, false});
    // Fatal, since extract is dereferenced on the next line.
    ASSERT_TRUE(text.extract);
    // The text is first extracted under a name built from the title's number, so the quotes in the
    // source's name never get into the filter value.
    EXPECT_EQ(text.extract->outputs, std::vector<std::string>{"disc1/title02-burn.ass"});
    EXPECT_EQ(text.arguments,
              (std::vector<std::string>{"-vf", "subtitles=filename=disc1/title02-burn.ass"}));
    // Picture subtitles are overlaid straight from the source's stream 3 and need no extraction.
    // The graph's result is a labelled output, which is why it has to be mapped by "[v]".
    const Burn picture = BurnSteps(Title(), {3, Kind::Pgs, "de", false, false});
    EXPECT_FALSE(picture.extract);
    EXPECT_EQ(
        picture.arguments,
        (std::vector<std::string>{"-filter_complex", "[0:v:0][0:s:3]overlay[v]", "-map", "[v]"}));
}

TEST(DataDisc, MatroskaKeepsTextWithLanguagesAndFlagsAndAviNone) {
    const std::vector<SubtitleTrack> kept{{0, Kind::MovText, "en", false, true},
                                          {1, Kind::DvdPicture, "fr", false, false},
                                          {2, Kind::Ass, "de", true, false}};
    const DataDiscSubtitles mkv = DataDiscSubtitleArguments(Codec::H264, "film.mp4", kept);
    // Two numberings meet here: -map takes the index in the source, while the options after it
    // count the streams of the output. The picture track 1 is left out, so source stream 2 becomes
    // output stream 1. MovText is converted to SubRip while ASS is copied, and the two-letter tags
    // become three-letter ones, "de" turning into "ger".
    EXPECT_EQ(mkv.arguments,
              (std::vector<std::string>{"-map", "0:s:0", "-c:s:0", "srt", "-metadata:s:s:0",
                                        "language=eng", "-disposition:s:0", "default", "-map",
                                        "0:s:2", "-c:s:1", "copy", "-metadata:s:s:1",
                                        "language=ger", "-disposition:s:1", "forced"}));
    EXPECT_EQ(mkv.warnings.size(), 1u);
    const DataDiscSubtitles avi = DataDiscSubtitleArguments(Codec::Mpeg4, "film.mp4", kept);
    EXPECT_TRUE(avi.arguments.empty());
    // A single warning covers all three tracks, unlike the one above, which concerns just the
    // picture track.
    EXPECT_EQ(avi.warnings.size(), 1u);
}

// The arguments are the number of cues and the characters of all of them together: 100 cues of 40
// make 4000. The estimate may not fall below the measured size, and for the longer cues it may
// exceed it by a fifth at most, 983,040 bytes.
TEST(SubtitleBytes, AtLeastWhatSpumuxMadeOfTheMeasuredCues) {
    // 100 cues of 40 and of 80 characters added 614,400 and 819,200 bytes to a PAL title.
    EXPECT_GE(SubtitleBytes(100, 4000), 614400);
    EXPECT_GE(SubtitleBytes(100, 8000), 819200);
    EXPECT_LE(SubtitleBytes(100, 8000), 819200 * 12 / 10);
    EXPECT_EQ(SubtitleBytes(0, 0), 0);
}

}  // namespace
}  // namespace handoff
