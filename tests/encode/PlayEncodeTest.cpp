// DVDs made by the hand-off's own steps (what --make runs) from sources of three shapes, then
// played as a viewer plays them: a menu with "Play all" and a button per title, or the titles
// one after another without it; read back with libdvdread for chapters, each title set's shape
// and audio languages; and the picture as the player reads it, cropped by ffmpeg's cropdetect,
// keeping each source's shape. And a silent title among titles with sound.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "disc/Dvd.h"
#include "disc/Expect.h"
#include "tests/encode/Clips.h"
#include "tests/encode/DvdViewer.h"

namespace {

namespace fs = std::filesystem;
using encodetest::Clip;
using encodetest::DvdViewer;
using encodetest::Landing;

const fs::path kWork = fs::path(DISCPLAN_ENCODE_WORK) / "play";

void WriteFile(const fs::path &path, const std::string &text) {
    std::ofstream(path, std::ios::binary) << text;
}

// 16:9 with an English and a German track, 4:3 with one untagged track, 2.39:1 (square pixels)
// with a French one, and 4:3 without sound.
const Clip kWide{"wide.mkv", "320x180", "1:1", {"eng", "ger"}};
const Clip kStandard{"standard.mkv", "320x240", "1:1", {""}};
const Clip kScope{"scope.mkv", "382x160", "1:1", {"fre"}};
const Clip kSilent{"silent.mkv", "320x240", "1:1", {}};

struct Disc {
    const char *name;
    std::vector<Clip> clips;
    std::optional<bool> menu;
};

const Disc kShapes{"shapes", {kWide, kStandard, kScope}, std::nullopt};
const Disc kNoMenu{"nomenu", {kWide, kStandard}, false};
const Disc kQuiet{"quiet", {kStandard, kSilent}, std::nullopt};

struct Made {
    handoff::DiscJob job;
    std::string image;
};

// The first way the disc read back differs from its authoring's description; "" for none.
std::string Mismatch(const disc::DvdInfo &info, const Made &made) {
    const std::optional<text::Message> found =
        disc::Mismatch(info, handoff::DvdDiscOf(made.job, 1));
    return found ? found->English() : std::string();
}

// The disc as planned (the same plan its making had), and its image.
Made Planned(const Disc &disc) {
    const handoff::SetInputs inputs = encodetest::PlayInputs(calc::MediaId::DVD, disc.menu);
    const std::vector<handoff::Title> titles = encodetest::TitlesOf(kWork, disc.clips);
    const fs::path dir = kWork / disc.name;
    return {encodetest::MakeOneDisc(dir, inputs, titles, false), (dir / "disc-1.iso").string()};
}

class PlayEncode : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        encodetest::SharedWork work(kWork);
        if (work.Made()) {
            return;
        }
        for (const Clip &clip : {kWide, kStandard, kScope, kSilent}) {
            std::string error;
            ASSERT_TRUE(encodetest::MakeClip(kWork, clip, error)) << clip.file << ": " << error;
        }
        for (const Disc *disc : {&kShapes, &kNoMenu, &kQuiet}) {
            const fs::path dir = kWork / disc->name;
            fs::remove_all(dir);
            const handoff::SetInputs inputs =
                encodetest::PlayInputs(calc::MediaId::DVD, disc->menu);
            ASSERT_NO_THROW(encodetest::MakeOneDisc(dir, inputs,
                                                    encodetest::TitlesOf(kWork, disc->clips), true))
                << disc->name;
        }
        work.MarkMade();
    }
};

// First play shows the menu: "Play all" and a button per title, the arrows moving between them;
// "Play all" enters the three titles in order and comes back; each title's button enters that
// title alone and comes back.
TEST_F(PlayEncode, TheMenuPlaysAllAndEachTitle) {
    const Made made = Planned(kShapes);
    DvdViewer viewer(made.image);
    const encodetest::Played start = viewer.FirstPlay();
    ASSERT_EQ(start.landing, Landing::Menu);
    EXPECT_TRUE(start.titles.empty());
    EXPECT_EQ(viewer.Buttons(), 4);
    EXPECT_EQ(viewer.Highlighted(), 1);
    viewer.Down();
    EXPECT_EQ(viewer.Highlighted(), 2);
    viewer.Up();
    EXPECT_EQ(viewer.Highlighted(), 1);

    const encodetest::Played all = viewer.Activate(1);
    EXPECT_EQ(all.titles, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(all.landing, Landing::Menu);
    // The player's own audio choice (none set: the first track) names the title's language.
    EXPECT_EQ(all.audio, (std::vector<std::string>{"en", "", "fr"}));
    for (int title = 1; title <= 3; ++title) {
        SCOPED_TRACE(title);
        const encodetest::Played one = viewer.Activate(title + 1);
        EXPECT_EQ(one.titles, std::vector<int>{title});
        EXPECT_EQ(one.landing, Landing::Menu);
    }
}

// libdvdread finds what the plan gave each title: its chapter marks, its title set's shape
// (16:9 letterboxed only, never panned and scanned, or 4:3) and its audio tracks' languages.
TEST_F(PlayEncode, TheDiscReadsBackAsPlanned) {
    const Made made = Planned(kShapes);
    const disc::DvdInfo info = disc::ReadDvd(made.image);
    EXPECT_EQ(Mismatch(info, made), "");
    EXPECT_TRUE(info.startsInMenu);
    EXPECT_TRUE(disc::HasPlayAll(info));
    ASSERT_EQ(info.titles.size(), 3u);
    std::size_t chapters = 0;

    struct Expected {
        disc::Shape shape;
        std::vector<std::string> languages;
    };
    const Expected expected[] = {{disc::Shape::Wide, {"en", "de"}},
                                 {disc::Shape::Standard, {""}},
                                 {disc::Shape::Wide, {"fr"}}};
    for (std::size_t i = 0; i < info.titles.size(); ++i) {
        SCOPED_TRACE(i);
        const disc::Title &title = info.titles[i];
        // Marks every 3 s in 5 s: the start and one more.
        const std::size_t marks = handoff::TitleChapters(made.job, i).size();
        EXPECT_GT(marks, 1u);
        EXPECT_EQ(title.chapters, static_cast<int>(marks));
        chapters += marks;
        ASSERT_GE(title.titleSet, 1);
        ASSERT_LE(static_cast<std::size_t>(title.titleSet), info.titleSets.size());
        const disc::TitleSet &set = info.titleSets[static_cast<std::size_t>(title.titleSet - 1)];
        EXPECT_EQ(set.shape, expected[i].shape);
        EXPECT_EQ(set.letterbox, expected[i].shape == disc::Shape::Wide);
        EXPECT_FALSE(set.panScan);
        std::vector<std::string> languages;
        for (const disc::AudioTrack &track : set.audio) {
            languages.push_back(track.language);
        }
        EXPECT_EQ(languages, expected[i].languages);
    }
    EXPECT_EQ(disc::Summary(info).English(),
              "disc-1.iso: menu with Play all and 3 titles; 3 titles, " + std::to_string(chapters) +
                  " chapters; audio en, de, unknown, fr");
}

// The picture as the player reads it (the title's cells through libdvdread) keeps its source's
// shape: the 16:9 and 4:3 sources fill their frames, the 2.39:1 one has black bars above and
// below (576 lines × (16/9) / 2.39 ≈ 428 of picture) and none at the sides.
TEST_F(PlayEncode, ThePictureKeepsItsShape) {
    const Made made = Planned(kShapes);
    struct Case {
        int title;
        int lines;  // of picture, ± a few where the bars' edge is soft
    };
    for (const Case c : {Case{1, 576}, Case{2, 576}, Case{3, 428}}) {
        SCOPED_TRACE(c.title);
        const std::string out = "title-" + std::to_string(c.title) + ".mpg";
        const fs::path dir = kWork / kShapes.name;
        EXPECT_GT(encodetest::PullTitle(made.image, c.title, (dir / out).string()), 0);
        const encodetest::Ran detected =
            encodetest::RunProgram({"ffmpeg", "-nostdin", "-i", out, "-vf",
                                    "cropdetect=limit=24:round=2:reset=0", "-f", "null", "-"},
                                   dir, dir);
        ASSERT_EQ(detected.code, 0) << detected.err;
        const std::size_t last = detected.err.rfind("crop=");
        ASSERT_NE(last, std::string::npos) << detected.err;
        int width = 0;
        int height = 0;
        int x = 0;
        int y = 0;
        ASSERT_EQ(
            std::sscanf(detected.err.c_str() + last, "crop=%d:%d:%d:%d", &width, &height, &x, &y),
            4)
            << detected.err.substr(last, 40);
        EXPECT_GE(width, 716) << "bars at the sides";
        EXPECT_NEAR(height, c.lines, 6);
        // Centred: the bars above and below alike.
        EXPECT_NEAR(y, (576 - height) / 2, 4);
    }
}

// Without a menu first play runs the titles one after another, and the player stops after the
// last; the program's reader finds the same.
TEST_F(PlayEncode, WithoutAMenuTheTitlesRunOnAndStop) {
    const Made made = Planned(kNoMenu);
    DvdViewer viewer(made.image);
    const encodetest::Played played = viewer.FirstPlay();
    EXPECT_EQ(played.titles, (std::vector<int>{1, 2}));
    EXPECT_EQ(played.landing, Landing::Stop);

    const disc::DvdInfo info = disc::ReadDvd(made.image);
    EXPECT_FALSE(info.startsInMenu);
    EXPECT_EQ(info.firstButtonPlays, (std::vector<int>{1, 2}));
    EXPECT_EQ(info.ending, disc::Ending::Stop);
    EXPECT_EQ(Mismatch(info, made), "");
}

// A title without sound beside one with a track: both make, the silent one reads back with no
// audio stream (not a track it never had), and the plan counts one track's bytes.
TEST_F(PlayEncode, ASilentTitleGetsNoTrackAndThePlanCountsNone) {
    const Made made = Planned(kQuiet);
    ASSERT_EQ(made.job.titles.size(), 2u);
    ASSERT_TRUE(made.job.titles[1].audio.has_value());
    EXPECT_TRUE(made.job.titles[1].audio->empty());
    const handoff::DiscPlan &plan = made.job.plan.discs.at(0);
    const double seconds = static_cast<double>(made.job.titles[0].milliseconds) / 1000;
    EXPECT_EQ(plan.audioBytes,
              handoff::AudioBytes(plan.engine.audioKbps.value_or(0), 1, handoff::Seconds(seconds)));

    const disc::DvdInfo info = disc::ReadDvd(made.image);
    EXPECT_EQ(Mismatch(info, made), "");
    ASSERT_EQ(info.titles.size(), 2u);
    std::vector<std::size_t> tracks;
    for (const disc::Title &title : info.titles) {
        tracks.push_back(
            info.titleSets.at(static_cast<std::size_t>(title.titleSet - 1)).audio.size());
    }
    EXPECT_EQ(tracks, (std::vector<std::size_t>{1, 0}));
    // And a player plays both from the menu's "Play all".
    DvdViewer viewer(made.image);
    ASSERT_EQ(viewer.FirstPlay().landing, Landing::Menu);
    EXPECT_EQ(viewer.Activate(1).titles, (std::vector<int>{1, 2}));
}

// A title with an English SubRip track and a forced German ASS one, made as --make makes it:
// libdvdread lists both streams with their languages and the forced mark, the player shows the
// stream of the language its set-up asks for (and for another only the forced track's pictures),
// and the image is within its prediction.
TEST(PlayEncodeSubtitles, ThePlayerShowsTheLanguageItPrefers) {
    const fs::path dir = kWork / "subtitled";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const Clip talk{"talk.mkv", "320x240", "1:1", {"eng"}, 6};
    std::string error;
    ASSERT_TRUE(encodetest::MakeClip(dir, talk, error)) << error;
    WriteFile(dir / "en.srt",
              "1\n00:00:01,000 --> 00:00:02,500\nHello\n\n"
              "2\n00:00:03,000 --> 00:00:04,500\nGoodbye\n");
    WriteFile(
        dir / "de.ass",
        "[Script Info]\nScriptType: v4.00+\n\n[V4+ Styles]\nFormat: Name, Fontname, Fontsize, "
        "PrimaryColour, OutlineColour, BorderStyle, Outline, Alignment\nStyle: Sign,DejaVu Sans,"
        "24,&H0000FFFF,&H00000000,1,2,8\n\n[Events]\nFormat: Layer, Start, End, Style, Name, "
        "MarginL, MarginR, MarginV, Effect, Text\n"
        "Dialogue: 0,0:00:02.00,0:00:04.00,Sign,,0,0,0,,{\\pos(160,40)}Ausgang\n");
    const encodetest::Ran muxed = encodetest::RunProgram({"ffmpeg",
                                                          "-nostdin",
                                                          "-v",
                                                          "error",
                                                          "-y",
                                                          "-i",
                                                          "talk.mkv",
                                                          "-i",
                                                          "en.srt",
                                                          "-i",
                                                          "de.ass",
                                                          "-map",
                                                          "0",
                                                          "-map",
                                                          "1",
                                                          "-map",
                                                          "2",
                                                          "-c:v",
                                                          "copy",
                                                          "-c:a",
                                                          "copy",
                                                          "-c:s:0",
                                                          "srt",
                                                          "-c:s:1",
                                                          "ass",
                                                          "-metadata:s:s:0",
                                                          "language=eng",
                                                          "-metadata:s:s:1",
                                                          "language=ger",
                                                          "-disposition:s:1",
                                                          "forced",
                                                          "subtitled.mkv"},
                                                         dir, dir);
    ASSERT_EQ(muxed.code, 0) << muxed.err;

    const handoff::SetInputs inputs = encodetest::PlayInputs(calc::MediaId::DVD, std::nullopt);
    const Clip subtitled{"subtitled.mkv", "320x240", "1:1", {"eng"}, 6};
    const handoff::DiscJob job =
        encodetest::MakeOneDisc(dir / "made", inputs, encodetest::TitlesOf(dir, {subtitled}), true);
    const std::string image = (dir / "made" / "disc-1.iso").string();
    const disc::DvdInfo info = disc::ReadDvd(image);
    EXPECT_EQ(Mismatch(info, {job, image}), "");
    ASSERT_EQ(info.titleSets.size(), 1u);
    const std::vector<disc::Subpicture> &streams = info.titleSets[0].subpictures;
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].language, "en");
    EXPECT_FALSE(streams[0].forced);
    EXPECT_EQ(streams[1].language, "de");
    EXPECT_TRUE(streams[1].forced);
    EXPECT_NE(disc::Summary(info).English().find("; subtitles en, de (forced)"), std::string::npos);

    // libdvdnav's player prefers English until told otherwise; French is not on the disc, so
    // the forced German stream is chosen, hidden: only its forced pictures show.
    for (const auto &[preferred, shown] :
         {std::pair{"de", "de"}, std::pair{"en", "en"}, std::pair{"fr", ""}}) {
        SCOPED_TRACE(preferred);
        DvdViewer viewer(image);
        viewer.PreferSubtitles(preferred);
        const encodetest::Played played = viewer.FirstPlay();
        EXPECT_EQ(played.titles, std::vector<int>{1});
        EXPECT_EQ(played.spu, std::vector<std::string>{shown});
    }

    const handoff::MadeImage made = handoff::MeasureImage(job, dir / "made", 1);
    EXPECT_TRUE(made.fits);
    EXPECT_LE(made.bytes, job.plan.discs[0].predictedImageBytes);
}

}  // namespace
