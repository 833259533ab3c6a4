// The frame each source shape gets on a disc: never stretched, never cropped, and flagged with
// an aspect DVD-Video and SVCD have.

#include <gtest/gtest.h>

#include <cmath>

#include "handoff/Shape.h"

namespace handoff {
namespace {

using calc::MediaId;

// A row pairs one source with the whole frame expected for it. The braces of source give width and
// height, then optionally the pixel aspect as two numbers and a rotation in degrees.
struct ShapeCase {
    const char *what;
    SourceShape source;
    MediaId media;
    TvStandard tv;
    Aspect aspect;
    int width, height;                // the frame
    // The larger of these two misfits is made up with black bars. The side that needs rounding
    // goes to an even number: 1920x804 on a PAL 16:9 frame needs 1024 / 2.388 = 428.8 lines and
    // gets 428.
    int pictureWidth, pictureHeight;  // the source inside it
    const char *filter;
};

// Only the TEST_P uses this class, and its runs are listed as Sources/FrameForSource. The plain
// TESTs further down share the name but take no row.
class FrameForSource : public ::testing::TestWithParam<ShapeCase> {};

// The checks after the filter recompute the geometry from the frame itself, so a wrong number
// copied into a row cannot hide a distorted picture. For PAL 16:9 the last one compares 720 * 64 *
// 9 with 576 * 45 * 16, both 414720.
TEST_P(FrameForSource, KeepsTheShapeInAnAspectTheDiscHas) {
    const ShapeCase &c = GetParam();
    const FrameShape frame = FrameFor(c.source, c.media, c.tv);
    EXPECT_EQ(frame.aspect, c.aspect);
    EXPECT_EQ(frame.width, c.width);
    EXPECT_EQ(frame.height, c.height);
    EXPECT_EQ(frame.pictureWidth, c.pictureWidth);
    EXPECT_EQ(frame.pictureHeight, c.pictureHeight);
    // The text is compared whole, so the order of the filters counts too: setsar has to follow
    // scale, which adjusts the sample aspect itself when it changes the size.
    EXPECT_EQ(ShapeFilter(frame), c.filter);
    // What the viewer sees of the picture has the source's own shape, to a pixel's rounding.
    const double shown = frame.pictureWidth * static_cast<double>(frame.sampleAspectNum) /
                         frame.sampleAspectDen / frame.pictureHeight;
    // The tolerance is about what two lines of height change in the aspect. For 1920x804 on PAL
    // the picture shows as 1024 / 428 = 2.393 against 2.388, well inside the allowed 0.011.
    EXPECT_NEAR(shown, DisplayAspect(c.source), 2.0 * shown / frame.pictureHeight) << c.what;
    // The frame's pixels make exactly the flagged aspect.
    EXPECT_EQ(
        frame.width * frame.sampleAspectNum * (frame.aspect == Aspect::SixteenNine ? 9 : 3),
        frame.height * frame.sampleAspectDen * (frame.aspect == Aspect::SixteenNine ? 16 : 4));
}

// The 14:9 and 3:2 rows pin where the flag changes: 14:9 lies exactly halfway between 12:9 and
// 16:9 and goes wide, 3:2 falls just below and stays 4:3. The SVCD rows expect 4:3 even for wide
// sources, so 1920x1080 becomes 768 * 9 / 16 = 432 lines with bars.
const ShapeCase kShapes[] = {
    {"16:9",
     {1920, 1080},
     MediaId::DVD,
     TvStandard::Pal,
     Aspect::SixteenNine,
     720,
     576,
     720,
     576,
     "scale=720:576,setsar=64/45,pad=720:576:(ow-iw)/2:(oh-ih)/2:black"},
    {"4:3",
     {640, 480},
     MediaId::DVD,
     TvStandard::Pal,
     Aspect::FourThree,
     720,
     576,
     720,
     576,
     "scale=720:576,setsar=16/15,pad=720:576:(ow-iw)/2:(oh-ih)/2:black"},
    {"2.39:1 letterboxed",
     {1920, 804},
     MediaId::DVD,
     TvStandard::Pal,
     Aspect::SixteenNine,
     720,
     576,
     720,
     428,
     "scale=720:428,setsar=64/45,pad=720:576:(ow-iw)/2:(oh-ih)/2:black"},
    {"1:1 pillarboxed",
     {1080, 1080},
     MediaId::DVD,
     TvStandard::Pal,
     Aspect::FourThree,
     720,
     576,
     540,
     576,
     "scale=540:576,setsar=16/15,pad=720:576:(ow-iw)/2:(oh-ih)/2:black"},
    {"9:16 portrait",
     {1080, 1920},
     MediaId::DVD,
     TvStandard::Pal,
     Aspect::FourThree,
     720,
     576,
     304,
     576,
     "scale=304:576,setsar=16/15,pad=720:576:(ow-iw)/2:(oh-ih)/2:black"},
    {"640x360 turned a quarter",
     {640, 360, 1, 1, 90},
     MediaId::DVD,
     TvStandard::Pal,
     Aspect::FourThree,
     720,
     576,
     304,
     576,
     "scale=304:576,setsar=16/15,pad=720:576:(ow-iw)/2:(oh-ih)/2:black"},
    {"turned back the other way",
     {640, 360, 1, 1, -270},
     MediaId::DVD,
     TvStandard::Pal,
     Aspect::FourThree,
     720,
     576,
     304,
     576,
     "scale=304:576,setsar=16/15,pad=720:576:(ow-iw)/2:(oh-ih)/2:black"},
    {"upside down stays wide",
     {1920, 1080, 1, 1, 180},
     MediaId::DVD,
     TvStandard::Pal,
     Aspect::SixteenNine,
     720,
     576,
     720,
     576,
     "scale=720:576,setsar=64/45,pad=720:576:(ow-iw)/2:(oh-ih)/2:black"},
    {"720x576 with 64:45 pixels",
     {720, 576, 64, 45},
     MediaId::DVD,
     TvStandard::Pal,
     Aspect::SixteenNine,
     720,
     576,
     720,
     576,
     "scale=720:576,setsar=64/45,pad=720:576:(ow-iw)/2:(oh-ih)/2:black"},
    {"14:9 is wide",
     {1400, 900},
     MediaId::DVD,
     TvStandard::Pal,
     Aspect::SixteenNine,
     720,
     576,
     630,
     576,
     "scale=630:576,setsar=64/45,pad=720:576:(ow-iw)/2:(oh-ih)/2:black"},
    {"3:2 is not",
     {720, 480},
     MediaId::DVD,
     TvStandard::Pal,
     Aspect::FourThree,
     720,
     576,
     720,
     512,
     "scale=720:512,setsar=16/15,pad=720:576:(ow-iw)/2:(oh-ih)/2:black"},
    {"NTSC 16:9",
     {1280, 720},
     MediaId::DVD,
     TvStandard::Ntsc,
     Aspect::SixteenNine,
     720,
     480,
     720,
     480,
     "scale=720:480,setsar=32/27,pad=720:480:(ow-iw)/2:(oh-ih)/2:black"},
    {"NTSC 2.39:1",
     {1920, 804},
     MediaId::cDVD,
     TvStandard::Ntsc,
     Aspect::SixteenNine,
     720,
     480,
     720,
     358,
     "scale=720:358,setsar=32/27,pad=720:480:(ow-iw)/2:(oh-ih)/2:black"},
    {"SVCD 4:3",
     {640, 480},
     MediaId::SVCD,
     TvStandard::Pal,
     Aspect::FourThree,
     480,
     576,
     480,
     576,
     "scale=480:576,setsar=8/5,pad=480:576:(ow-iw)/2:(oh-ih)/2:black"},
    {"SVCD 16:9 gets bars",
     {1920, 1080},
     MediaId::SVCD,
     TvStandard::Pal,
     Aspect::FourThree,
     480,
     576,
     480,
     432,
     "scale=480:432,setsar=8/5,pad=480:576:(ow-iw)/2:(oh-ih)/2:black"},
    {"SVCD NTSC 16:9",
     {1920, 1080},
     MediaId::SVCD,
     TvStandard::Ntsc,
     Aspect::FourThree,
     480,
     480,
     480,
     360,
     "scale=480:360,setsar=4/3,pad=480:480:(ow-iw)/2:(oh-ih)/2:black"},
};

// Without a name generator the runs are numbered by row from 0, so inserting a row renumbers those
// after it.
INSTANTIATE_TEST_SUITE_P(Sources, FrameForSource, ::testing::ValuesIn(kShapes));

// A zero on either side of the pixel aspect counts as 1:1; taken literally, it would give a shape
// of zero or a division by zero.
TEST(FrameForSource, UnknownPixelsAreSquareAndAnUnknownSizeFillsAFourByThreeFrame) {
    EXPECT_DOUBLE_EQ(DisplayAspect({1920, 1080, 0, 1}), 16.0 / 9);
    EXPECT_DOUBLE_EQ(DisplayAspect({1920, 1080, 1, 0}), 16.0 / 9);
    const FrameShape unknown = FrameFor({0, 0}, MediaId::DVD, TvStandard::Pal);
    EXPECT_EQ(unknown.aspect, Aspect::FourThree);
    EXPECT_FALSE(unknown.Letterboxed() || unknown.Pillarboxed());
    // A sliver is a picture of two lines, not of none.
    const FrameShape sliver = FrameFor({10000, 1}, MediaId::DVD, TvStandard::Pal);
    // By shape alone 10000:1 would get 1024 / 10000, about 0.1 of a line, which rounds to nothing.
    EXPECT_EQ(sliver.pictureHeight, 2);
    EXPECT_TRUE(sliver.Letterboxed());
}

TEST(FrameForSource, EncodeArgumentsCarryTheFilterAndTheFlag) {
    const FrameShape frame = FrameFor({1920, 804}, MediaId::DVD, TvStandard::Pal);
    // The filter is only compared with ShapeFilter's own result here; its text for this same
    // source is checked by the letterboxed row of the table.
    EXPECT_EQ(ShapeArguments(frame),
              (std::vector<std::string>{"-vf", ShapeFilter(frame), "-aspect", "16:9"}));
}

}  // namespace
}  // namespace handoff
