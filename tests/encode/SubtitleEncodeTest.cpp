// Subtitles on a real DVD: a clip with an English SubRip track and a forced German ASS track,
// its tracks rendered by the hand-off's steps, authored, read back and decoded; and one track
// drawn into an SVCD's picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "disc/Dvd.h"
#include "handoff/Subtitles.h"
#include "handoff/run/Runner.h"
#include "tests/encode/Programs.h"
#include "tests/support/Programs.h"

namespace {

namespace fs = std::filesystem;
using encodetest::Arguments;
using encodetest::ReadAll;
using handoff::SubtitleTrack;

// Each test in a folder of its own: ctest runs them side by side.
fs::path &Work() {
    static fs::path folder;
    return folder;
}

// The source's cues: English as SubRip, German as ASS.
const std::vector<std::pair<double, double>> kEnglish{{0.5, 1.5}, {2.0, 3.0}, {3.5, 4.5}};
const std::vector<std::pair<double, double>> kGerman{{1.0, 2.5}, {4.0, 5.0}};

void Write(const fs::path &path, const std::string &text) {
    std::ofstream(path, std::ios::binary) << text;
}

encodetest::Ran Tool(const Arguments &arguments) {
    // dvdauthor asks for the standard of a disc without menus.
    const encodetest::Ran ran =
        encodetest::RunProgram(arguments, Work(), Work(), {{"VIDEO_FORMAT", "PAL"}});
    EXPECT_EQ(ran.code, 0) << arguments[0] << ": " << ran.err;
    return ran;
}

// Progress and what the steps tell, kept for the test to look at.
struct ToldSink : handoff::ProgressSink {
    void Told(const text::Message &sentence) override { sentences.push_back(sentence.English()); }
    std::vector<std::string> sentences;
};

// The hand-off's steps run as --make runs them, by the runner in the work folder (made its own
// before anything else went in).
std::vector<std::string> RunSteps(const std::vector<handoff::Step> &steps) {
    handoff::Runner runner(Work());
    ToldSink sink;
    try {
        runner.RunAll(steps, sink);
    } catch (const handoff::RunError &error) {
        ADD_FAILURE() << error.what();
    }
    return sink.sentences;
}

std::string Clock(double seconds, char fraction) {
    char text[32];
    const int ms = static_cast<int>(std::lround(seconds * 1000));
    std::snprintf(text, sizeof text, "0:00:%02d%c%02d", ms / 1000, fraction, ms % 1000 / 10);
    return text;
}

void MakeClip() {
    std::string srt;
    for (std::size_t i = 0; i < kEnglish.size(); ++i) {
        srt += std::to_string(i + 1) + "\n0" + Clock(kEnglish[i].first, ',') + "0 --> 0" +
               Clock(kEnglish[i].second, ',') + "0\n<i>Line " + std::to_string(i + 1) +
               "</i> in English\n\n";
    }
    Write(Work() / "en.srt", srt);
    std::string ass =
        "[Script Info]\nScriptType: v4.00+\nPlayResX: 720\nPlayResY: 576\n\n[V4+ Styles]\n"
        "Format: Name, Fontname, Fontsize, PrimaryColour, OutlineColour, Bold, Italic, "
        "BorderStyle, Outline, Alignment\n"
        "Style: Default,DejaVu Sans,40,&H0000FFFF,&H00000000,0,0,1,3,2\n\n[Events]\n"
        "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";
    for (std::size_t i = 0; i < kGerman.size(); ++i) {
        ass += "Dialogue: 0," + Clock(kGerman[i].first, '.') + "," + Clock(kGerman[i].second, '.') +
               ",Default,,0,0,0,,{\\an8}Größe " + std::to_string(i + 1) + "\n";
    }
    Write(Work() / "de.ass", ass);
    Tool({"ffmpeg",
          "-nostdin",
          "-v",
          "error",
          "-y",
          "-f",
          "lavfi",
          "-i",
          "testsrc=size=720x576:rate=25:duration=6",
          "-f",
          "lavfi",
          "-i",
          "sine=duration=6",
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
          "-map",
          "3",
          "-c:v",
          "libx264",
          "-c:a",
          "aac",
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
          "clip.mkv"});
}

struct Events {
    std::vector<double> times;  // relative to the first picture
};

// The subtitle events ffmpeg decodes from a stream of the VOB, with the first picture's time.
Events Decoded(const std::string &vob, int stream) {
    const std::string probe = "-analyzeduration";
    const auto start =
        Tool({"ffprobe", "-v", "error", probe, "100M", "-probesize", "100M", "-select_streams",
              "v:0", "-show_entries", "stream=start_time", "-of", "csv=p=0", vob});
    const double first = std::stod(start.out);
    const auto frames = Tool({"ffprobe", "-v", "error", probe, "100M", "-probesize", "100M",
                              "-select_streams", "s:" + std::to_string(stream), "-show_frames",
                              "-show_entries", "frame=pts_time", "-of", "csv=p=0", vob});
    Events events;
    std::istringstream lines(frames.out);
    // Each decoded subtitle is a line "subtitle,PTS,PTS_TIME,...".
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream parts(line);
        for (std::string field; std::getline(parts, field, ',');) {
            fields.push_back(field);
        }
        if (fields.size() > 2 && fields[0] == "subtitle") {
            events.times.push_back(std::stod(fields[2]) - first);
        }
    }
    return events;
}

// What a subtitle stream laid over the title changes, over pictures taken five times a second:
// the most pixels of one picture that differ (drawn text changes thousands), and the rows they
// lie between in that picture.
struct Ink {
    std::size_t most = 0;
    int top = 0;
    int bottom = 0;
};

Ink Drawn(const std::string &vob, int stream) {
    const auto frames = [&vob](const std::string &graph, const std::string &to) {
        Tool({"ffmpeg",   "-nostdin",
              "-v",       "error",
              "-y",       "-analyzeduration",
              "100M",     "-probesize",
              "100M",     "-i",
              vob,        "-filter_complex",
              graph,      "-map",
              "[v]",      "-f",
              "rawvideo", "-pix_fmt",
              "gray",     to});
        return ReadAll(Work() / to);
    };
    const std::string with =
        frames("[0:v:0][0:s:" + std::to_string(stream) + "]overlay,fps=5[v]", "with.raw");
    const std::string without = frames("[0:v:0]fps=5[v]", "without.raw");
    constexpr std::size_t kWidth = 720;
    constexpr std::size_t kPicture = kWidth * 576;
    EXPECT_GE(with.size(), kPicture);
    Ink ink;
    for (std::size_t at = 0; at + kPicture <= std::min(with.size(), without.size());
         at += kPicture) {
        Ink here{0, 576, -1};
        for (std::size_t i = at; i < at + kPicture; ++i) {
            if (std::abs(static_cast<int>(static_cast<unsigned char>(with[i])) -
                         static_cast<unsigned char>(without[i])) > 40) {
                ++here.most;
                const int row = static_cast<int>((i - at) / kWidth);
                here.top = std::min(here.top, row);
                here.bottom = std::max(here.bottom, row);
            }
        }
        ink = here.most > ink.most ? here : ink;
    }
    return ink;
}

// The title's tracks put on its MPEG by the hand-off's steps, authored into the folder `dest`
// and written as `dest`.iso, read back as a player's library reads it.
disc::DvdInfo Authored(const handoff::DvdSubtitleTitle &title,
                       const std::vector<SubtitleTrack> &kept, const std::string &dest) {
    const handoff::DvdSubtitles subtitles = handoff::DvdSubtitleSteps(title, kept);
    EXPECT_EQ(RunSteps(subtitles.steps), std::vector<std::string>{});  // nothing to mend
    std::string xml = "<dvdauthor dest=\"" + dest +
                      "\"><vmgm/><titleset><titles><video format=\"pal\" aspect=\"4:3\"/>";
    for (const std::string &line : handoff::SubpictureLines(subtitles.streams, false)) {
        xml += line;
    }
    xml += "<pgc><vob file=\"" + subtitles.mpeg + "\"/></pgc></titles></titleset></dvdauthor>\n";
    Write(Work() / (dest + ".xml"), xml);
    Tool({"dvdauthor", "-x", dest + ".xml"});
    Tool({"genisoimage", "-quiet", "-dvd-video", "-o", dest + ".iso", dest});
    return disc::ReadDvd((Work() / (dest + ".iso")).string());
}

handoff::DvdSubtitleTitle ClipTitle(const std::string &input, const std::string &mpeg) {
    Tool({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", input, "-map", "0:v:0", "-target",
          "pal-dvd", "-b:v", "3000k", "-an", mpeg});
    handoff::DvdSubtitleTitle title;
    title.disc = 1;
    title.title = 1;
    title.titleName = input;
    title.input = (Work() / input).string();
    title.mpeg = mpeg;
    title.pictureMs = 6000;
    return title;
}

class SubtitleDisc : public testing::Test {
  protected:
    void SetUp() override {
        Work() = fs::path(DISCPLAN_ENCODE_WORK) / "subtitles" /
                 testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(Work());
        handoff::Runner(Work()).Prepare();
        MakeClip();
    }
};

TEST_F(SubtitleDisc, TwoLanguagesReadBackDecodedAtTheirTimesWithVisibleText) {
    Tool({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", "clip.mkv", "-map", "0:v:0", "-map",
          "0:a:0", "-target", "pal-dvd", "-b:v", "3000k", "title.mpg"});
    handoff::DvdSubtitleTitle title;
    title.disc = 1;
    title.title = 1;
    title.titleName = "clip.mkv";
    title.input = (Work() / "clip.mkv").string();
    title.mpeg = "title.mpg";
    title.pictureMs = 6000;
    const std::vector<SubtitleTrack> kept{{0, SubtitleTrack::Kind::SubRip, "en", false, false},
                                          {1, SubtitleTrack::Kind::Ass, "de", true, false}};
    const disc::DvdInfo info = Authored(title, kept, "dvd");
    ASSERT_EQ(info.titleSets.size(), 1u);
    const std::vector<disc::Subpicture> &streams = info.titleSets[0].subpictures;
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].language, "en");
    EXPECT_FALSE(streams[0].forced);
    EXPECT_EQ(streams[1].language, "de");
    EXPECT_TRUE(streams[1].forced);

    const std::string vob = "dvd/VIDEO_TS/VTS_01_1.VOB";
    for (const auto &[stream, cues] : {std::pair{0, kEnglish}, std::pair{1, kGerman}}) {
        const Events events = Decoded(vob, stream);
        ASSERT_EQ(events.times.size(), cues.size()) << "stream " << stream;
        for (std::size_t i = 0; i < cues.size(); ++i) {
            EXPECT_NEAR(events.times[i], cues[i].first, 0.041) << stream << " " << i;
        }
    }
    // The English text at the bottom, inside the title-safe area; the German where its ASS
    // script puts it, at the top.
    const Ink english = Drawn(vob, 0);
    EXPECT_GT(english.most, 1000u);
    EXPECT_GT(english.top, 576 * 3 / 4);
    EXPECT_LT(english.bottom, 576 - 28);
    const Ink german = Drawn(vob, 1);
    EXPECT_GT(german.most, 1000u);
    EXPECT_LT(german.bottom, 576 / 4);

    // Those DVD pictures as a source's tracks are carried over by the encode as they are.
    Tool({"ffmpeg", "-nostdin",    "-v",    "error", "-y",  "-analyzeduration",
          "100M",   "-probesize",  "100M",  "-i",    vob,   "-map",
          "0:v:0",  "-map",        "0:a:0", "-map",  "0:s", "-c",
          "copy",   "pictures.mkv"});
    title.input = (Work() / "pictures.mkv").string();
    const std::vector<SubtitleTrack> pictures{
        {0, SubtitleTrack::Kind::DvdPicture, "en", false, false},
        {1, SubtitleTrack::Kind::DvdPicture, "de", true, false}};
    Arguments encode{"ffmpeg",       "-nostdin", "-v",    "error", "-y",   "-i",
                     "pictures.mkv", "-map",     "0:v:0", "-map",  "0:a:0"};
    for (const std::string &argument : handoff::Pass2SubtitleArguments(title, pictures)) {
        encode.push_back(argument);
    }
    encode.insert(encode.end(), {"-target", "pal-dvd", "-b:v", "3000k", "carried.mpg"});
    Tool(encode);
    EXPECT_TRUE(handoff::DvdSubtitleSteps(title, pictures).steps.empty());
    EXPECT_EQ(Decoded("carried.mpg", 0).times.size(), kEnglish.size());
    EXPECT_EQ(Decoded("carried.mpg", 1).times.size(), kGerman.size());
    EXPECT_GT(Drawn("carried.mpg", 1).most, 1000u);
}

// Picture subtitles of another kind (DVB, made here by ffmpeg from the DVD's own pictures; no
// Debian tool writes Blu-ray PGS) are drawn again into the frame where they stood, at their
// times, forced as the track was.
TEST_F(SubtitleDisc, DvbPicturesAreDrawnIntoTheFrameWhereTheyStood) {
    const std::vector<SubtitleTrack> kept{{1, SubtitleTrack::Kind::Ass, "de", true, false}};
    ASSERT_EQ(Authored(ClipTitle("clip.mkv", "title.mpg"), kept, "dvd").titleSets.size(), 1u);
    Tool({"ffmpeg",
          "-nostdin",
          "-v",
          "error",
          "-y",
          "-analyzeduration",
          "100M",
          "-probesize",
          "100M",
          "-i",
          "dvd/VIDEO_TS/VTS_01_1.VOB",
          "-map",
          "0:v:0",
          "-map",
          "0:s:0",
          "-c:v",
          "copy",
          "-c:s",
          "dvbsub",
          "dvb.mkv"});
    const disc::DvdInfo info = Authored(ClipTitle("dvb.mkv", "dvb-title.mpg"),
                                        {{0, SubtitleTrack::Kind::Dvb, "de", true, false}}, "dvb");
    ASSERT_EQ(info.titleSets.size(), 1u);
    ASSERT_EQ(info.titleSets[0].subpictures.size(), 1u);
    EXPECT_EQ(info.titleSets[0].subpictures[0].language, "de");
    EXPECT_TRUE(info.titleSets[0].subpictures[0].forced);
    const std::string vob = "dvb/VIDEO_TS/VTS_01_1.VOB";
    const Events events = Decoded(vob, 0);
    ASSERT_EQ(events.times.size(), kGerman.size());
    for (std::size_t i = 0; i < kGerman.size(); ++i) {
        EXPECT_NEAR(events.times[i], kGerman[i].first, 0.041) << i;
    }
    const Ink ink = Drawn(vob, 0);
    EXPECT_GT(ink.most, 1000u);
    EXPECT_LT(ink.bottom, 576 / 4);
}

// SVCD pictures (480 x 576) with and without a track drawn in, both at `seconds`.
std::size_t BurnedDifference(const std::vector<std::string> &burn, double seconds) {
    Arguments with{"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", "clip.mkv"};
    with.insert(with.end(), burn.begin(), burn.end());
    Arguments without{"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", "clip.mkv"};
    for (Arguments *pass : {&with, &without}) {
        pass->insert(pass->end(), {"-map", "0:v:0", "-target", "pal-svcd", "-c:v", "rawvideo",
                                   "-ss", std::to_string(seconds), "-frames:v", "1", "-f",
                                   "rawvideo", "-pix_fmt", "gray"});
    }
    with.push_back("burned.raw");
    without.push_back("plain.raw");
    Tool(with);
    Tool(without);
    const std::string a = ReadAll(Work() / "burned.raw");
    const std::string b = ReadAll(Work() / "plain.raw");
    EXPECT_EQ(a.size(), 480u * 576u);
    std::size_t differ = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        differ += std::abs(static_cast<int>(static_cast<unsigned char>(a[i])) -
                           static_cast<unsigned char>(b[i])) > 40;
    }
    return differ;
}

TEST_F(SubtitleDisc, BurnedSubRipIsInTheSvcdPicture) {
    handoff::DvdSubtitleTitle title;
    title.disc = 1;
    title.title = 1;
    title.titleName = "clip.mkv";
    title.input = (Work() / "clip.mkv").string();
    title.mpeg = "svcd.mpg";
    const handoff::Burn burn =
        handoff::BurnSteps(title, {0, SubtitleTrack::Kind::SubRip, "en", false, false});
    ASSERT_TRUE(burn.extract);
    RunSteps({*burn.extract});
    // Inside the first English cue, and after the last one.
    EXPECT_GT(BurnedDifference(burn.arguments, 1.0), 1000u);
    EXPECT_EQ(BurnedDifference(burn.arguments, 5.5), 0u);
}

TEST_F(SubtitleDisc, FilterGraphNamesWithQuotesColonsCommasAndBrackets) {
    // The steps use plain names of their own; the escaping holds for any name all the same.
    const std::string hostile = "it's a:b,c[1];d.srt";
    fs::copy_file(Work() / "en.srt", Work() / hostile, fs::copy_options::overwrite_existing);
    EXPECT_GT(
        BurnedDifference({"-vf", "subtitles=filename=" + handoff::FilterGraphValue(hostile)}, 1.0),
        1000u);
}

TEST_F(SubtitleDisc, MatroskaDataDiscKeepsBothTracksAsTextWithLanguagesAndFlags) {
    const std::vector<SubtitleTrack> kept{{0, SubtitleTrack::Kind::SubRip, "en", false, false},
                                          {1, SubtitleTrack::Kind::Ass, "de", true, false}};
    const handoff::DataDiscSubtitles subtitles =
        handoff::DataDiscSubtitleArguments(handoff::Codec::H264, "clip.mkv", kept);
    EXPECT_TRUE(subtitles.warnings.empty());
    Arguments encode{"ffmpeg",   "-nostdin", "-v",        "error", "-y",    "-i",
                     "clip.mkv", "-map",     "0:v:0",     "-map",  "0:a:0", "-c:v",
                     "libx264",  "-preset",  "ultrafast", "-c:a",  "aac"};
    encode.insert(encode.end(), subtitles.arguments.begin(), subtitles.arguments.end());
    encode.push_back("data.mkv");
    Tool(encode);
    const auto streams = Tool({"ffprobe", "-v", "error", "-select_streams", "s", "-show_entries",
                               "stream=codec_name:stream_tags=language:stream_disposition=forced",
                               "-of", "csv=p=0", "data.mkv"});
    EXPECT_EQ(streams.out, "subrip,0,eng\nass,1,ger\n");
    const auto cues = Tool({"ffprobe", "-v", "error", "-select_streams", "s", "-show_entries",
                            "packet=stream_index", "-of", "csv=p=0", "data.mkv"});
    EXPECT_EQ(std::count(cues.out.begin(), cues.out.end(), '\n'),
              static_cast<long>(kEnglish.size() + kGerman.size()));
}

}  // namespace
