// What --set says of each title and disc (audio and subtitle languages, chapters, a track that
// runs past the picture, the menu), on files ffmpeg made for this run; and what --make makes of
// a DVD read back against its plan.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/Parse.h"
#include "cli/ReadBack.h"
#include "cli/SetMode.h"
#include "disc/Dvd.h"
#include "handoff/DiscSteps.h"
#include "tests/cli/InProcess.h"
#include "tests/support/Programs.h"

namespace {

using Json = nlohmann::json;
using clitest::Result;
using clitest::RunCalc;

const std::string kFiles = DISCPLAN_MEDIA_FILES;

// Audio in German and English, four subtitle tracks (one forced, one untagged), no chapters.
const std::string kLanguages = kFiles + "/languages.mkv";
// No audio, a title tag and two chapters of its own (at 0 and 1.5 s).
const std::string kChapters = kFiles + "/chapters.mkv";
// One untagged audio track and a subtitle cue that ends two seconds after the picture.
const std::string kLate = kFiles + "/late-cue.mkv";

// A ten-second film of the test's own: English and German audio, chapters of its own at 0
// and 4 s, a forced French SubRip track.
class CalcSetFilm : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/discplan-set-titles-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        s_folder = pattern;
        std::ofstream(s_folder / "chapters.txt") << ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\n"
                                                    "START=0\nEND=4000\n[CHAPTER]\n"
                                                    "TIMEBASE=1/1000\nSTART=4000\nEND=10000\n";
        std::ofstream(s_folder / "cues.srt") << "1\n00:00:01,000 --> 00:00:02,000\nBonjour\n";
        const testsupport::Ran ran =
            testsupport::RunProgram({"ffmpeg",
                                     "-nostdin",
                                     "-hide_banner",
                                     "-loglevel",
                                     "error",
                                     "-f",
                                     "lavfi",
                                     "-i",
                                     "testsrc=size=96x64:rate=25:duration=10",
                                     "-f",
                                     "lavfi",
                                     "-i",
                                     "sine=sample_rate=48000:duration=10",
                                     "-i",
                                     (s_folder / "chapters.txt").string(),
                                     "-i",
                                     (s_folder / "cues.srt").string(),
                                     "-map",
                                     "0:v",
                                     "-map",
                                     "1:a",
                                     "-map",
                                     "1:a",
                                     "-map",
                                     "3",
                                     "-map_chapters",
                                     "2",
                                     "-c:v",
                                     "mpeg4",
                                     "-c:a",
                                     "ac3",
                                     "-c:s",
                                     "subrip",
                                     "-metadata:s:a:0",
                                     "language=eng",
                                     "-metadata:s:a:1",
                                     "language=ger",
                                     "-metadata:s:s:0",
                                     "language=fre",
                                     "-disposition:s:0",
                                     "forced",
                                     (s_folder / "film.mkv").string()});
        ASSERT_EQ(ran.code, 0) << ran.err;
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(s_folder); }
    static std::string Film() { return (s_folder / "film.mkv").string(); }

  private:
    static inline std::filesystem::path s_folder;
};

Json SetJson(std::vector<std::string> args) {
    args.insert(args.begin(), {"--set", "--json"});
    const Result r = RunCalc(args);
    EXPECT_EQ(r.code, 0) << r.err;
    return Json::parse(r.out);
}

TEST_F(CalcSetFilm, JsonListsChaptersAudioSubtitlesAndTheMenu) {
    const Json set = SetJson({Film(), kLanguages})["set"];
    ASSERT_EQ(set["discs"].size(), 1u);
    const Json &disc = set["discs"][0];
    EXPECT_EQ(disc["menu"], Json::parse(R"({"pages": 1})"));
    const Json &film = disc["titles"][0];
    // Keys the result had before stay.
    EXPECT_EQ(film["file"], Film());
    EXPECT_TRUE(film["seconds"].is_number());
    EXPECT_EQ(film["chapters"], Json::parse("[0, 4]"));
    EXPECT_EQ(film["audio"], Json::parse(R"(["en", "de"])"));
    EXPECT_EQ(film["subtitles"], Json::parse(R"([
        {"language": "fr", "kind": "subrip", "forced": true, "default": false}])"));
    // Every kind and flag the reader tells apart, an untagged track's language null.
    const Json &languages = disc["titles"][1];
    EXPECT_EQ(languages["subtitles"], Json::parse(R"([
        {"language": "en", "kind": "subrip", "forced": false, "default": true},
        {"language": "de", "kind": "ass", "forced": true, "default": false},
        {"language": "de", "kind": "webvtt", "forced": false, "default": false},
        {"language": null, "kind": "subrip", "forced": false, "default": false}])"));
    EXPECT_EQ(languages["audio"], Json::parse(R"(["de", "en"])"));
    // No chapters of its own and shorter than five minutes: one chapter at the start.
    EXPECT_EQ(languages["chapters"], Json::parse("[0]"));
    // An untagged audio track's language is null, not a guess; a silent title has none.
    EXPECT_EQ(SetJson({kLate})["set"]["discs"][0]["titles"][0]["audio"], Json::parse("[null]"));
    EXPECT_EQ(SetJson({kChapters})["set"]["discs"][0]["titles"][0]["audio"], Json::array());
}

struct ChoiceCase {
    std::vector<std::string> options;
    Json chapters;  // of the film
    Json audio;     // of the film
    Json menu;
};

// The options as the plan and the steps take them: chapters every N minutes over the source's
// own, none at all, the tracks asked for, a menu asked for or refused, a data disc without one.
TEST_F(CalcSetFilm, OptionsChangeWhatTheJsonSays) {
    const Json one = Json::parse(R"({"pages": 1})");
    const Json both = Json::parse(R"(["en", "de"])");
    const std::vector<ChoiceCase> cases = {
        {{}, Json::parse("[0, 4]"), both, one},
        {{"--chapters", "0.05"}, Json::parse("[0, 3, 6]"), both, one},
        {{"--chapters", "0"}, Json::parse("[0]"), both, one},
        {{"--tracks", "1", "--no-menu"}, Json::parse("[0, 4]"), Json::parse(R"(["en"])"), nullptr},
        {{"--media", "SVCD", "--discs", "1"}, Json::parse("[0, 4]"), both, one},
        {{"--media", "DivX", "--menu"}, Json::parse("[0, 4]"), both, nullptr},
    };
    for (const ChoiceCase &c : cases) {
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {Film(), kChapters});
        const Json set = SetJson(args)["set"];
        const std::string said = testing::PrintToString(c.options);
        ASSERT_EQ(set["discs"].size(), 1u) << said;
        const Json &disc = set["discs"][0];
        EXPECT_EQ(disc["titles"][0]["chapters"], c.chapters) << said;
        EXPECT_EQ(disc["titles"][0]["audio"], c.audio) << said;
        EXPECT_EQ(disc["menu"], c.menu) << said;
    }
    // A single title gets a menu only when asked.
    EXPECT_TRUE(SetJson({Film()})["set"]["discs"][0]["menu"].is_null());
    EXPECT_EQ(SetJson({"--menu", Film()})["set"]["discs"][0]["menu"], one);
}

std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(CalcSetTitles, LinesSayEachTitlesStreamsAndTheDiscsMenu) {
    const Result r = RunCalc({"--set", kLanguages, kChapters, kLate});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_GE(lines.size(), 10u) << r.out;
    EXPECT_EQ(lines[1].rfind("  1. " + kLanguages + "  ", 0), 0u) << r.out;
    EXPECT_EQ(lines[2], "     audio de, en; subtitles en, de (forced), de, unknown");
    EXPECT_EQ(lines[3].rfind("  2. " + kChapters + "  ", 0), 0u) << r.out;
    EXPECT_EQ(lines[4], "     no audio");
    EXPECT_EQ(lines[5].rfind("  3. " + kLate + "  ", 0), 0u) << r.out;
    EXPECT_EQ(lines[6], "     audio unknown; subtitles unknown");
    EXPECT_TRUE(std::regex_match(
        lines[7], std::regex(R"(     A track runs to 0:00:05\.\d{3}, past the picture: the title )"
                             R"(is planned at the picture's 0:00:03\.\d{3}\.)")))
        << lines[7];
    EXPECT_EQ(lines[8], "  Title menu: Play all and a button for each title, on 1 page");

    const std::vector<std::string> refused =
        Lines(RunCalc({"--set", "--no-menu", kChapters, kChapters}).out);
    ASSERT_GE(refused.size(), 6u);
    EXPECT_EQ(refused[5], "  No title menu: the titles play one after another");
    const std::vector<std::string> svcd =
        Lines(RunCalc({"--set", "--media", "SVCD", "--discs", "1", kChapters, kChapters}).out);
    ASSERT_GE(svcd.size(), 6u);
    EXPECT_EQ(svcd[5], "  Selection list: 1 plays all, then a number for each title");
}

// Warnings of the subtitle choices go to standard error, and to the JSON in English.
TEST(CalcSetTitles, SubtitleChoicesWarnWithoutFailing) {
    const Result r = RunCalc({"--set", "--burn-subtitles", "fr", kLanguages});
    EXPECT_EQ(r.code, 0) << r.err;
    // The file's German track is ASS: a DVD draws it with its styling, without a word.
    EXPECT_EQ(r.err, "discplan-calc: warning: '" + kLanguages +
                         "' has no subtitles in fr to draw into the picture\n");
    const Json json = SetJson({"--burn-subtitles", "fr", kLanguages});
    EXPECT_EQ(json["warnings"], Json::array({"'" + kLanguages +
                                             "' has no subtitles in fr to draw into the picture"}));
    EXPECT_EQ(SetJson({kLanguages})["warnings"], Json::array());
    EXPECT_EQ(SetJson({"--subtitles", "none", kLanguages})["warnings"], Json::array());
    // A printed script has no program to reduce drawn pictures: there ASS keeps its text only.
    const Result script = RunCalc({"--set", "--ffmpeg", "--output", "discs", kLanguages});
    EXPECT_EQ(script.code, 0) << script.err;
    EXPECT_EQ(script.err, "discplan-calc: warning: '" + kLanguages +
                              "', subtitle track 2 (de) keeps its text but not its styling or "
                              "positions\n");
    EXPECT_NE(script.out.find("spumux -s 1 "), std::string::npos);
    EXPECT_EQ(script.out.find("--subtitle-"), std::string::npos);
}

// The DVD libraries are loaded only when a made disc is read back: planning a set, which reads
// its files, maps neither (the dynamic linker lists what it maps with LD_DEBUG=files).
TEST(CalcSetTitles, PlanningMapsNoDvdLibrary) {
    for (const std::string &args :
         std::vector<std::string>{"--media DVD", "--set --json '" + kLanguages + "'"}) {
        testsupport::RunOptions options;
        options.environment = testsupport::Settings("LD_DEBUG=files");
        testsupport::Arguments arguments = testsupport::Words(args);
        arguments.insert(arguments.begin(), DISCPLAN_CALC_EXE);
        const testsupport::Ran ran = testsupport::RunProgram(arguments, options);
        EXPECT_EQ(ran.code, 0) << ran.err;
        ASSERT_NE(ran.err.find("libc.so"), std::string::npos) << "LD_DEBUG listed nothing";
        EXPECT_EQ(ran.err.find("libdvdread"), std::string::npos) << args;
        EXPECT_EQ(ran.err.find("libdvdnav"), std::string::npos) << args;
    }
}

// A disc as a player finds it when it plays as `planned`: first play in the menu, Play all
// through every title and back.
disc::DvdInfo AsPlanned(const handoff::DvdDisc &planned) {
    disc::DvdInfo info;
    info.name = "disc-1.iso";
    info.startsInMenu = planned.menu.has_value();
    info.firstMenuButtons = static_cast<int>(planned.titles.size()) + 1;
    const std::vector<std::vector<std::size_t>> sets = handoff::TitleSets(planned.titles);
    const std::vector<int> numbers = handoff::DiscTitleNumbers(sets, planned.titles.size());
    for (std::size_t s = 0; s < sets.size(); ++s) {
        disc::TitleSet set;
        set.number = static_cast<int>(s + 1);
        const handoff::DvdTitle &first = planned.titles[sets[s].front()];
        set.shape = first.aspect == handoff::Aspect::SixteenNine ? disc::Shape::Wide
                                                                 : disc::Shape::Standard;
        for (const handoff::AudioStream &audio : first.audio) {
            set.audio.push_back({audio.language, "ac3", 2});
        }
        for (const handoff::SubpictureStream &stream : first.subpictures) {
            set.subpictures.push_back({stream.language, stream.forced});
        }
        info.titleSets.push_back(set);
        for (std::size_t title : sets[s]) {
            info.titles.push_back({numbers[title], set.number,
                                   static_cast<int>(planned.titles[title].chapters.size()),
                                   std::chrono::milliseconds(3000)});
        }
    }
    for (std::size_t t = 0; t < planned.titles.size(); ++t) {
        info.firstButtonPlays.push_back(numbers[t]);
    }
    info.ending = planned.menu ? disc::Ending::Menu : disc::Ending::Stop;
    return info;
}

// What --make holds each DVD against is the disc its own plan authors: the options' chapters,
// tracks and menu included.
TEST(CalcSetTitles, ReadBackHoldsTheDiscAgainstItsOwnPlan) {
    ASSERT_TRUE(cli::CanReadBack());
    cli::Options options;
    cli::Parse({"--set", "--chapters", "0.02", "--tracks", "1", kLanguages, kChapters}, options);
    const cli::Request request = cli::Check(options, ".");
    const cli::PlannedSet set = cli::PlanFromOptions(options, request, ".");
    const handoff::DvdDisc planned = handoff::DvdDiscOf(cli::JobOf(set, request), 1);

    disc::DvdInfo read = AsPlanned(planned);
    const cli::ReadBack good = cli::Judge(read, planned);
    EXPECT_FALSE(good.failure) << good.failure->English();
    EXPECT_EQ(good.summary.English(),
              "disc-1.iso: menu with Play all and 2 titles; 2 titles, 4 chapters; audio de; "
              "subtitles en, de (forced), de, unknown");

    // The source's own chapters where --chapters asked for others.
    read.titles[0].chapters = 1;
    const cli::ReadBack fewer = cli::Judge(read, planned);
    ASSERT_TRUE(fewer.failure);
    EXPECT_EQ(fewer.failure->English(),
              "'disc-1.iso' does not play as planned: title 1 has 1 chapters where 2 were "
              "planned");
    // Both of the source's tracks where --tracks 1 kept one.
    read = AsPlanned(planned);
    read.titleSets[0].audio.push_back({"en", "ac3", 2});
    ASSERT_TRUE(cli::Judge(read, planned).failure);
}

// What cannot be read as a DVD is a failure with the reader's sentence, never a summary.
TEST(CalcSetTitles, AnUnreadableImageIsAFailure) {
    const handoff::DvdDisc planned;
    const cli::ReadBack read = cli::ReadBackImage(kLanguages, planned);
    EXPECT_TRUE(read.summary.Empty());
    ASSERT_TRUE(read.failure);
    EXPECT_NE(read.failure->English().find("languages.mkv"), std::string::npos)
        << read.failure->English();
    const cli::ReadBack missing = cli::ReadBackImage(kFiles + "/no-such.iso", planned);
    ASSERT_TRUE(missing.failure);
    EXPECT_EQ(missing.failure->English(), "no-such.iso is neither a DVD image nor a folder.");
}

}  // namespace
