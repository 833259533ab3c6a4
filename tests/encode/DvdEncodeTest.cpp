// Made DVD images read back as players read them: discs authored here with ffmpeg, spumux,
// dvdauthor and genisoimage (a still menu with "Play all" and a button per title, titles of two
// shapes in two title sets, chapters, tagged audio; a disc without a menu whose titles run on
// into each other; a disc whose commands never end), then played with the viewer, listed with
// lsdvd and read with disc::ReadDvd, which must all agree.

#include <gtest/gtest.h>

#include "disc/Dvd.h"
#include "tests/encode/DvdViewer.h"
#include "tests/encode/Programs.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

using encodetest::Arguments;
using encodetest::DvdViewer;
using encodetest::Landing;
using encodetest::Ran;
using encodetest::RunProgram;
namespace fs = std::filesystem;

const fs::path kWork = fs::path(DISCPLAN_ENCODE_WORK) / "dvd";

void Write(const fs::path &path, const std::string &text) {
    std::ofstream(path) << text;
}

void Run(const Arguments &arguments) {
    const Ran ran = RunProgram(arguments, kWork, kWork);
    ASSERT_EQ(ran.code, 0) << arguments[0] << ": " << ran.err << ran.out;
}

// A few seconds of test picture as a PAL DVD's MPEG-2 with AC-3 tracks in these languages. A
// picture of `height` lines shows black bars above and below it.
void MakeTitle(const std::string &name, int seconds, const std::string &aspect,
               const std::vector<std::string> &languages, int height = 576) {
    const std::string length = std::to_string(seconds);
    Arguments command = {
        "ffmpeg",
        "-nostdin",
        "-v",
        "error",
        "-y",
        "-f",
        "lavfi",
        "-i",
        "testsrc=size=720x" + std::to_string(height) + ":rate=25:duration=" + length};
    for (std::size_t i = 0; i < languages.size(); ++i) {
        const std::string tone = std::to_string(440 + 110 * i);
        command.insert(command.end(),
                       {"-f", "lavfi", "-i", "sine=frequency=" + tone + ":duration=" + length});
    }
    command.insert(command.end(), {"-map", "0:v"});
    for (std::size_t i = 0; i < languages.size(); ++i) {
        const std::string stream = std::to_string(i);
        command.insert(command.end(), {"-map", std::to_string(i + 1) + ":a",
                                       "-metadata:s:a:" + stream, "language=" + languages[i]});
    }
    command.insert(command.end(), {"-vf", "pad=720:576:0:(576-ih)/2", "-target", "pal-dvd",
                                   "-aspect", aspect, name});
    Run(command);
}

// The same title with a subtitle (a white bar) from half a second to two seconds, muxed in as
// subpicture stream 0.
void AddSubtitle(const std::string &title, const std::string &out) {
    Run({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
         "color=c=black@0.0:size=720x576,format=rgba,drawbox=x=200:y=480:w=320:h=40:color=white:"
         "t=fill",
         "-frames:v", "1", "subtitle.png"});
    Write(kWork / "subtitle.xml",
          "<subpictures format=\"PAL\"><stream><spu start=\"00:00:00.50\" end=\"00:00:02.00\" "
          "image=\"subtitle.png\"/></stream></subpictures>\n");
    Run({"sh", "-c", "spumux -P -s 0 subtitle.xml < " + title + " > " + out});
}

// A still menu `name`.mpg: a plain picture with `buttons` boxes one under the other, their
// highlight laid over it by spumux, each button reaching its neighbours with the arrows.
void MakeMenu(const std::string &name, int buttons) {
    std::string boxes = "color=c=black@0.0:size=720x576,format=rgba";
    std::string spu =
        "<subpictures format=\"PAL\"><stream><spu start=\"00:00:00.00\" "
        "force=\"yes\" highlight=\"" +
        name + ".png\" select=\"" + name + ".png\">\n";
    for (int i = 0; i < buttons; ++i) {
        const int top = 100 + 60 * i;
        boxes += ",drawbox=x=100:y=" + std::to_string(top) + ":w=200:h=40:color=red:t=4";
        spu += "<button name=\"b" + std::to_string(i + 1) + "\" x0=\"100\" y0=\"" +
               std::to_string(top) + "\" x1=\"300\" y1=\"" + std::to_string(top + 40) + "\"" +
               (i > 0 ? " up=\"b" + std::to_string(i) + "\"" : "") +
               (i + 1 < buttons ? " down=\"b" + std::to_string(i + 2) + "\"" : "") + "/>\n";
    }
    Write(kWork / (name + ".xml"), spu + "</spu></stream></subpictures>\n");
    Run({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", boxes, "-frames:v", "1",
         name + ".png"});
    if (!fs::exists(kWork / "menu-background.mpg")) {
        Run({"ffmpeg",
             "-nostdin",
             "-v",
             "error",
             "-y",
             "-f",
             "lavfi",
             "-i",
             "color=c=navy:size=720x576:rate=25:duration=1",
             "-f",
             "lavfi",
             "-i",
             "anullsrc=r=48000:cl=stereo",
             "-t",
             "1",
             "-target",
             "pal-dvd",
             "-aspect",
             "4:3",
             "menu-background.mpg"});
    }
    Run({"sh", "-c", "spumux -P " + name + ".xml < menu-background.mpg > " + name + ".mpg"});
}

// The titles' sets: the wide title alone, the two 4:3 ones together. `post` gives each title's
// commands at its end.
std::string TitleSets(const std::vector<std::string> &post) {
    return "<titleset><titles>\n"
           "<video format=\"pal\" aspect=\"16:9\" widescreen=\"nopanscan\"/>\n"
           "<audio lang=\"en\"/><audio lang=\"de\"/>\n"
           "<subpicture lang=\"de\" content=\"forced\"><stream mode=\"widescreen\" id=\"0\"/>"
           "<stream mode=\"letterbox\" id=\"0\"/></subpicture>\n"
           "<pgc><vob file=\"wide-subtitled.mpg\" chapters=\"0,0:02\"/><post>" +
           post[0] +
           "</post></pgc>\n"
           "</titles></titleset>\n"
           "<titleset><titles>\n"
           "<video format=\"pal\" aspect=\"4:3\"/>\n<audio lang=\"en\"/>\n"
           "<pgc><vob file=\"standard.mpg\" chapters=\"0,0:01,0:02\"/><post>" +
           post[1] +
           "</post></pgc>\n"
           "<pgc><vob file=\"bars.mpg\"/><post>" +
           post[2] +
           "</post></pgc>\n"
           "</titles></titleset>\n";
}

// The menu's navigation. g1 is 1 while "Play all" runs, g2 the title it plays next; every
// title ends in the menu, whose commands send "Play all" on to its next title or, after the
// last, leave the menu showing.
const std::string kMenuDisc =
    "<dvdauthor jumppad=\"0\"><vmgm><menus>\n"
    "<video format=\"pal\" aspect=\"4:3\"/>\n"
    "<pgc entry=\"title\">\n"
    "<pre>if (g1 eq 1) { if (g2 eq 2) jump title 2; if (g2 eq 3) jump title 3; g1 = 0; }</pre>\n"
    "<vob file=\"menu.mpg\" pause=\"inf\"/>\n"
    "<button name=\"b1\">g1 = 1; g2 = 1; jump title 1;</button>\n"
    "<button name=\"b2\">g1 = 0; jump title 1;</button>\n"
    "<button name=\"b3\">g1 = 0; jump title 2;</button>\n"
    "<button name=\"b4\">g1 = 0; jump title 3;</button>\n"
    "</pgc></menus></vmgm>\n" +
    TitleSets(
        {"g2 = 2; call vmgm menu 1;", "g2 = 3; call vmgm menu 1;", "g2 = 4; call vmgm menu 1;"}) +
    "</dvdauthor>\n";

// Without a menu: first play starts title 1, and a menu without picture or buttons sends each
// title's end on to the next, and the last one's to the end of the disc.
const std::string kNoMenuDisc =
    "<dvdauthor jumppad=\"0\"><vmgm>\n"
    "<fpc>g2 = 1; jump title 1;</fpc>\n"
    "<menus><video format=\"pal\"/><pgc entry=\"title\">\n"
    "<pre>if (g2 eq 2) jump title 2; if (g2 eq 3) jump title 3; exit;</pre>\n"
    "</pgc></menus></vmgm>\n" +
    TitleSets(
        {"g2 = 2; call vmgm menu 1;", "g2 = 3; call vmgm menu 1;", "g2 = 4; call vmgm menu 1;"}) +
    "</dvdauthor>\n";

// A title that starts itself again for ever.
const std::string kLoopDisc =
    "<dvdauthor jumppad=\"0\"><vmgm><menus><video format=\"pal\"/></menus></vmgm>\n"
    "<titleset><titles><video format=\"pal\" aspect=\"4:3\"/>\n"
    "<pgc><vob file=\"standard.mpg\"/><post>jump title 1;</post></pgc>\n"
    "</titles></titleset></dvdauthor>\n";

// A menu of two pages: the first with a button per title and "Next", the second with
// "Previous" alone; each title ends on the first page.
const std::string kPagesDisc =
    "<dvdauthor jumppad=\"0\"><vmgm><menus>\n"
    "<video format=\"pal\" aspect=\"4:3\"/>\n"
    "<pgc entry=\"title\"><vob file=\"menu.mpg\" pause=\"inf\"/>\n"
    "<button name=\"b1\">jump title 1;</button>\n"
    "<button name=\"b2\">jump title 2;</button>\n"
    "<button name=\"b3\">jump title 3;</button>\n"
    "<button name=\"b4\">jump menu 2;</button>\n"
    "</pgc>\n"
    "<pgc><vob file=\"page-2.mpg\" pause=\"inf\"/>\n"
    "<button name=\"b1\">jump menu 1;</button>\n"
    "<button name=\"b2\">jump menu 1;</button>\n"
    "</pgc></menus></vmgm>\n" +
    TitleSets({"call vmgm menu 1;", "call vmgm menu 1;", "call vmgm menu 1;"}) + "</dvdauthor>\n";

void Author(const std::string &name, const std::string &xml) {
    Write(kWork / (name + ".xml"), xml);
    fs::remove_all(kWork / name);
    Run({"dvdauthor", "-o", name, "-x", name + ".xml"});
    Run({"genisoimage", "-quiet", "-dvd-video", "-V", name, "-o", name + ".iso", name});
}

class DvdReadBack : public ::testing::Test {
  protected:
    // ctest runs each test in a process of its own, several at once: the first authors the
    // discs under a lock and leaves a mark of the test program that made them, which the others
    // (and later runs of the same build) reuse.
    static void SetUpTestSuite() {
        fs::create_directories(kWork);
        const int lock = ::open((kWork / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(lock, 0);
        ASSERT_EQ(::flock(lock, LOCK_EX), 0);
        const fs::path mark = kWork / ".made-by";
        if (encodetest::ReadAll(mark) != Maker()) {
            fs::remove(mark);
            AuthorAll();
            if (!HasFatalFailure()) {
                Write(mark, Maker());
            }
        }
        ::close(lock);
    }
    // This build of the test program: its size and time.
    static std::string Maker() {
        const fs::path self = fs::read_symlink("/proc/self/exe");
        return std::to_string(fs::file_size(self)) + " " +
               std::to_string(fs::last_write_time(self).time_since_epoch().count());
    }
    static void AuthorAll() {
        MakeTitle("wide.mpg", 4, "16:9", {"eng", "ger"});
        MakeTitle("standard.mpg", 3, "4:3", {"eng"});
        MakeTitle("bars.mpg", 3, "4:3", {"eng"}, 432);
        AddSubtitle("wide.mpg", "wide-subtitled.mpg");
        MakeMenu("menu", 4);
        MakeMenu("page-2", 2);
        Author("menu", kMenuDisc);
        Author("nomenu", kNoMenuDisc);
        Author("loop", kLoopDisc);
        Author("pages", kPagesDisc);
    }
    static std::string Image(const std::string &name) { return (kWork / (name + ".iso")).string(); }
};

TEST_F(DvdReadBack, PlayAllEntersEveryTitleInOrderThenTheMenu) {
    DvdViewer viewer(Image("menu"));
    const auto start = viewer.FirstPlay();
    ASSERT_EQ(start.landing, Landing::Menu);
    EXPECT_TRUE(start.titles.empty());
    EXPECT_EQ(viewer.Buttons(), 4);
    EXPECT_EQ(viewer.Highlighted(), 1);
    const auto all = viewer.Activate(1);
    EXPECT_EQ(all.titles, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(all.landing, Landing::Menu);
    // Back in the menu, "Play all" starts again from the first title.
    EXPECT_EQ(viewer.Activate(1).titles, (std::vector<int>{1, 2, 3}));
}

TEST_F(DvdReadBack, EachTitleButtonPlaysItsTitleAloneThenTheMenu) {
    for (int title = 1; title <= 3; ++title) {
        SCOPED_TRACE(title);
        DvdViewer viewer(Image("menu"));
        ASSERT_EQ(viewer.FirstPlay().landing, Landing::Menu);
        const auto played = viewer.Activate(title + 1);
        EXPECT_EQ(played.titles, std::vector<int>{title});
        EXPECT_EQ(played.landing, Landing::Menu);
    }
    // After a single title, "Play all" still plays all: the title's end did not leave it set.
    DvdViewer viewer(Image("menu"));
    viewer.FirstPlay();
    viewer.Activate(3);
    EXPECT_EQ(viewer.Activate(1).titles, (std::vector<int>{1, 2, 3}));
}

TEST_F(DvdReadBack, ArrowsMoveTheHighlightAndStopAtTheEnds) {
    DvdViewer viewer(Image("menu"));
    ASSERT_EQ(viewer.FirstPlay().landing, Landing::Menu);
    viewer.Up();
    EXPECT_EQ(viewer.Highlighted(), 1);
    viewer.Down();
    viewer.Down();
    EXPECT_EQ(viewer.Highlighted(), 3);
    viewer.Down();
    viewer.Down();
    EXPECT_EQ(viewer.Highlighted(), 4);
    viewer.Left();
    viewer.Right();
    EXPECT_EQ(viewer.Highlighted(), 4);
    viewer.Up();
    EXPECT_EQ(viewer.Highlighted(), 3);
}

// Each title starts with its set's first track, whose language the player shows. libdvdnav keeps
// the player's preferred language (SPRM 16) without switching streams by it: the choice is the
// disc's commands' or the player's own, so the preference leaves the active track alone here.
TEST_F(DvdReadBack, EachTitleStartsWithItsFirstTrackAndItsLanguage) {
    for (const char *preferred : {"", "de"}) {
        SCOPED_TRACE(preferred);
        DvdViewer viewer(Image("menu"));
        if (*preferred != 0) {
            viewer.PreferAudio(preferred);
            viewer.PreferSubtitles(preferred);
        }
        viewer.FirstPlay();
        const auto played = viewer.Activate(1);
        EXPECT_EQ(played.audio, (std::vector<std::string>{"en", "en", "en"}));
        EXPECT_EQ(played.spu, (std::vector<std::string>{"", "", ""}));
    }
}

TEST_F(DvdReadBack, WithoutAMenuTheTitlesRunOnThenThePlayerStops) {
    DvdViewer viewer(Image("nomenu"));
    const auto played = viewer.FirstPlay();
    EXPECT_EQ(played.titles, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(played.landing, Landing::Stop);
    EXPECT_FALSE(viewer.InMenu());
}

TEST_F(DvdReadBack, ReaderSaysWhatThePlayerShows) {
    // Nothing of the libraries' reaches standard output, where a program's JSON goes.
    testing::internal::CaptureStdout();
    const disc::DvdInfo menu = disc::ReadDvd(Image("menu"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(menu.startsInMenu);
    EXPECT_EQ(menu.firstMenuButtons, 4);
    EXPECT_EQ(menu.menuPages, std::vector<int>{4});
    EXPECT_EQ(menu.firstButtonPlays, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(menu.ending, disc::Ending::Menu);
    EXPECT_TRUE(disc::HasPlayAll(menu));
    EXPECT_EQ(disc::Summary(menu).English(),
              "menu.iso: menu with Play all and 3 titles; 3 titles, 6 chapters; audio en, de; "
              "subtitles de (forced)");

    const disc::DvdInfo none = disc::ReadDvd(Image("nomenu"));
    EXPECT_FALSE(none.startsInMenu);
    EXPECT_TRUE(none.menuPages.empty());
    EXPECT_EQ(none.firstButtonPlays, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(none.ending, disc::Ending::Stop);
    EXPECT_FALSE(disc::HasPlayAll(none));
    EXPECT_EQ(disc::Summary(none).English(),
              "nomenu.iso: no menu, the titles play one after another; 3 titles, 6 chapters; "
              "audio en, de; subtitles de (forced)");
}

TEST_F(DvdReadBack, ReaderGivesTitlesAndTitleSetsAsAuthored) {
    const disc::DvdInfo info = disc::ReadDvd(Image("menu"));
    struct Expected {
        int titleSet;
        int chapters;
        long long milliseconds;
    };
    const std::vector<Expected> expected = {{1, 2, 4000}, {2, 3, 3000}, {2, 1, 3000}};
    ASSERT_EQ(info.titles.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(info.titles[i].number, static_cast<int>(i + 1));
        EXPECT_EQ(info.titles[i].titleSet, expected[i].titleSet);
        EXPECT_EQ(info.titles[i].chapters, expected[i].chapters);
        EXPECT_NEAR(static_cast<double>(info.titles[i].length.count()),
                    static_cast<double>(expected[i].milliseconds), 80.0);
    }
    ASSERT_EQ(info.titleSets.size(), 2u);
    const disc::TitleSet &wide = info.titleSets[0];
    EXPECT_EQ(wide.shape, disc::Shape::Wide);
    EXPECT_TRUE(wide.letterbox);
    EXPECT_FALSE(wide.panScan);
    ASSERT_EQ(wide.audio.size(), 2u);
    EXPECT_EQ(wide.audio[0].language, "en");
    EXPECT_EQ(wide.audio[1].language, "de");
    EXPECT_EQ(wide.audio[1].codec, "ac3");
    const disc::TitleSet &standard = info.titleSets[1];
    EXPECT_EQ(standard.shape, disc::Shape::Standard);
    EXPECT_FALSE(standard.letterbox);
    EXPECT_FALSE(standard.panScan);
    ASSERT_EQ(standard.audio.size(), 1u);
    EXPECT_EQ(standard.audio[0].language, "en");
    ASSERT_EQ(wide.subpictures.size(), 1u);
    EXPECT_EQ(wide.subpictures[0].language, "de");
    EXPECT_TRUE(wide.subpictures[0].forced);
    EXPECT_TRUE(standard.subpictures.empty());
}

TEST_F(DvdReadBack, MenuPagesTurnWithTheirButtons) {
    DvdViewer viewer(Image("pages"));
    ASSERT_EQ(viewer.FirstPlay().landing, Landing::Menu);
    EXPECT_EQ(viewer.Buttons(), 4);
    const auto next = viewer.Activate(4);
    EXPECT_EQ(next.landing, Landing::Menu);
    EXPECT_TRUE(next.titles.empty());
    EXPECT_EQ(viewer.Buttons(), 2);
    viewer.Activate(1);
    EXPECT_EQ(viewer.Buttons(), 4);
    EXPECT_EQ(viewer.Activate(3).titles, std::vector<int>{3});

    // The first button plays one title, so it is no "Play all".
    const disc::DvdInfo info = disc::ReadDvd(Image("pages"));
    EXPECT_EQ(info.menuPages, (std::vector<int>{4, 2}));
    EXPECT_EQ(info.firstMenuButtons, 4);
    EXPECT_EQ(info.firstButtonPlays, std::vector<int>{1});
    EXPECT_FALSE(disc::HasPlayAll(info));
    EXPECT_EQ(disc::Summary(info).English(),
              "pages.iso: menu with 4 buttons; 3 titles, 6 chapters; audio en, de; subtitles de "
              "(forced)");
}

// lsdvd, which reads the same tables with its own code, lists the same disc.
TEST_F(DvdReadBack, LsdvdAgrees) {
    const Ran listed = RunProgram({"lsdvd", "-x", Image("menu")}, kWork, kWork);
    ASSERT_EQ(listed.code, 0) << listed.err;
    const std::string &out = listed.out;
    for (const char *line :
         {"Title: 01, Length: 00:00:04.000 Chapters: 02",
          "Title: 02, Length: 00:00:03.000 Chapters: 03",
          "Title: 03, Length: 00:00:03.000 Chapters: 01",
          "Aspect ratio: 16/9, Width: 720, Height: 576, DF: Letterbox", "Audio: 2, Language: de - ",
          "Subtitle: 01, Language: de - Deutsch, Content: Forced", "VTS: 02, TTN: 02"}) {
        EXPECT_NE(out.find(line), std::string::npos) << line << " not in\n" << out;
    }
}

// A title's picture as the player reads it keeps its bars: cropdetect finds the picture where it
// was put, and none on the full-frame title.
TEST_F(DvdReadBack, PulledTitleKeepsItsPicture) {
    struct Case {
        int title;
        const char *crop;
    };
    for (const Case c : {Case{1, "crop=720:576:0:0"}, Case{3, "crop=720:432:0:72"}}) {
        SCOPED_TRACE(c.title);
        const std::string out = "title-" + std::to_string(c.title) + ".mpg";
        EXPECT_GT(encodetest::PullTitle(Image("menu"), c.title, (kWork / out).string()), 0);
        const Ran detected = RunProgram({"ffmpeg", "-nostdin", "-i", out, "-vf",
                                         "cropdetect=limit=24:round=2:reset=0", "-f", "null", "-"},
                                        kWork, kWork);
        ASSERT_EQ(detected.code, 0) << detected.err;
        const std::size_t last = detected.err.rfind("crop=");
        ASSERT_NE(last, std::string::npos) << detected.err;
        EXPECT_EQ(detected.err.substr(last, std::string(c.crop).size()), c.crop);
    }
}

// A disc whose commands never end is cut off by the bound on reading, in the viewer and in the
// reader, rather than hanging either.
TEST_F(DvdReadBack, ADiscThatLoopsForEverIsCutOff) {
    DvdViewer viewer(Image("loop"));
    EXPECT_EQ(viewer.FirstPlay(5'000).landing, Landing::Bound);
    const disc::DvdInfo info = disc::ReadDvd(Image("loop"));
    EXPECT_EQ(info.ending, disc::Ending::Unfinished);
    EXPECT_FALSE(disc::HasPlayAll(info));
    EXPECT_EQ(disc::Summary(info).English(),
              "loop.iso: no menu; 1 title, 1 chapter; audio unknown");
}

// A damaged image is a sentence that names it.
TEST_F(DvdReadBack, ACutImageIsASentence) {
    const fs::path cut = kWork / "cut.iso";
    fs::copy_file(Image("menu"), cut, fs::copy_options::overwrite_existing);
    fs::resize_file(cut, 40 * 2048);
    try {
        disc::ReadDvd(cut.string());
        FAIL() << "a cut image was read";
    } catch (const disc::DvdError &error) {
        EXPECT_NE(error.Sentence().English().find("cut.iso"), std::string::npos)
            << error.Sentence().English();
    }
}

}  // namespace
