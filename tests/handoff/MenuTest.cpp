// The title menu: names as one safe line, the pages and their buttons, and the commands that
// draw them, in which a name is only ever the content of a file.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "handoff/Menu.h"

namespace handoff {
namespace {

struct LabelCase {
    const char *what;
    std::string name;
    std::string label;
};

class MenuLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(MenuLabels, AreOneLineOfText) {
    EXPECT_EQ(MenuLabel(GetParam().name, 552, 26), GetParam().label) << GetParam().what;
}

// The cuts fit 552 at 26 a letter: 20 letters and the closing mark make 546, one more would make
// 572. A carriage return and a newline become two spaces, and the two overlong bytes two
// replacement signs. The invalid bytes stand in split literals because a hex escape would swallow
// the b that follows.
const LabelCase kLabels[] = {
    {"plain", "Episode 1", "Episode 1"},
    {"expansions stay text", "%{pts} %{localtime}", "%{pts} %{localtime}"},
    {"shell and XML stay text", "$(rm -rf ~) & <b>\"it's\"", "$(rm -rf ~) & <b>\"it's\""},
    {"newlines become spaces", "one\ntwo\r\nthree\tfour", "one two  three four"},
    {"right-to-left text kept", "\u05e9\u05dc\u05d5\u05dd", "\u05e9\u05dc\u05d5\u05dd"},
    {"line separators become spaces", "a\u2028b", "a b"},
    {"bytes that are not UTF-8",
     "a\xff"
     "b\xc3",
     "a\ufffd"
     "b\ufffd"},
    {"an overlong encoding", "\xc0\xaf", "\ufffd\ufffd"},
    {"a long name is cut", std::string(300, 'W'), std::string(20, 'W') + "\u2026"},
    {"signs are wide", std::string(300, '%'), std::string(20, '%') + "\u2026"},
    {"cut at a word's end without its space", "Wwwwwwwwwwwwwwwwwwww Wwwwwwww",
     "Wwwwwwwwwwwwwwwwwwww\u2026"},
};

INSTANTIATE_TEST_SUITE_P(Names, MenuLabels, ::testing::ValuesIn(kLabels));

TEST(MenuLabels, ALongNameOfAnyScriptIsCutToFit) {
    std::string cyrillic;
    for (int i = 0; i < 300; ++i) {
        // This letter takes two bytes in UTF-8 and the closing mark three, which the sizes below
        // count on.
        cyrillic += "\u0416";
    }
    const std::string label = MenuLabel(cyrillic, 552, 26);
    EXPECT_LT(label.size(), cyrillic.size());
    EXPECT_EQ(label.substr(label.size() - 3), "\u2026");
    // The size less the mark, halved, is the number of letters: 21 of them (546) pass, 22 (572) do
    // not.
    EXPECT_LE((label.size() - 3) / 2 * 26, 552u);
}

// Keeps a tenth of the picture free on each side, in whole numbers: a height of 576 gives 57, so
// y0 must be at least 57 and y1 at most 519. The limits themselves count as inside.
bool Inside(const Box &box, const MenuLayout &menu) {
    return box.x0 >= menu.width / 10 && box.x1 <= menu.width - menu.width / 10 &&
           box.y0 >= menu.height / 10 && box.y1 <= menu.height - menu.height / 10;
}

// Names count from 1 while a button's title counts from 0, so "Title 2" is title 1.
std::vector<std::string> Names(std::size_t count) {
    std::vector<std::string> names;
    for (std::size_t i = 1; i <= count; ++i) {
        names.push_back("Title " + std::to_string(i));
    }
    return names;
}

// Every page as a viewer meets it: the buttons in the title-safe area, apart, reachable from
// one another with the arrows, within the 36 a page can have, at even places.
void ExpectUsable(const MenuLayout &menu) {
    for (const MenuPage &page : menu.pages) {
        // A failed ASSERT leaves this helper only; the calling test goes on.
        ASSERT_LE(page.buttons.size(), 36u);
        std::set<std::string> names;
        for (const MenuButton &b : page.buttons) {
            names.insert(b.name);
            EXPECT_TRUE(Inside(b.box, menu)) << b.name;
            EXPECT_EQ(b.box.x0 % 2 + b.box.y0 % 2 + b.box.x1 % 2 + b.box.y1 % 2, 0) << b.name;
        }
        // The set drops repeats, so a smaller set means that two buttons share a name, and the
        // links, which are names, would be ambiguous.
        ASSERT_EQ(names.size(), page.buttons.size());
        for (std::size_t i = 0; i < page.buttons.size(); ++i) {
            const MenuButton &b = page.buttons[i];
            for (const std::string *to : {&b.up, &b.down, &b.left, &b.right}) {
                // A link must lead to a button of the same page. It may lead back to its own
                // button, as left and right do on a page without arrows.
                EXPECT_EQ(names.count(*to), 1u) << b.name << " -> " << *to;
            }
            for (std::size_t j = i + 1; j < page.buttons.size(); ++j) {
                const Box &o = page.buttons[j].box;
                // Apart means that one box ends before the other begins, across or down. The
                // comparison is strict, so boxes that share an edge coordinate count as
                // overlapping.
                EXPECT_TRUE(b.box.x1 < o.x0 || o.x1 < b.box.x0 || b.box.y1 < o.y0 ||
                            o.y1 < b.box.y0)
                    << b.name << " overlaps " << page.buttons[j].name;
            }
        }
        // Down, again and again, visits every button.
        std::set<std::string> visited;
        std::string at = page.buttons.front().name;
        // With as many steps as buttons, the set is full only if no button comes twice, so the
        // down links must form one ring. If b1 and b2 led to each other on a page of three, b3
        // would be missing.
        for (std::size_t step = 0; step < page.buttons.size(); ++step) {
            visited.insert(at);
            at = std::find_if(page.buttons.begin(), page.buttons.end(), [&](const MenuButton &b) {
                     return b.name == at;
                 })->down;
        }
        EXPECT_EQ(visited, names);
    }
}

std::vector<ButtonAction> Actions(const MenuPage &page) {
    std::vector<ButtonAction> actions;
    for (const MenuButton &b : page.buttons) {
        actions.push_back(b.action);
    }
    return actions;
}

TEST(MenuLayout, OnePageForAFewTitlesPlayAllFirst) {
    for (const TvStandard tv : {TvStandard::Pal, TvStandard::Ntsc}) {
        const MenuLayout menu = LayOutMenu(Names(3), tv);
        EXPECT_EQ(menu.height, tv == TvStandard::Ntsc ? 480 : 576);
        // The letters must be at least a 24th of the picture's height: 24 for 576 lines, 20 for
        // 480.
        EXPECT_GE(menu.fontSize * 24, menu.height) << "too small for a sofa";
        ASSERT_EQ(menu.pages.size(), 1u);
        const MenuPage &page = menu.pages[0];
        using enum ButtonAction;
        EXPECT_EQ(Actions(page), (std::vector<ButtonAction>{PlayAll, Title, Title, Title}));
        EXPECT_EQ(page.buttons[0].label, "Play all");
        EXPECT_EQ(page.buttons[2].label, "Title 2");
        EXPECT_EQ(page.buttons[2].title, 1u);
        ExpectUsable(menu);
    }
}

TEST(MenuLayout, MoreTitlesThanAPageHoldsGetPages) {
    // Two full pages and three titles over give a first, a middle and a last page, which differ in
    // their Play all and arrow buttons.
    const MenuLayout menu = LayOutMenu(Names(2 * kTitlesPerPage + 3), TvStandard::Pal);
    ASSERT_EQ(menu.pages.size(), 3u);
    using enum ButtonAction;
    const std::vector<ButtonAction> titles(kTitlesPerPage, Title);
    std::vector<ButtonAction> first{PlayAll};
    first.insert(first.end(), titles.begin(), titles.end());
    first.push_back(Next);
    EXPECT_EQ(Actions(menu.pages[0]), first);
    std::vector<ButtonAction> middle = titles;
    middle.insert(middle.end(), {Previous, Next});
    EXPECT_EQ(Actions(menu.pages[1]), middle);
    EXPECT_EQ(Actions(menu.pages[2]), (std::vector<ButtonAction>{Title, Title, Title, Previous}));
    // Titles are numbered through the whole set and do not start again on each page.
    EXPECT_EQ(menu.pages[2].buttons[0].title, 2 * kTitlesPerPage);
    EXPECT_EQ(menu.pages[1].buttons.back().label, "Next");
    // Left and right reach the page's arrows from a title.
    EXPECT_EQ(menu.pages[1].buttons[0].left, menu.pages[1].buttons[kTitlesPerPage].name);
    // The titles fill the first kTitlesPerPage places of a middle page, so Previous stands at that
    // index and Next one behind it. On the first page Play all shifts the places by one.
    EXPECT_EQ(menu.pages[1].buttons[0].right, menu.pages[1].buttons[kTitlesPerPage + 1].name);
    ExpectUsable(menu);
}

TEST(MenuLayout, OneTitleAskedForAndWhenThereIsAMenu) {
    const MenuLayout menu = LayOutMenu(Names(1), TvStandard::Pal);
    ASSERT_EQ(menu.pages.size(), 1u);
    EXPECT_EQ(menu.pages[0].buttons.size(), 2u);
    ExpectUsable(menu);
    EXPECT_THROW(LayOutMenu({}, TvStandard::Pal), std::invalid_argument);
    // Without a stated wish, more than one title gives a menu. A wish overrides the count both
    // ways, except that no titles give no menu, in line with the refusal of an empty list above.
    EXPECT_FALSE(WantsMenu(1, std::nullopt));
    EXPECT_TRUE(WantsMenu(2, std::nullopt));
    EXPECT_TRUE(WantsMenu(1, true));
    EXPECT_FALSE(WantsMenu(3, false));
    EXPECT_FALSE(WantsMenu(0, true));
}

// Looks inside each argument, so a name embedded in a longer filter text is found too.
bool Mentions(const std::vector<std::string> &arguments, const std::string &text) {
    return std::any_of(arguments.begin(), arguments.end(),
                       [&](const std::string &a) { return a.find(text) != std::string::npos; });
}

TEST(MenuCommands, NamesReachTheToolsOnlyAsFilesWithExpansionOff) {
    // Holds signs with a meaning to ffmpeg's filters, to a shell and to XML, so a name pasted into
    // one of them would change the command.
    const std::string hostile = "%{pts}:x,$(id) 'q' \\ <b>";
    const MenuLayout menu = LayOutMenu({hostile, "Two"}, TvStandard::Pal);
    const std::vector<Step> steps = MenuSteps(menu, 1, "disc-1");
    // One page takes three steps, and the checks below rely on their order: the still comes first,
    // and spumux, which reads it, last.
    ASSERT_EQ(steps.size(), 3u);
    std::set<std::string> keys;
    for (const Step &step : steps) {
        EXPECT_EQ(step.kind, StepKind::Menu);
        EXPECT_EQ(step.disc, 1);
        keys.insert(step.Key());
        EXPECT_FALSE(Mentions(step.arguments, "%{pts}"));
        EXPECT_FALSE(Mentions(step.arguments, "$(id)"));
    }
    EXPECT_EQ(keys.size(), steps.size()) << "each step needs its own record";
    const Step &still = steps[0];
    ASSERT_EQ(still.writes.size(), 3u);
    // The files follow the buttons: Play all, then this name, then "Two". The text is written
    // unaltered.
    EXPECT_EQ(still.writes[1].text, hostile);
    const std::string &filter =
        still.arguments[std::find(still.arguments.begin(), still.arguments.end(), "-vf") -
                        still.arguments.begin() + 1];
    for (const FileToWrite &file : still.writes) {
        // Without expansion=none, drawtext would replace %{pts} from the file with a time, even
        // though the command itself never shows it.
        EXPECT_NE(filter.find("textfile=" + file.name + ":expansion=none"), std::string::npos);
    }
    // File names count pages from 1, while MenuPageFile takes the page from 0.
    EXPECT_EQ(still.outputs, (std::vector<std::string>{"disc-1/menu-1-still.mpg"}));
    EXPECT_EQ(steps[2].outputs, (std::vector<std::string>{MenuPageFile("disc-1", 0)}));
    // spumux works as a filter on files the runner opens: no shell.
    EXPECT_EQ(steps[2].arguments,
              (std::vector<std::string>{"spumux", "-m", "dvd", "--", "disc-1/menu-1-buttons.xml"}));
    EXPECT_EQ(steps[2].standardInput, "disc-1/menu-1-still.mpg");
    EXPECT_EQ(steps[2].standardOutput, MenuPageFile("disc-1", 0));
}

TEST(MenuCommands, SpumuxGetsEveryButtonWithItsNeighbours) {
    const MenuLayout menu = LayOutMenu(Names(2), TvStandard::Ntsc);
    const std::string xml = SpumuxXml(menu, 0, "disc-2");
    EXPECT_NE(xml.find("<subpictures format=\"NTSC\">"), std::string::npos);
    EXPECT_NE(xml.find("highlight=\"disc-2/menu-1-highlight.png\""), std::string::npos);
    // Button names start at b1, so index 1 is b2, between Play all and the second title. Its
    // corners are read from the layout, so new spacing does not break the test.
    const MenuButton &b = menu.pages[0].buttons[1];
    EXPECT_NE(
        xml.find("<button name=\"b2\" x0=\"" + std::to_string(b.box.x0) + "\" y0=\"" +
                 std::to_string(b.box.y0) + "\" x1=\"" + std::to_string(b.box.x1) + "\" y1=\"" +
                 std::to_string(b.box.y1) + "\" up=\"b1\" down=\"b3\" left=\"b2\" right=\"b2\"/>"),
        std::string::npos)
        << xml;
}

TEST(MenuCost, GrowsWithPages) {
    // No pages must cost exactly nothing, so a sum that includes the menu stays right for a disc
    // without one.
    EXPECT_EQ(MenuBytes(0), 0);
    EXPECT_GT(MenuBytes(1), 0);
    EXPECT_GT(MenuBytes(3), MenuBytes(2));
}

}  // namespace
}  // namespace handoff
