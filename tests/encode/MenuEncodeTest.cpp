// A navigable DVD made with the real tools from the hand-off's building blocks: titles of three
// shapes (one with two tagged audio tracks) encoded through the shape filter, a title menu whose
// names mean something to ffmpeg, a shell and XML, dvdauthor's description with title sets,
// chapters and navigation, and the image read back with lsdvd. The same titles without a menu
// show what the menu costs, against the model's figure.

#include <gtest/gtest.h>

#include "tests/encode/Programs.h"

#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "handoff/Chapters.h"
#include "handoff/DvdNavigation.h"
#include "handoff/Menu.h"
#include "handoff/Shape.h"

namespace handoff {
namespace {

using encodetest::Ran;
using encodetest::RunProgram;
namespace fs = std::filesystem;
using Arguments = std::vector<std::string>;
using std::chrono::milliseconds;

// Where the tools' output goes: a folder of the test's own, since tests run side by side.
fs::path &Logs() {
    static fs::path logs;
    return logs;
}

struct Source {
    int width, height;
    std::vector<std::string> languages;  // one tone a track
};

// A title of `seconds` from a test picture of the source's size, through the shape filter.
DvdTitle MakeTitle(const Source &source, int seconds, std::size_t index, const fs::path &dir,
                   TvStandard tv = TvStandard::Pal) {
    const bool ntsc = tv == TvStandard::Ntsc;
    const std::string length = std::to_string(seconds);
    const FrameShape frame = FrameFor({source.width, source.height}, calc::MediaId::DVD, tv);
    Arguments make{"ffmpeg",
                   "-nostdin",
                   "-v",
                   "error",
                   "-f",
                   "lavfi",
                   "-i",
                   "testsrc=size=" + std::to_string(source.width) + "x" +
                       std::to_string(source.height) + ":rate=" + (ntsc ? "30000/1001" : "25") +
                       ":duration=" + length};
    for (std::size_t track = 0; track < source.languages.size(); ++track) {
        make.insert(make.end(), {"-f", "lavfi", "-i",
                                 "sine=frequency=" + std::to_string(440 + 220 * track) +
                                     ":sample_rate=48000:duration=" + length});
    }
    for (std::size_t input = 0; input <= source.languages.size(); ++input) {
        make.insert(make.end(), {"-map", std::to_string(input)});
    }
    make.insert(make.end(), {"-target", ntsc ? "ntsc-dvd" : "pal-dvd"});
    for (const std::string &argument : ShapeArguments(frame)) {
        make.push_back(argument);
    }
    DvdTitle title;
    title.file = "title-" + std::to_string(index + 1) + ".mpg";
    make.push_back("file:" + title.file);
    const Ran made = RunProgram(make, dir, Logs());
    EXPECT_EQ(made.code, 0) << made.err;
    title.aspect = frame.aspect;
    for (const std::string &language : source.languages) {
        title.audio.push_back({"ac3", language});
    }
    title.chapters = ChapterStarts({milliseconds(seconds * 1000), {}, 0.05});
    return title;
}

// Runs the steps as the runner would: their files written, then their program, with its
// standard input and output from and to the files the step names.
void RunSteps(const std::vector<Step> &steps, const fs::path &dir) {
    for (const Step &step : steps) {
        for (const FileToWrite &file : step.writes) {
            std::ofstream(dir / file.name, std::ios::binary) << file.text;
        }
        testsupport::RunOptions options;
        options.dir = dir;
        if (!step.standardInput.empty()) {
            options.input = encodetest::ReadAll(dir / step.standardInput);
        }
        options.outputLimit = std::size_t{512} << 20;
        const testsupport::Ran ran = testsupport::RunProgram(step.arguments, options);
        ASSERT_TRUE(ran.exited && ran.code == 0) << step.Key() << ": " << ran.err;
        if (!step.standardOutput.empty()) {
            std::ofstream(dir / step.standardOutput, std::ios::binary) << ran.out;
        }
        for (const std::string &output : step.outputs) {
            EXPECT_TRUE(fs::exists(dir / output)) << output;
        }
    }
}

std::int64_t VideoTsBytes(const fs::path &dvd) {
    std::int64_t bytes = 0;
    for (const auto &entry : fs::directory_iterator(dvd / "VIDEO_TS")) {
        bytes += static_cast<std::int64_t>(entry.file_size());
    }
    return bytes;
}

struct Authored {
    std::int64_t videoTsBytes = 0;
    std::int64_t menuFileBytes = 0;  // VIDEO_TS.VOB
    std::string lsdvd;
};

// The disc authored with or without its menu, its image made and read back.
Authored Author(DvdDisc disc, const std::vector<std::string> &names, bool menu,
                const fs::path &dir) {
    disc.dest = menu ? "dvd-menu" : "dvd-plain";
    disc.menu.reset();
    disc.menuFiles.clear();
    if (menu) {
        disc.menu = LayOutMenu(names, disc.tv);
        RunSteps(MenuSteps(*disc.menu, 1, "."), dir);
        for (std::size_t page = 0; page < disc.menu->pages.size(); ++page) {
            disc.menuFiles.push_back(MenuPageFile(".", page));
        }
    }
    std::ofstream(dir / (disc.dest + ".xml")) << DvdNavigationXml(disc);
    const Ran authored =
        RunProgram({"dvdauthor", "-x", disc.dest + ".xml"}, dir, Logs(),
                   {{"VIDEO_FORMAT", disc.tv == TvStandard::Ntsc ? "NTSC" : "PAL"}});
    EXPECT_EQ(authored.code, 0) << authored.err;
    EXPECT_EQ(authored.err.find("ERR:"), std::string::npos) << authored.err;
    const Ran image = RunProgram({"genisoimage", "-quiet", "-dvd-video", "-V", "MENU_TEST", "-o",
                                  disc.dest + ".iso", disc.dest},
                                 dir, Logs());
    EXPECT_EQ(image.code, 0) << image.err;
    Authored made;
    made.videoTsBytes = VideoTsBytes(dir / disc.dest);
    const fs::path menuVob = dir / disc.dest / "VIDEO_TS" / "VIDEO_TS.VOB";
    made.menuFileBytes =
        fs::exists(menuVob) ? static_cast<std::int64_t>(fs::file_size(menuVob)) : 0;
    made.lsdvd = RunProgram({"lsdvd", "-x", disc.dest + ".iso"}, dir, Logs()).out;
    return made;
}

// lsdvd's lines of each title, by title.
std::vector<std::string> TitleBlocks(const std::string &lsdvd) {
    std::vector<std::string> blocks;
    std::istringstream lines(lsdvd);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Title: ", 0) == 0) {
            blocks.emplace_back();
        }
        if (!blocks.empty()) {
            blocks.back() += line + "\n";
        }
    }
    return blocks;
}

bool Has(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

class MenuDisc : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        dir = fs::path(DISCPLAN_ENCODE_WORK) / ("menu-" + name);
        Logs() = fs::path(DISCPLAN_ENCODE_WORK) / ("menu-" + name + "-logs");
        for (const fs::path &folder : {dir, Logs()}) {
            fs::remove_all(folder);
            fs::create_directories(folder);
        }
    }
    fs::path dir;
};

// Three titles of different shapes, one menu page: what a player finds on the disc.
TEST_F(MenuDisc, ThreeShapesWithLanguagesChaptersAndAMenu) {
    const std::vector<Source> sources{
        {1920, 1080, {"en", "de"}}, {640, 480, {"fr"}}, {1920, 804, {"en", "de"}}};
    DvdDisc disc;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        disc.titles.push_back(MakeTitle(sources[i], 8, i, dir));
    }
    ASSERT_FALSE(HasFailure());
    // What a name means to drawtext, a shell, XML or a terminal stays text.
    const std::vector<std::string> names{"%{pts} & <b>\"one\"</b>", "Zwei\n$(touch pwned)",
                                         "\u05e9\u05dc\u05d5\u05dd 'three'"};
    const Authored plain = Author(disc, names, false, dir);
    const Authored menu = Author(disc, names, true, dir);
    EXPECT_FALSE(fs::exists(dir / "pwned"));

    for (const Authored *made : {&plain, &menu}) {
        const std::vector<std::string> titles = TitleBlocks(made->lsdvd);
        ASSERT_EQ(titles.size(), 3u) << made->lsdvd;
        // Titles 1 and 3 of the set share the wide title set, so the 4:3 one is the third.
        EXPECT_TRUE(Has(titles[0], "Chapters: 03")) << titles[0];
        EXPECT_TRUE(Has(titles[0], "VTS: 01, TTN: 01"));
        EXPECT_TRUE(Has(titles[1], "VTS: 01, TTN: 02"));
        EXPECT_TRUE(Has(titles[2], "VTS: 02, TTN: 01"));
        for (const std::string *wide : {&titles[0], &titles[1]}) {
            EXPECT_TRUE(Has(*wide, "Aspect ratio: 16/9")) << *wide;
            EXPECT_TRUE(Has(*wide, "DF: Letterbox")) << *wide;
            EXPECT_TRUE(Has(*wide, "Audio: 1, Language: en")) << *wide;
            EXPECT_TRUE(Has(*wide, "Audio: 2, Language: de")) << *wide;
        }
        EXPECT_TRUE(Has(titles[2], "Aspect ratio: 4/3")) << titles[2];
        EXPECT_TRUE(Has(titles[2], "Audio: 1, Language: fr")) << titles[2];
        EXPECT_FALSE(Has(titles[2], "Audio: 2,")) << titles[2];
    }
    EXPECT_GT(menu.menuFileBytes, 0);
    EXPECT_EQ(plain.menuFileBytes, 0);

    // The 2.39:1 source kept its shape: bars above and below, the picture 428 lines high.
    const Ran crop =
        RunProgram({"ffmpeg", "-nostdin", "-i", "file:title-3.mpg", "-vf",
                    "cropdetect=limit=24:round=2", "-frames:v", "20", "-f", "null", "-"},
                   dir, Logs());
    EXPECT_TRUE(Has(crop.err, "crop=720:428:0:74")) << crop.err;

    const std::int64_t cost = menu.videoTsBytes - plain.videoTsBytes;
    std::cout << "menu of 1 page: VIDEO_TS " << menu.videoTsBytes << " bytes with, "
              << plain.videoTsBytes << " without: " << cost << "; VIDEO_TS.VOB "
              << menu.menuFileBytes << "; model " << MenuBytes(1) << "\n";
    EXPECT_GE(MenuBytes(1), cost);
    EXPECT_LE(MenuBytes(1), cost + 192 * 1024) << "the model wastes room";
}

// Nine NTSC titles of long names in wide letters make two pages, the first as dense as a page
// gets: the cost of a page more, against the model.
TEST_F(MenuDisc, TwoPagesCostWhatTheModelSays) {
    DvdDisc disc;
    disc.tv = TvStandard::Ntsc;
    std::vector<std::string> names;
    const DvdTitle title = MakeTitle({720, 480, {"en"}}, 1, 0, dir, disc.tv);
    ASSERT_FALSE(HasFailure());
    for (std::size_t i = 0; i < kTitlesPerPage + 1; ++i) {
        disc.titles.push_back(title);
        std::string name;
        for (int letter = 0; letter < 300; ++letter) {
            name += "\u0416";  // a wide letter, as dense a page as names make
        }
        names.push_back(name);
    }
    const Authored plain = Author(disc, names, false, dir);
    const Authored menu = Author(disc, names, true, dir);
    ASSERT_EQ(TitleBlocks(menu.lsdvd).size(), kTitlesPerPage + 1) << menu.lsdvd;
    const std::int64_t cost = menu.videoTsBytes - plain.videoTsBytes;
    std::cout << "menu of 2 pages: VIDEO_TS " << menu.videoTsBytes << " bytes with, "
              << plain.videoTsBytes << " without: " << cost << "; VIDEO_TS.VOB "
              << menu.menuFileBytes << "; model " << MenuBytes(2) << "\n";
    EXPECT_GE(MenuBytes(2), cost);
    EXPECT_LE(MenuBytes(2), cost + 2 * 192 * 1024) << "the model wastes room";
}

// A full disc: 99 titles, 13 pages of menu; dvdauthor takes its navigation as it is, and the
// pages cost what the model says.
TEST_F(MenuDisc, NinetyNineTitles) {
    DvdDisc disc;
    std::vector<std::string> names;
    const DvdTitle title = MakeTitle({720, 576, {"en"}}, 1, 0, dir);
    ASSERT_FALSE(HasFailure());
    for (std::size_t i = 0; i < kMaxDiscTitles; ++i) {
        disc.titles.push_back(title);
        names.push_back("Episode " + std::to_string(i + 1));
    }
    const Authored plain = Author(disc, names, false, dir);
    const Authored menu = Author(disc, names, true, dir);
    EXPECT_EQ(TitleBlocks(plain.lsdvd).size(), kMaxDiscTitles);
    EXPECT_EQ(TitleBlocks(menu.lsdvd).size(), kMaxDiscTitles);
    const std::size_t pages = (kMaxDiscTitles + kTitlesPerPage - 1) / kTitlesPerPage;
    const std::int64_t cost = menu.videoTsBytes - plain.videoTsBytes;
    std::cout << "menu of " << pages << " pages: VIDEO_TS " << menu.videoTsBytes << " bytes with, "
              << plain.videoTsBytes << " without: " << cost << "; model " << MenuBytes(pages)
              << "\n";
    EXPECT_GE(MenuBytes(pages), cost);
}

}  // namespace
}  // namespace handoff
