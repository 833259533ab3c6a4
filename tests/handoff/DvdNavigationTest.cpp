// Title sets and the commands that play a disc: with a menu, "Play all" and each title come
// back to it; without one, the titles play in order and the disc stops.

#include <gtest/gtest.h>

#include "handoff/DvdNavigation.h"

namespace handoff {
namespace {

using std::chrono::milliseconds;

// Builds small discs and looks for exact fragments in the text from DvdNavigationXml, so its
// spacing counts as much as its commands. TitleSets groups titles that agree in shape, audio and
// subpictures, and DiscTitleNumbers gives each title its number once the sets are written one
// after another, which is the number the jumps use. In the commands g1 holds the title to start
// next and g0 tells whether all are being played. A title's end sets them and returns to the first
// menu, which passes a waiting title on to a chain of jumps.
DvdTitle Titled(std::string file, Aspect aspect, std::vector<AudioStream> audio,
                std::vector<SubpictureStream> subpictures = {}) {
    return {std::move(file),
            aspect,
            std::move(audio),
            std::move(subpictures),
            {milliseconds(0), milliseconds(300000)}};
}

const AudioStream kEnglish{"ac3", "en"};
const AudioStream kGerman{"ac3", "de"};
constexpr Aspect kWide = Aspect::SixteenNine;
constexpr Aspect kNarrow = Aspect::FourThree;

// Sets hold title indices from 0, while numbers holds, for each title in disc order, its place
// from 1 when the sets are written in turn.
struct SetCase {
    const char *what;
    std::vector<DvdTitle> titles;
    std::vector<std::vector<std::size_t>> sets;
    std::vector<int> numbers;
};

class TitleSetsOfADisc : public ::testing::TestWithParam<SetCase> {};

TEST_P(TitleSetsOfADisc, ShareOnlyWhatAgrees) {
    const SetCase &c = GetParam();
    EXPECT_EQ(TitleSets(c.titles), c.sets) << c.what;
    // The expected sets are passed on, not the computed ones, so a fault in TitleSets does not
    // also show up as one in DiscTitleNumbers.
    EXPECT_EQ(DiscTitleNumbers(c.sets, c.titles.size()), c.numbers) << c.what;
}

// Titles need not be neighbours to share a set. In the second case a and c form the first set and
// b the next, so a is number 1, c is 2 and b is 3, which read in disc order gives {1, 3, 2}.
const SetCase kSetCases[] = {
    {"alike share one",
     {Titled("a", kWide, {kEnglish}), Titled("b", kWide, {kEnglish})},
     {{0, 1}},
     {1, 2}},
    {"a shape apart, then back",
     {Titled("a", kWide, {kEnglish}), Titled("b", kNarrow, {kEnglish}),
      Titled("c", kWide, {kEnglish})},
     {{0, 2}, {1}},
     {1, 3, 2}},
    {"languages in another order",
     {Titled("a", kWide, {kEnglish, kGerman}), Titled("b", kWide, {kGerman, kEnglish})},
     {{0}, {1}},
     {1, 2}},
    {"a codec apart",
     {Titled("a", kWide, {kEnglish}), Titled("b", kWide, {{"mp2", "en"}})},
     {{0}, {1}},
     {1, 2}},
    {"a silent title apart",
     {Titled("a", kWide, {kEnglish}), Titled("b", kWide, {}), Titled("c", kWide, {kEnglish})},
     {{0, 2}, {1}},
     {1, 3, 2}},
    {"subpictures apart, forced too",
     {Titled("a", kWide, {kEnglish}, {{"en", false}}),
      Titled("b", kWide, {kEnglish}, {{"en", true}}), Titled("c", kWide, {kEnglish})},
     {{0}, {1}, {2}},
     {1, 2, 3}},
};

INSTANTIATE_TEST_SUITE_P(Discs, TitleSetsOfADisc, ::testing::ValuesIn(kSetCases));

bool Has(const std::string &xml, const std::string &part) {
    return xml.find(part) != std::string::npos;
}

// The middle title differs in shape and audio and so gets a set of its own, written last. The
// second title is therefore number 3 and the third is number 2, which lets the tests tell disc
// order from jump order. The ampersand and the odd language codes are there for the escaping and
// language checks.
DvdDisc ThreeTitles(bool menu) {
    DvdDisc disc;
    disc.dest = "disc-1/dvd";
    disc.titles = {Titled("disc-1/01-a&b.mpg", kWide, {kEnglish, kGerman}),
                   Titled("disc-1/02-b.mpg", kNarrow, {{"mp2", "und"}, {"ac3", "EN"}}),
                   Titled("disc-1/03-c.mpg", kWide, {kEnglish, kGerman})};
    if (menu) {
        disc.menu = LayOutMenu({"A & B", "B", "C"}, TvStandard::Pal);
        // There must be one file for each page of the menu, and three titles fill a single page.
        disc.menuFiles = {MenuPageFile("disc-1", 0)};
    }
    return disc;
}

TEST(DvdNavigation, TitleSetsCarryShapeLanguagesAndChapters) {
    const std::string xml = DvdNavigationXml(ThreeTitles(true));
    EXPECT_TRUE(Has(xml,
                    "<video format=\"pal\" aspect=\"16:9\" widescreen=\"nopanscan\"/>\n"
                    "      <audio format=\"ac3\" lang=\"en\"/>\n"
                    "      <audio format=\"ac3\" lang=\"de\"/>\n"))
        << xml;
    // Codes dvdauthor does not take as a language stay unknown.
    EXPECT_TRUE(Has(xml,
                    "<video format=\"pal\" aspect=\"4:3\"/>\n"
                    "      <audio format=\"mp2\"/>\n"
                    "      <audio format=\"ac3\"/>\n"))
        << xml;
    // The ampersand in the file name has to be written as an entity for the XML to stay well
    // formed. The second chapter is the 300000 ms mark that Titled gives every title.
    EXPECT_TRUE(Has(xml,
                    "<vob file=\"disc-1/01-a&amp;b.mpg\" "
                    "chapters=\"0:00:00.000,0:05:00.000\"/>"));
    EXPECT_TRUE(Has(xml, "<dvdauthor dest=\"disc-1/dvd\" jumppad=\"no\">"));
}

TEST(DvdNavigation, WithAMenuPlayAllGoesThroughAndBack) {
    const std::string xml = DvdNavigationXml(ThreeTitles(true));
    // The second title of the disc is the third in dvdauthor's order (title set 2).
    EXPECT_TRUE(Has(xml, "<fpc>g0 = 0; g1 = 0; jump menu 1;</fpc>"));
    // The page first checks for a waiting title and only shows itself, paused without end, when g1
    // is 0.
    EXPECT_TRUE(Has(xml,
                    "<pgc entry=\"title\">\n        <pre>if (g1 gt 0) jump menu 2; </pre>\n"
                    "        <vob file=\"disc-1/menu-1.mpg\" pause=\"inf\"/>"))
        << xml;
    // The chain copies g1 to g2 and clears it before jumping. Left set, it would make the first
    // menu start the same title again on every return. The tests on g2 use the disc's order and
    // the jumps dvdauthor's, so 2 leads to title 3 and 3 to title 2.
    EXPECT_TRUE(Has(xml,
                    "<pgc>\n        <pre>g2 = g1; g1 = 0; if (g2 eq 1) jump title 1; "
                    "if (g2 eq 2) jump title 3; if (g2 eq 3) jump title 2; </pre>\n"
                    "        <post>jump menu 1;</post>"))
        << xml;
    EXPECT_TRUE(Has(xml, "<vob file=\"disc-1/menu-1.mpg\" pause=\"inf\"/>"));
    // The first button plays all: it sets g0 and starts the first title. The titles' own buttons
    // follow, so b3 is the second title, number 3, and g0 stays 0 to come back after that title
    // alone.
    EXPECT_TRUE(Has(xml, "<button name=\"b1\">g0 = 1; g1 = 0; jump title 1;</button>"));
    EXPECT_TRUE(Has(xml, "<button name=\"b3\">g0 = 0; g1 = 0; jump title 3;</button>"));
    // While all are playing, the end of the first title leaves 2 in g1, and the first menu then
    // passes straight on to the second title. After a title chosen by itself g0 is 0, g1 stays 0
    // and the menu is shown.
    EXPECT_TRUE(Has(xml, "<post>if (g0 eq 1) { g1 = 2; } call vmgm menu 1;</post>"));
    EXPECT_TRUE(Has(xml, "<post>if (g0 eq 1) { g1 = 3; } call vmgm menu 1;</post>"));
    // The last title clears g0, so playing all ends at the menu and a title chosen afterwards does
    // not run on into the next.
    EXPECT_TRUE(Has(xml, "<post>g0 = 0; call vmgm menu 1;</post>"));
    EXPECT_FALSE(Has(xml, "exit;"));
}

TEST(DvdNavigation, WithoutAMenuOneAfterAnotherThenStop) {
    const std::string xml = DvdNavigationXml(ThreeTitles(false));
    // With no menu to choose from, the disc starts with 1 already in g1, so the first menu, which
    // has no picture here, goes straight to the first title.
    EXPECT_TRUE(Has(xml, "<fpc>g0 = 0; g1 = 1; jump menu 1;</fpc>"));
    EXPECT_TRUE(Has(xml,
                    "<pgc entry=\"title\">\n        <pre>if (g1 gt 0) jump menu 2; </pre>\n"
                    "        <post>exit;</post>"))
        << xml;
    // Without a menu the titles can only follow one another, so the next number is set with no
    // test of g0.
    EXPECT_TRUE(Has(xml, "<post>g1 = 2; call vmgm menu 1;</post>"));
    EXPECT_TRUE(Has(xml, "<post>g1 = 3; call vmgm menu 1;</post>"));
    // The last title is the third of the disc, in the first title set.
    EXPECT_TRUE(Has(xml,
                    "<vob file=\"disc-1/03-c.mpg\" chapters=\"0:00:00.000,0:05:00.000\"/>\n"
                    "        <post>exit;</post>"))
        << xml;
    EXPECT_FALSE(Has(xml, "<button"));
    EXPECT_FALSE(Has(xml, "<vob file=\"disc-1/menu"));
}

TEST(DvdNavigation, PagesLeadToOneAnother) {
    DvdDisc disc;
    disc.dest = "d";
    std::vector<std::string> names;
    // One title more than a page holds forces a second page.
    for (std::size_t i = 0; i < kTitlesPerPage + 1; ++i) {
        disc.titles.push_back(Titled("t" + std::to_string(i), kWide, {kEnglish}));
        names.push_back("t");
    }
    disc.menu = LayOutMenu(names, TvStandard::Pal);
    disc.menuFiles = {"m1.mpg", "m2.mpg"};
    const std::string xml = DvdNavigationXml(disc);
    // The button's name is left out of the fragment, so it does not matter which number the link
    // to the other page has.
    EXPECT_TRUE(Has(xml, "\">jump menu 2;</button>"));
    EXPECT_TRUE(Has(xml, "\">jump menu 1;</button>"));
    // Button names start again on each page, and the second page has no button for playing all, so
    // its b1 is the ninth title.
    EXPECT_TRUE(Has(xml, "<button name=\"b1\">g0 = 0; g1 = 0; jump title 9;</button>"));
}

// dvdauthor takes at most 128 commands a chain: the starts of many titles share several.
TEST(DvdNavigation, NinetyNineTitlesStartFromChainsOfForty) {
    DvdDisc disc;
    disc.titles.assign(kMaxDiscTitles, Titled("t", kWide, {kEnglish}));
    const std::string xml = DvdNavigationXml(disc);
    // The highest range is tested first: 90 goes to menu 4, 41 to menu 3 and 40 to menu 2. Were
    // the test for more than 0 first, it would catch every number and the later chains would never
    // be reached.
    EXPECT_TRUE(Has(xml,
                    "<pre>if (g1 gt 80) jump menu 4; if (g1 gt 40) jump menu 3; "
                    "if (g1 gt 0) jump menu 2; </pre>"))
        << xml;
    EXPECT_TRUE(Has(xml, "if (g2 eq 40) jump title 40; </pre>"));
    // The second chain starts at 41, right after the 40 that closes the first, so no title is
    // missed at the seam.
    EXPECT_TRUE(Has(xml, "<pre>g2 = g1; g1 = 0; if (g2 eq 41) jump title 41; "));
    EXPECT_TRUE(Has(xml, "if (g2 eq 99) jump title 99; </pre>"));
}

TEST(DvdNavigation, RefusesWhatNoDiscCanBe) {
    DvdDisc empty;
    EXPECT_THROW(DvdNavigationXml(empty), std::invalid_argument);
    DvdDisc tooMany;
    tooMany.titles.assign(kMaxDiscTitles + 1, Titled("t", kWide, {kEnglish}));
    EXPECT_THROW(DvdNavigationXml(tooMany), std::invalid_argument);
    // Taking one away leaves exactly kMaxDiscTitles, which must still be accepted.
    tooMany.titles.pop_back();
    EXPECT_NO_THROW(DvdNavigationXml(tooMany));
    DvdDisc pageless = ThreeTitles(true);
    // The menu is still laid out but no file is left for its page, so there is nothing to write as
    // the page's picture.
    pageless.menuFiles.clear();
    EXPECT_THROW(DvdNavigationXml(pageless), std::invalid_argument);
}

}  // namespace
}  // namespace handoff

namespace handoff {
namespace {

// A title's start chooses its subtitles as a player's set-up asks (libdvdnav leaves that to the
// disc): the preferred language's stream shown, else the forced stream chosen and hidden, so
// that only its forced pictures appear.
TEST(DvdNavigation, TitlesChooseTheirSubtitlesByThePlayersLanguage) {
    struct Case {
        const char *what;
        Aspect aspect;
        std::vector<SubpictureStream> subpictures;
        std::string lines;  // the title set's subpicture lines and the title's commands
    };
    // s18 is the player's preferred subtitle language, its two letters as bytes: en is 101 * 256 +
    // 110 = 25966. Adding 64 to a stream's number shows it, so 65 is stream 1 shown, and a plain 1
    // is stream 1 chosen but hidden. The second en stream gets no branch, since the first would
    // always match before it. French alone has no else, as no forced stream is there to fall back
    // on.
    const Case cases[] = {
        {"preferred languages, a forced stream",
         kNarrow,
         {{"en", false}, {"de", true}, {"en", false}},
         "      <subpicture lang=\"en\"/>\n"
         "      <subpicture lang=\"de\" content=\"forced\"/>\n"
         "      <subpicture lang=\"en\"/>\n"
         "      <pgc>\n        <pre>if (s18 eq 25966) subtitle = 64; else if (s18 eq 25701) "
         "subtitle = 65; else subtitle = 1;</pre>\n"},
        {"16:9: a stream for each kind of television",
         kWide,
         {{"fr", false}},
         "      <subpicture lang=\"fr\"><stream mode=\"widescreen\" id=\"0\"/><stream "
         "mode=\"letterbox\" id=\"0\"/></subpicture>\n"
         "      <pgc>\n        <pre>if (s18 eq 26226) subtitle = 64;</pre>\n"},
        {"untagged and not forced: nothing to choose",
         kNarrow,
         {{"", false}},
         "      <subpicture/>\n      <pgc>\n        <vob"},
    };
    for (const Case &c : cases) {
        DvdDisc disc;
        disc.dest = "dvd";
        disc.titles = {Titled("a.mpg", c.aspect, {kEnglish}, c.subpictures)};
        const std::string xml = DvdNavigationXml(disc);
        // The fragment runs from the subpicture lines into the title's commands, so it also shows
        // that nothing stands between them and, in the last case, that no commands come before the
        // vob.
        EXPECT_NE(xml.find(c.lines), std::string::npos) << c.what << "\n" << xml;
    }
}

}  // namespace
}  // namespace handoff
