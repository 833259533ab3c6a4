// The steps of a planned set: a pass carries its bitrate as a number, and its arguments follow
// from it.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "handoff/DiscSteps.h"

namespace {

using handoff::Step;
using handoff::StepKind;

// One DVD of two titles at 4 Mbit/s, under a maximum of 9.8 Mbit/s.
handoff::DiscJob Job() {
    // The disc names its titles by index from 0, and job.titles and job.inputs run in parallel
    // under those indices, so all three have to be changed together.
    handoff::DiscJob job;
    job.titles = {{"one.mkv", 60000}, {"two.mkv", 90000}};
    job.inputs = {"/films/one.mkv", "/films/two.mkv"};
    handoff::DiscPlan disc;
    disc.titles = {0, 1};
    disc.bitrateBps = 4000000;
    disc.engine.maxBitsPerSecond = 9800000;
    job.plan.discs = {disc};
    return job;
}

// Gives an empty string when the option is missing or is the last word, so that a caller's
// comparison fails and nothing past the end is read.
std::string After(const Step &step, const std::string &option) {
    const auto found = std::find(step.arguments.begin(), step.arguments.end(), option);
    return found == step.arguments.end() || found + 1 == step.arguments.end() ? "" : *(found + 1);
}

TEST(DiscStepsTest, PassesCarryTheirBitrateAndItsArgument) {
    const handoff::DiscJob job = Job();
    for (const Step &step : handoff::MakeSteps(job)) {
        SCOPED_TRACE(step.Key());
        // A step's title counts from 1, and 0 marks a step that belongs to no single title. Such a
        // step carries a bitrate of 0.
        if (step.title > 0) {
            EXPECT_EQ(step.bitrateBps, 4000000);
            EXPECT_EQ(After(step, "-b:v"), "4000000");
        } else {
            EXPECT_EQ(step.bitrateBps, 0);
        }
    }
}

TEST(DiscStepsTest, PassAtAnotherBitrateChangesOnlyTheBitrate) {
    const handoff::DiscJob job = Job();
    const std::vector<Step> steps = handoff::MakeSteps(job);
    for (const Step &planned : steps) {
        if (planned.title == 0) {
            // A step without a title has no bitrate to replace, so asking for one is refused with
            // an exception and the step is not handed back unchanged.
            EXPECT_THROW(handoff::PassAtBitrate(job, planned, 1000), std::invalid_argument);
            continue;
        }
        SCOPED_TRACE(planned.Key());
        const Step mended = handoff::PassAtBitrate(job, planned, 3512345);
        EXPECT_EQ(mended.bitrateBps, 3512345);
        EXPECT_EQ(After(mended, "-b:v"), "3512345");
        // The key and the outputs must stay, so that the pass at the new bitrate stands in the
        // same place and writes the same files as the planned one.
        EXPECT_EQ(mended.Key(), planned.Key());
        EXPECT_EQ(mended.outputs, planned.outputs);
        // Putting the old number back after -b:v must give the planned arguments word for word,
        // which shows that no other argument was added, lost or changed along with the bitrate.
        Step back = mended;
        back.arguments[static_cast<std::size_t>(
            std::find(back.arguments.begin(), back.arguments.end(), "-b:v") -
            back.arguments.begin() + 1)] = "4000000";
        EXPECT_EQ(back.arguments, planned.arguments);
        // Asking for the bitrate already planned changes nothing at all.
        EXPECT_EQ(handoff::PassAtBitrate(job, planned, planned.bitrateBps).arguments,
                  planned.arguments);
    }
}

// The steps of one title's passes on a disc of `media`.
std::vector<Step> TitleSteps(handoff::DiscJob job, const handoff::Title &title) {
    // The job is a copy, so the caller's stays whole. It is cut down to one title here, and the
    // disc's list must shrink with it, or it would still name index 1.
    job.titles = {title};
    job.inputs = {"/films/" + title.file};
    job.plan.discs.front().titles = {0};
    job.plan.discs.front().engine.tracks = 1;
    job.plan.discs.front().engine.audioKbps = 192;
    std::vector<Step> steps = handoff::MakeSteps(job);
    // Steps that belong to no title are taken out, so the callers can count the title's own steps
    // and find its second pass at the back.
    steps.erase(std::remove_if(steps.begin(), steps.end(),
                               [](const Step &step) { return step.title == 0; }),
                steps.end());
    return steps;
}

// Every word is followed by a space, the last one too, so a fragment such as \" -an \" matches a
// whole word even at the end of the line.
std::string Joined(const Step &step) {
    std::string line;
    for (const std::string &word : step.arguments) {
        line += word + " ";
    }
    return line;
}

// What a title's passes carry of it: the picture's shape (bars, never stretched), its own audio
// tracks (none for a silent one, --tracks keeping fewer), a burned subtitle extracted before
// the passes and drawn before the shape; a Matroska title its languages and chapters.
TEST(DiscStepsTest, TitlePassesKeepTheShapeTracksAndChapters) {
    // The fragments are looked for in the joined command line of pass 2 and may span several
    // words, so they also pin the order of neighbouring arguments. The number of steps counts
    // everything made for the title, including a subtitle's extraction.
    struct Case {
        const char *what;
        calc::MediaId media;
        handoff::Codec codec;
        handoff::Title title;
        std::optional<int> tracksAsked;
        std::optional<std::string> burn;
        std::vector<std::string> pass2Has;  // fragments of pass 2's command line
        std::vector<std::string> pass2Lacks;
        std::size_t steps;
    };
    handoff::Title scope{"scope.mkv", 60000};
    // 1920 by 804 is about 2.39 to 1, wider than 16:9, so it goes into a 16:9 frame with bars
    // above and below.
    scope.shape = {1920, 804, 1, 1, 0};
    scope.audio = std::vector<handoff::TitleAudio>{{"en"}, {"de"}};
    handoff::Title silent{"screen.mkv", 60000};
    silent.shape = {640, 480, 1, 1, 0};
    // An empty list says that the title has no sound, which has to give -an and no mapping of an
    // audio stream.
    silent.audio = std::vector<handoff::TitleAudio>{};
    handoff::Title phone{"phone.mp4", 60000};
    // The picture is stored as 640 by 360 but turned by 90 degrees, so it is shown upright, 360 by
    // 640. That is why 4:3 is expected and not the 16:9 its stored size suggests.
    phone.shape = {640, 360, 1, 1, 90};
    phone.audio = std::vector<handoff::TitleAudio>{{""}};
    handoff::Title subtitled = scope;
    subtitled.subtitles = {{0, handoff::SubtitleTrack::Kind::SubRip, "de", false, false}};
    handoff::Title chaptered = scope;
    chaptered.chapterMs = {0, 20000, 40000};
    // The cases differ from each other in few things. TracksAsked is Scope with one track kept, so
    // 0:a:1 must be gone. BurnedText has a third step, the extraction, and pass 2 must draw the
    // extracted file before it scales. MatroskaChapters expects the two-letter en and de as eng
    // and ger, chapters read from a second input, and no -aspect.
    const Case cases[] = {
        {"Scope",
         calc::MediaId::DVD,
         handoff::Codec::Mpeg4,
         scope,
         {},
         {},
         {"-aspect 16:9", "pad=720:576", "-map 0:a:0 -map 0:a:1 -c:a ac3"},
         {"-an"},
         2},
        {"TracksAsked",
         calc::MediaId::DVD,
         handoff::Codec::Mpeg4,
         scope,
         1,
         {},
         {"-map 0:a:0 -c:a"},
         {"0:a:1"},
         2},
        {"Silent",
         calc::MediaId::DVD,
         handoff::Codec::Mpeg4,
         silent,
         {},
         {},
         {"-aspect 4:3", " -an "},
         {"0:a:0"},
         2},
        {"PortraitPhone",
         calc::MediaId::SVCD,
         handoff::Codec::Mpeg4,
         phone,
         {},
         {},
         {"-aspect 4:3", "pad=480:576"},
         {},
         2},
        {"BurnedText",
         calc::MediaId::DVD,
         handoff::Codec::Mpeg4,
         subtitled,
         {},
         "de",
         {"-vf subtitles=filename=", "-burn.srt,scale="},
         {"0:s:0 -c:s"},
         3},
        {"MatroskaChapters",
         calc::MediaId::DivX,
         handoff::Codec::H264,
         chaptered,
         {},
         {},
         {"-f ffmetadata -i file:passes/01-chapters.txt", "-map_chapters 1",
          "-metadata:s:a:0 language=eng -metadata:s:a:1 language=ger"},
         {"-aspect"},
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        handoff::DiscJob job = Job();
        job.media = c.media;
        job.codec = c.codec;
        job.tracksAsked = c.tracksAsked;
        job.burn = c.burn;
        const std::vector<Step> steps = TitleSteps(job, c.title);
        // This has to stop the test on a mismatch, because steps.back() below needs a step to be
        // there.
        ASSERT_EQ(steps.size(), c.steps);
        const Step &pass2 = steps.back();
        ASSERT_EQ(pass2.kind, StepKind::Pass2);
        for (const std::string &has : c.pass2Has) {
            EXPECT_NE(Joined(pass2).find(has), std::string::npos) << has << "\n" << Joined(pass2);
        }
        for (const std::string &lacks : c.pass2Lacks) {
            EXPECT_EQ(Joined(pass2).find(lacks), std::string::npos) << lacks << "\n"
                                                                    << Joined(pass2);
        }
    }
}

// Two titles get a menu unless it is refused; one title gets one only when asked.
TEST(DiscStepsTest, MenuStepsAsTheOptionsSay) {
    // An unset menu leaves the choice to the number of titles, while true or false settles it
    // whatever that number is.
    struct Case {
        std::size_t titles;
        std::optional<bool> menu;
        bool made;
    };
    for (const Case &c :
         {Case{2, {}, true}, Case{2, false, false}, Case{1, {}, false}, Case{1, true, true}}) {
        handoff::DiscJob job = Job();
        job.menu = c.menu;
        // Only the disc's list is shortened and job.titles keeps both, so the case also shows that
        // the titles on the disc are counted, not those of the whole job.
        if (c.titles == 1) {
            job.plan.discs.front().titles = {0};
        }
        const std::vector<Step> steps = handoff::MakeSteps(job);
        const bool menu = std::any_of(steps.begin(), steps.end(),
                                      [](const Step &step) { return step.kind == StepKind::Menu; });
        EXPECT_EQ(menu, c.made) << c.titles << " titles";
        // The description of the disc must agree with the steps, otherwise its navigation would
        // name menu pages that no step makes, or leave out pages that were made.
        EXPECT_EQ(handoff::DvdDiscOf(job, 1).menu.has_value(), c.made);
    }
}

}  // namespace

namespace {

// What a DVD cannot keep of a title's subtitles is said before anything runs: a stream past
// the 32 a title set holds, a language asked to burn that the title lacks. Blu-ray pictures and
// ASS styling are drawn into the frame, without a word.
TEST(DiscStepsTest, SubtitleWarningsSayWhatTheDiscCannotKeep) {
    handoff::DiscJob job = Job();
    using Kind = handoff::SubtitleTrack::Kind;
    job.titles[0].subtitles = {{0, Kind::Pgs, "en", false, false},
                               {1, Kind::Ass, "de", false, false}};
    // With the two streams above this makes 33, indices 0 to 32, one more than a title set holds.
    for (int i = 2; i < 33; ++i) {
        job.titles[0].subtitles.push_back({i, Kind::SubRip, "it", false, false});
    }
    job.burn = "fr";
    std::string said;
    for (const text::Message &warning : handoff::SubtitleWarnings(job)) {
        said += warning.English() + "\n";
    }
    // Messages count tracks from 1, so the stream with index 32 is called track 33.
    EXPECT_NE(said.find("subtitle track 33 (it) is left out: a DVD title holds at most 32"),
              std::string::npos)
        << said;
    // The brackets matter: a bare en or de would also be found inside ordinary words of the other
    // warnings.
    EXPECT_EQ(said.find("(en)"), std::string::npos) << said;
    EXPECT_EQ(said.find("(de)"), std::string::npos) << said;
    EXPECT_NE(said.find("fr"), std::string::npos) << said;
}

}  // namespace
