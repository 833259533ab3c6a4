// The one line of what a player shows, on discs described by hand: when the first button counts
// as "Play all", when a disc without a menu counts as playing its titles one after another, and
// the languages of the audio.

#include <gtest/gtest.h>

#include "disc/Dvd.h"

#include <string>
#include <vector>

namespace {

using disc::DvdInfo;
using disc::Ending;

// Three titles of 3, 2 and 4 chapters in two title sets, English and German in the first,
// English in the second.
DvdInfo ThreeTitles() {
    DvdInfo info;
    info.name = "disc-1.iso";
    info.titles = {{1, 1, 3, {}}, {2, 2, 2, {}}, {3, 2, 4, {}}};
    info.titleSets.resize(2);
    info.titleSets[0].audio = {{"en", "ac3", 2}, {"de", "ac3", 2}};
    info.titleSets[1].audio = {{"en", "ac3", 2}};
    return info;
}

DvdInfo Menu(int buttons, std::vector<int> plays, Ending ending) {
    DvdInfo info = ThreeTitles();
    info.startsInMenu = true;
    info.firstMenuButtons = buttons;
    info.menuPages = {buttons};
    info.firstButtonPlays = std::move(plays);
    info.ending = ending;
    return info;
}

DvdInfo NoMenu(std::vector<int> plays, Ending ending) {
    DvdInfo info = ThreeTitles();
    info.firstButtonPlays = std::move(plays);
    info.ending = ending;
    return info;
}

struct Case {
    const char *what;
    DvdInfo info;
    bool playAll;
    const char *summary;
};

TEST(DvdSummary, SaysWhatThePlayerShows) {
    const std::string counts = "3 titles, 9 chapters; audio en, de";
    const std::vector<Case> cases = {
        {"play all", Menu(4, {1, 2, 3}, Ending::Menu), true, "menu with Play all and 3 titles"},
        {"first button plays one title", Menu(4, {1}, Ending::Menu), false, "menu with 4 buttons"},
        {"play all out of order", Menu(4, {1, 3, 2}, Ending::Menu), false, "menu with 4 buttons"},
        {"play all that stops", Menu(4, {1, 2, 3}, Ending::Stop), false, "menu with 4 buttons"},
        {"play all that never ends", Menu(4, {1, 2, 3}, Ending::Unfinished), false,
         "menu with 4 buttons"},
        {"one button", Menu(1, {}, Ending::Menu), false, "menu with 1 button"},
        {"chained", NoMenu({1, 2, 3}, Ending::Stop), false,
         "no menu, the titles play one after another"},
        {"stops after the first", NoMenu({1}, Ending::Stop), false, "no menu"},
        {"a title twice", NoMenu({1, 2, 2}, Ending::Stop), false, "no menu"},
        {"chained backwards", NoMenu({3, 2, 1}, Ending::Stop), false, "no menu"},
        {"never stops", NoMenu({1, 2, 3}, Ending::Unfinished), false, "no menu"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(disc::HasPlayAll(c.info), c.playAll);
        EXPECT_EQ(disc::Summary(c.info).English(),
                  std::string("disc-1.iso: ") + c.summary + "; " + counts);
    }
}

TEST(DvdSummary, CountsAndLanguages) {
    DvdInfo one = NoMenu({1}, Ending::Stop);
    one.titles.resize(1);
    one.titles[0].chapters = 1;
    one.titleSets.resize(1);
    one.titleSets[0].audio = {{"", "ac3", 2}, {"fr", "mpeg", 2}, {"", "lpcm", 2}};
    EXPECT_EQ(disc::Summary(one).English(),
              "disc-1.iso: no menu, the titles play one after another; 1 title, 1 chapter; "
              "audio unknown, fr");

    // Subtitles, when there are any: each language once, forced streams marked.
    one.titleSets.push_back(one.titleSets[0]);
    one.titleSets[0].subpictures = {{"en", false}, {"de", true}, {"", false}};
    one.titleSets[1].subpictures = {{"en", false}, {"de", false}};
    EXPECT_EQ(disc::Summary(one).English(),
              "disc-1.iso: no menu, the titles play one after another; 1 title, 1 chapter; "
              "audio unknown, fr; subtitles en, de (forced), unknown, de");
    one.titleSets.resize(1);
    one.titleSets[0].subpictures.clear();

    one.titleSets[0].audio.clear();
    EXPECT_EQ(disc::Summary(one).English(),
              "disc-1.iso: no menu, the titles play one after another; 1 title, 1 chapter; "
              "no audio");

    // A name is shown as it stands, never read as a pattern.
    one.name = "%1 50% $(x).iso";
    EXPECT_EQ(disc::Summary(one).English().rfind("%1 50% $(x).iso: no menu", 0), 0u);
}

TEST(DvdSummary, AnEmptyDiscIsNoPlayAll) {
    DvdInfo empty;
    empty.name = "empty.iso";
    empty.startsInMenu = true;
    empty.firstMenuButtons = 1;
    empty.ending = Ending::Menu;
    EXPECT_FALSE(disc::HasPlayAll(empty));
    EXPECT_EQ(disc::Summary(empty).English(),
              "empty.iso: menu with 1 button; 0 titles, 0 chapters; no audio");
}

}  // namespace
