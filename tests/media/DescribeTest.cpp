// What a disc needs from each source, read from files ffmpeg makes for this run: streams'
// languages and flags, subtitle kinds, chapters, the title tag, the picture's display shape,
// and the picture's running time when another track runs past it.
#include "media/Reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using media::SubtitleKind;

std::string File(const std::string &name) {
    return (fs::path(DISCPLAN_MEDIA_FILES) / name).string();
}

media::FileInfo Read(const std::string &name) {
    return media::ReadFile(File(name));
}

struct Subtitle {
    SubtitleKind kind;
    const char *codec;
    const char *language;
    bool isDefault;
    bool forced;
    int height = 0;                         // of pictures' frame
    std::optional<std::int64_t> cues = {};  // Matroska's counts, when written
    std::optional<std::int64_t> bytes = {};
};

struct SubtitleCase {
    const char *file;
    std::vector<Subtitle> subtitles;
};

void PrintTo(const SubtitleCase &c, std::ostream *os) {
    *os << c.file;
}

class SubtitleStreams : public testing::TestWithParam<SubtitleCase> {};

TEST_P(SubtitleStreams, KindCodecLanguageAndFlags) {
    const SubtitleCase &expected = GetParam();
    if (!fs::exists(File(expected.file))) {
        GTEST_SKIP() << expected.file << " was not made (spumux is missing)";
    }
    const media::FileInfo info = Read(expected.file);
    ASSERT_EQ(info.subtitles.size(), expected.subtitles.size());
    for (std::size_t i = 0; i < info.subtitles.size(); ++i) {
        SCOPED_TRACE("subtitle stream " + std::to_string(i));
        const media::SubtitleStream &read = info.subtitles[i];
        EXPECT_EQ(read.kind, expected.subtitles[i].kind);
        EXPECT_EQ(read.codec, expected.subtitles[i].codec);
        EXPECT_EQ(read.language, expected.subtitles[i].language);
        EXPECT_EQ(read.isDefault, expected.subtitles[i].isDefault);
        EXPECT_EQ(read.forced, expected.subtitles[i].forced);
        EXPECT_EQ(read.height, expected.subtitles[i].height);
        EXPECT_EQ(read.cues, expected.subtitles[i].cues);
        EXPECT_EQ(read.bytes, expected.subtitles[i].bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SubtitleStreams,
    testing::Values(
        SubtitleCase{"languages.mkv",
                     {{SubtitleKind::Text, "subrip", "eng", true, false},
                      {SubtitleKind::Text, "ass", "ger", false, true},
                      {SubtitleKind::Text, "webvtt", "deu", false, false},
                      // Untagged: no language, never "und" or a guess.
                      {SubtitleKind::Text, "subrip", "", false, false}}},
        SubtitleCase{"mov-text.mp4", {{SubtitleKind::Text, "mov_text", "fre", true, false}}},
        // ffmpeg's dvdsub encoder writes no frame size: the height stays unknown.
        SubtitleCase{"dvdsub.mkv", {{SubtitleKind::Picture, "dvd_subtitle", "spa", false, false}}},
        SubtitleCase{"ntsc-dvdsub.mkv",
                     {{SubtitleKind::Picture, "dvd_subtitle", "", false, false, 480}}},
        SubtitleCase{"counted.mkv", {{SubtitleKind::Text, "subrip", "", false, false, 0, 3, 57}}},
        // A file without subtitles has none.
        SubtitleCase{"ac3.mkv", {}}),
    [](const testing::TestParamInfo<SubtitleCase> &info) {
        std::string name = info.param.file;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(AudioStreams, LanguageAndDefaultBesideCodecAndBitrate) {
    const media::FileInfo info = Read("languages.mkv");
    ASSERT_EQ(info.audio.size(), 2u);
    EXPECT_EQ(info.audio[0].codec, "ac3");
    EXPECT_EQ(info.audio[0].bitrate, 192000);
    EXPECT_EQ(info.audio[0].language, "ger");
    EXPECT_TRUE(info.audio[0].isDefault);
    EXPECT_EQ(info.audio[1].language, "eng");
    EXPECT_FALSE(info.audio[1].isDefault);
    // Untagged audio has no language.
    EXPECT_EQ(Read("ac3.mkv").audio.at(0).language, "");
}

TEST(Chapters, StartsEndsAndTitlesWithTheFilesTitle) {
    const media::FileInfo info = Read("chapters.mkv");
    EXPECT_EQ(info.title, "A Film: Part One");
    ASSERT_EQ(info.chapters.size(), 2u);
    EXPECT_EQ(info.chapters[0].startMicroseconds, 0);
    EXPECT_EQ(info.chapters[0].endMicroseconds, 1'500'000);
    EXPECT_EQ(info.chapters[0].title, "Opening");
    EXPECT_EQ(info.chapters[1].startMicroseconds, 1'500'000);
    EXPECT_EQ(info.chapters[1].endMicroseconds, 3'000'000);
    EXPECT_EQ(info.chapters[1].title, "");

    const media::FileInfo plain = Read("ac3.mkv");
    EXPECT_EQ(plain.title, "");
    EXPECT_TRUE(plain.chapters.empty());
}

struct Shape {
    const char *file;
    int width, height;
    int sarNum, sarDen;
    bool quarterTurn;
    int darNum, darDen;
};

void PrintTo(const Shape &c, std::ostream *os) {
    *os << c.file;
}

class PictureShape : public testing::TestWithParam<Shape> {};

TEST_P(PictureShape, DisplayAspectAfterPixelShapeAndRotation) {
    const Shape &expected = GetParam();
    const media::FileInfo info = Read(expected.file);
    ASSERT_TRUE(info.picture);
    const media::Picture &picture = *info.picture;
    EXPECT_EQ(picture.width, expected.width);
    EXPECT_EQ(picture.height, expected.height);
    EXPECT_EQ(picture.sampleAspectNum, expected.sarNum);
    EXPECT_EQ(picture.sampleAspectDen, expected.sarDen);
    if (expected.quarterTurn) {
        EXPECT_TRUE(picture.rotation == 90 || picture.rotation == 270) << picture.rotation;
    } else {
        EXPECT_EQ(picture.rotation, 0);
    }
    EXPECT_EQ(picture.displayAspectNum, expected.darNum);
    EXPECT_EQ(picture.displayAspectDen, expected.darDen);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PictureShape,
    testing::Values(Shape{"ac3.mkv", 96, 64, 1, 1, false, 3, 2},
                    // A phone's 16:9 picture stored on its side: portrait.
                    Shape{"portrait.mp4", 64, 36, 1, 1, true, 9, 16},
                    Shape{"upright.mp4", 64, 36, 1, 1, false, 16, 9},
                    // Matroska's header, and MPEG-2's own sequence header (a DVD's 16:9).
                    Shape{"wide.mkv", 96, 64, 32, 27, false, 16, 9},
                    Shape{"wide.mpg", 720, 576, 64, 45, false, 16, 9},
                    Shape{"dvd.mpg", 96, 64, 1, 1, false, 3, 2}),
    [](const testing::TestParamInfo<Shape> &info) {
        std::string name = info.param.file;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(PictureShape, AudioOnlyHasNoPicture) {
    EXPECT_FALSE(Read("bare.ac3").picture);
}

struct Length {
    const char *file;
    double seconds;
    std::optional<double> longerTrack;
};

void PrintTo(const Length &c, std::ostream *os) {
    *os << c.file;
}

class RunningTime : public testing::TestWithParam<Length> {};

TEST_P(RunningTime, IsThePicturesWhenAnotherTrackRunsPastIt) {
    const Length &expected = GetParam();
    const media::FileInfo info = Read(expected.file);
    EXPECT_NEAR(static_cast<double>(info.microseconds) / 1e6, expected.seconds, 0.05);
    ASSERT_EQ(info.longerTrackMicroseconds.has_value(), expected.longerTrack.has_value());
    if (expected.longerTrack) {
        EXPECT_NEAR(static_cast<double>(*info.longerTrackMicroseconds) / 1e6, *expected.longerTrack,
                    0.05);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, RunningTime,
    testing::Values(
        // One stray cue at ten minutes does not make a 3-second clip a 10-minute title.
        Length{"stray-cue.mkv", 3.0, 601.0}, Length{"stray-cue.mp4", 3.0, 601.0},
        // A cue two seconds past the end.
        Length{"late-cue.mkv", 3.0, 5.0},
        // Subtitles inside the picture's time, and audio a few milliseconds past it, change
        // nothing: the container's running time stands.
        Length{"languages.mkv", 3.008, std::nullopt}, Length{"dvd.mpg", 2.976, std::nullopt},
        // Audio only: the container's.
        Length{"bare.ac3", 4.0, std::nullopt}),
    [](const testing::TestParamInfo<Length> &info) {
        std::string name = info.param.file;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

}  // namespace

// Matroska's pictures are not decoded to analyse the file: what its header states must still
// come out, and the analysis must not read on to its bounds waiting for what only decoding
// would tell (the first timestamp of reordered H.264 frames, the pixel format).
TEST(MatroskaAnalysis, H264WithReorderedFramesReadsLittle) {
    const std::string path = File("h264-aac.mkv");
    media::ReadStats stats;
    const media::FileInfo info = media::ReadFile(path, {}, &stats);
    EXPECT_NEAR(static_cast<double>(info.microseconds) / 1e6, 6.0, 0.05);
    ASSERT_TRUE(info.frameRate);
    EXPECT_DOUBLE_EQ(*info.frameRate, 25.0);
    ASSERT_TRUE(info.picture);
    EXPECT_EQ(info.picture->width, 320);
    EXPECT_EQ(info.picture->displayAspectNum, 4);
    EXPECT_EQ(info.picture->displayAspectDen, 3);
    ASSERT_EQ(info.audio.size(), 1u);
    EXPECT_EQ(info.audio[0].codec, "aac");
    EXPECT_EQ(info.audio[0].channels, 1);
    EXPECT_LT(stats.bytesRead, static_cast<std::int64_t>(fs::file_size(path) / 4));
}
