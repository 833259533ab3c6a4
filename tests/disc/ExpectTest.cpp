// A disc read back against its plan: each kind of difference is named, and a disc that plays as
// planned has none.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "disc/Expect.h"

namespace {

using disc::DvdInfo;
using std::chrono::milliseconds;

// Two titles with a menu: a 16:9 one with English and German and three chapters, a 4:3 one
// with one untagged track and two chapters; each in a title set of its own.
handoff::DvdDisc Planned() {
    // The second title's aspect and both titles' subtitles keep their defaults; the Shape case
    // below relies on that default being 4:3. Tracks are written codec first here, but language
    // first in AsPlayed.
    handoff::DvdDisc planned;
    planned.titles.resize(2);
    planned.titles[0].aspect = handoff::Aspect::SixteenNine;
    planned.titles[0].audio = {{"ac3", "en"}, {"ac3", "de"}};
    planned.titles[0].chapters = {milliseconds(0), milliseconds(3000), milliseconds(6000)};
    planned.titles[1].audio = {{"ac3", ""}};
    planned.titles[1].chapters = {milliseconds(0), milliseconds(3000)};
    planned.menu = handoff::MenuLayout{};
    return planned;
}

// Must agree with Planned in everything Mismatch compares, or the AsPlanned case fails and the
// others may report a difference they did not make.
DvdInfo AsPlayed() {
    DvdInfo read;
    read.name = "disc-1.iso";
    read.startsInMenu = true;
    // One button for "Play all" and one for each of the two titles.
    read.firstMenuButtons = 3;
    // Each entry starts with the title's number, its title set and its chapter count. Shape and
    // audio are kept with the title set, so title 2 is judged by set 2.
    read.titles = {{1, 1, 3, {}}, {2, 2, 2, {}}};
    read.titleSets = {{1, disc::Shape::Wide, true, false, {{"en", "ac3", 2}, {"de", "ac3", 2}}, {}},
                      {2, disc::Shape::Standard, false, false, {{"", "ac3", 2}}, {}}};
    // Every title in order, then back to the menu: together these make the first button a "Play
    // all".
    read.firstButtonPlays = {1, 2};
    read.ending = disc::Ending::Menu;
    return read;
}

// `change` gets both sides, since a case may alter the disc, the plan or both; `what` becomes part
// of the test's name.
struct Case {
    const char *what;
    std::function<void(DvdInfo &, handoff::DvdDisc &)> change;
    const char *sentence;  // empty: plays as planned
};

class MismatchTest : public testing::TestWithParam<Case> {};

TEST_P(MismatchTest, NamesTheFirstDifference) {
    // Both sides are built anew for each case, so a change cannot leak into the next one.
    DvdInfo read = AsPlayed();
    handoff::DvdDisc planned = Planned();
    GetParam().change(read, planned);
    const std::optional<text::Message> found = disc::Mismatch(read, planned);
    // No difference becomes an empty text, which is what cases that play as planned expect. The
    // conditional yields a std::string, so contents are compared and not pointers.
    EXPECT_EQ(found ? found->English() : "", GetParam().sentence);
}

// Most cases break a single thing, so the sentence can be traced to it. Cases with an empty
// sentence guard the other side: a valid disc must not be reported.
INSTANTIATE_TEST_SUITE_P(
    Discs, MismatchTest,
    testing::Values(
        Case{"AsPlanned", [](DvdInfo &, handoff::DvdDisc &) {}, ""},
        Case{"NoPlayAll", [](DvdInfo &read, handoff::DvdDisc &) { read.firstButtonPlays = {1}; },
             "'disc-1.iso' does not play as planned: it does not start in a menu whose first "
             "button plays every title"},
        Case{"MenuNotPlanned", [](DvdInfo &, handoff::DvdDisc &planned) { planned.menu.reset(); },
             "'disc-1.iso' does not play as planned: it starts in a menu, though none was "
             "planned"},
        Case{"NoMenuChains",
             [](DvdInfo &read, handoff::DvdDisc &planned) {
                 // Without a menu the same {1, 2} must end in Stop, as there is no menu to return
                 // to. The next case differs just in its ending, which shows that the order of
                 // titles alone is not enough.
                 planned.menu.reset();
                 read.startsInMenu = false;
                 read.ending = disc::Ending::Stop;
             },
             ""},
        Case{"NoMenuStopsEarly",
             [](DvdInfo &read, handoff::DvdDisc &planned) {
                 planned.menu.reset();
                 read.startsInMenu = false;
                 read.ending = disc::Ending::Unfinished;
             },
             "'disc-1.iso' does not play as planned: its titles do not play one after another "
             "and stop"},
        Case{"Chapters", [](DvdInfo &read, handoff::DvdDisc &) { read.titles[0].chapters = 1; },
             "'disc-1.iso' does not play as planned: title 1 has 1 chapters where 3 were "
             "planned"},
        Case{"Shape",
             [](DvdInfo &read, handoff::DvdDisc &) { read.titleSets[1].shape = disc::Shape::Wide; },
             "'disc-1.iso' does not play as planned: title 2 is not marked 4:3"},
        Case{"Languages",
             [](DvdInfo &read, handoff::DvdDisc &) { read.titleSets[0].audio[1].language = ""; },
             "'disc-1.iso' does not play as planned: title 1 does not have the audio tracks and "
             "languages planned"},
        Case{"Subtitles",
             [](DvdInfo &read, handoff::DvdDisc &planned) {
                 // The plan and the disc get the same streams, forced mark included, so a disc
                 // with subtitles can still match.
                 planned.titles[0].subpictures = {{"en", false}, {"de", true}};
                 read.titleSets[0].subpictures = {{"en", false}, {"de", true}};
             },
             ""},
        Case{"SubtitleLeftOut",
             [](DvdInfo &, handoff::DvdDisc &planned) {
                 // Only the plan changes: a stream that the disc lacks is a difference.
                 planned.titles[1].subpictures = {{"fr", false}};
             },
             "'disc-1.iso' does not play as planned: title 2 does not have the subtitle streams, "
             "languages and forced marks planned"},
        Case{"ForcedMarkLost",
             [](DvdInfo &read, handoff::DvdDisc &planned) {
                 // The language agrees and just the forced mark differs, so comparing languages
                 // alone would miss this.
                 planned.titles[0].subpictures = {{"de", true}};
                 read.titleSets[0].subpictures = {{"de", false}};
             },
             "'disc-1.iso' does not play as planned: title 1 does not have the subtitle streams, "
             "languages and forced marks planned"}),
    [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.what); });

}  // namespace
