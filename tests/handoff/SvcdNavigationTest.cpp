// An SVCD's selection list: the description vcdxbuild reads (numbering, playback, entry points,
// escaping) and the steps that draw its still (names only through files, inside the picture).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "handoff/SvcdNavigation.h"

namespace {

using handoff::SvcdEntries;
using handoff::SvcdListLine;
using handoff::SvcdNavigation;
using handoff::SvcdNavigationOf;
using handoff::SvcdTrack;
using handoff::TvStandard;

std::vector<SvcdTrack> Tracks(std::size_t n) {
    std::vector<SvcdTrack> tracks;
    for (std::size_t i = 1; i <= n; ++i) {
        tracks.push_back(
            {"disc-1/" + std::to_string(i) + ".mpg", "Title " + std::to_string(i), {}, 0});
    }
    return tracks;
}

// Returns the first capture group of each match, in document order, so the pattern needs one
// group. The regex is a named local because the iterators keep a pointer to it.
std::vector<std::string> All(const std::string &text, const std::string &pattern) {
    std::vector<std::string> found;
    const std::regex re(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
         ++it) {
        found.push_back((*it)[1].str());
    }
    return found;
}

// The element's text from its opening tag to its end.
std::string Element(const std::string &xml, const std::string &open, const std::string &close) {
    // The result leaves out the closing tag. A missing opening tag gives an empty string; with no
    // closing tag, substr clamps the huge length and the rest of the text comes back.
    const std::size_t at = xml.find(open);
    if (at == std::string::npos) {
        return {};
    }
    return xml.substr(at, xml.find(close, at) - at);
}

// The parameter is the number of tracks on the disc.
class SvcdListNumbering : public testing::TestWithParam<std::size_t> {};

// For n = 3 the selection must offer play-all, play-1, play-2 and play-3 in that order, and each
// of those four playlists must lead back to the list.
TEST_P(SvcdListNumbering, OneMeansAllThenEachTrackAndAllComeBack) {
    const std::size_t n = GetParam();
    const std::string xml = SvcdNavigationOf(1, "disc-1", Tracks(n), TvStandard::Pal).xml;
    // The disc starts with the first list of the playback control: the selection.
    const std::string pbc = xml.substr(xml.find("<pbc>"));
    // pbc begins with the '<' of its own tag, so the search from position 1 finds the next tag of
    // whatever kind. Equal positions mean that the selection comes first.
    EXPECT_EQ(pbc.find("<selection id=\"list\">"), pbc.find('<', 1));
    const std::string selection = Element(xml, "<selection", "</selection>");
    // Choices count from 1: play-all is 1 and track i is i + 1, the same numbers that the still
    // shows in front of the names.
    EXPECT_NE(selection.find("<bsn>1</bsn>"), std::string::npos);
    EXPECT_NE(selection.find("<play-item ref=\"list-still\"/>"), std::string::npos);
    std::vector<std::string> expected = {"play-all"};
    for (std::size_t i = 1; i <= n; ++i) {
        expected.push_back("play-" + std::to_string(i));
    }
    EXPECT_EQ(All(selection, "<select ref=\"([^\"]+)\""), expected);

    std::vector<std::string> everything;
    for (std::size_t i = 1; i <= n; ++i) {
        everything.push_back("track-" + std::to_string(i));
    }
    // The closing quote belongs to the search text. Without it, looking for play-1 could also stop
    // at play-10 when there are 98 tracks.
    const std::string all = Element(xml, "<playlist id=\"play-all\"", "</playlist>");
    EXPECT_EQ(All(all, "<play-item ref=\"([^\"]+)\""), everything);
    for (std::size_t i = 1; i <= n; ++i) {
        const std::string one =
            Element(xml, "<playlist id=\"play-" + std::to_string(i) + "\"", "</playlist>");
        EXPECT_EQ(All(one, "<play-item ref=\"([^\"]+)\""),
                  std::vector<std::string>{"track-" + std::to_string(i)});
    }
    EXPECT_EQ(All(xml, "<playlist id=\"([^\"]+)\"").size(), n + 1);
    // Counting every next and then only those that go to the list gives the same n + 1, so no
    // playlist leads on to anything else.
    EXPECT_EQ(All(xml, "<next ref=\"([^\"]+)\"").size(), n + 1);
    EXPECT_EQ(All(xml, "<next ref=\"(list)\"").size(), n + 1);
    EXPECT_EQ(All(xml, "<return ref=\"(list)\"").size(), n + 1);
    EXPECT_EQ(All(xml, "<sequence-item src=\"([^\"]+)\"").size(), n);
}

// One track is the least allowed and 98 the most: with play-all they fill the choices 1 to 99.
INSTANTIATE_TEST_SUITE_P(Tracks, SvcdListNumbering, testing::Values(1u, 3u, 98u));

TEST(SvcdNavigation, RefusesNoTracksAndMoreThanTheNumbersReach) {
    EXPECT_THROW(SvcdNavigationOf(1, "disc-1", {}, TvStandard::Pal), std::invalid_argument);
    EXPECT_THROW(SvcdNavigationOf(1, "disc-1", Tracks(99), TvStandard::Pal), std::invalid_argument);
}

// A track's file name goes into the XML and has to be escaped there. Its title may reach only the
// text files that drawtext reads, so neither the XML nor a command's argument may hold any of it.
TEST(SvcdNavigation, HostileNamesStayOutOfTheDescriptionAndTheCommands) {
    std::vector<SvcdTrack> tracks = Tracks(2);
    tracks[0].file = "disc-1/a\"b&c<d>'e\n.mpg";
    tracks[0].name = "</videocd><!-- %{pts} $(rm -rf ~) `id` 'q' \"q\" a:b,c;d[e]\\";
    tracks[1].name = "line one\nline two\r\n\tthree";
    const SvcdNavigation navigation = SvcdNavigationOf(2, "disc-2", tracks, TvStandard::Pal);
    // The five XML special characters become entities, and the line break in the file name becomes
    // a space.
    EXPECT_NE(navigation.xml.find("src=\"disc-1/a&quot;b&amp;c&lt;d&gt;&apos;e .mpg\""),
              std::string::npos)
        << navigation.xml;
    // The names are on the still only.
    EXPECT_EQ(navigation.xml.find("%{pts}"), std::string::npos);
    // The first and the last closing tag are at the same place, so the one in the title did not
    // get in as a second.
    EXPECT_EQ(navigation.xml.rfind("</videocd>"), navigation.xml.find("</videocd>"));
    for (const handoff::Step &step : navigation.still) {
        for (const std::string &argument : step.arguments) {
            EXPECT_EQ(argument.find("pts"), std::string::npos) << argument;
            EXPECT_EQ(argument.find("line one"), std::string::npos) << argument;
        }
    }
    // Each line of the list in a file of its own, read by drawtext as it stands.
    const handoff::Step &picture = navigation.still.front();
    // The heading, "Play all" and two tracks make four files, so the tracks are at indexes 2 and
    // 3.
    ASSERT_EQ(picture.writes.size(), 4u);
    // Cut at the column's width, and otherwise as it stands.
    EXPECT_EQ(picture.writes[2].text.rfind("2  </videocd><!-- %{pts} $(", 0), 0u)
        << picture.writes[2].text;
    // The ellipsis takes three bytes in UTF-8, hence the last three bytes.
    EXPECT_EQ(picture.writes[2].text.substr(picture.writes[2].text.size() - 3), "…");
    // The "\r\n\t" between "two" and "three" shrinks to one space.
    EXPECT_EQ(picture.writes[3].text, "3  line one line two three");
    // The fifth argument of the first step is the filter graph.
    const std::string graph = picture.arguments[4];
    // With expansion=none, drawtext shows %{pts} as text instead of working it out. All four lines
    // need it.
    EXPECT_EQ(All(graph, "expansion=(none)").size(), 4u) << graph;
    EXPECT_EQ(All(graph, "textfile=(disc-2/still-line-[0-9]\\.txt):").size(), 4u) << graph;
}

// Steps are recorded under their keys, so two alike would be taken for one. The files written and
// made must all lie in the disc's folder.
TEST(SvcdNavigation, StillStepsChainInsideTheFolderUnderKeysOfTheirOwn) {
    const SvcdNavigation navigation = SvcdNavigationOf(3, "disc-3", Tracks(3), TvStandard::Pal);
    const handoff::Step image = handoff::SvcdImageStep(3, navigation, "disc-3.bin", "disc-3.cue");
    std::set<std::string> keys;
    std::set<std::string> made;
    for (const handoff::Step &step : navigation.still) {
        EXPECT_TRUE(keys.insert(step.Key()).second) << step.Key();
        EXPECT_EQ(step.disc, 3);
        for (const auto &file : step.writes) {
            // rfind with position 0 looks at the start only, so a result of 0 means "begins with".
            EXPECT_EQ(file.name.rfind("disc-3/", 0), 0u) << file.name;
        }
        for (const std::string &output : step.outputs) {
            EXPECT_EQ(output.rfind("disc-3/", 0), 0u) << output;
            made.insert(output);
        }
        // Each reads what the one before made.
        if (&step != &navigation.still.front()) {
            // A step names its input either as its last argument or in the seventh, as the first
            // name of a list split by '|' after a prefix of seven characters. From
            // "concat:disc-3/a|disc-3/b" this takes disc-3/a. The seventh is read only if the last
            // argument is not a file already made.
            EXPECT_TRUE(made.count(step.arguments.back()) ||
                        made.count(step.arguments[6].substr(7, step.arguments[6].find('|') - 7)))
                << step.Key();
        }
    }
    EXPECT_EQ(navigation.still.back().outputs, std::vector<std::string>{navigation.stillFile});
    EXPECT_NE(navigation.xml.find("<segment-item src=\"" + navigation.stillFile + "\""),
              std::string::npos);
    // The image step belongs to the same disc and so must not share a key with a step of the
    // still.
    EXPECT_TRUE(keys.insert(image.Key()).second);
    EXPECT_EQ(image.writes.at(0).name, navigation.xmlFile);
    EXPECT_EQ(image.arguments.back(), navigation.xmlFile);
}

struct Standard {
    TvStandard tv;
    int height;
    // Kept as text because it is looked for in the graph as written; 30000/1001 is NTSC's exact
    // rate.
    const char *rate;
};

class SvcdStill : public testing::TestWithParam<Standard> {};

// Every line, however many, inside the tenth of each side a television may hide; a size a
// sofa can read while one still holds the list in three columns.
TEST_P(SvcdStill, LinesStayInsideTheSafeArea) {
    const Standard &s = GetParam();
    // 98 is the largest list allowed, and 35 the longest for which the letter size below is still
    // demanded.
    for (const std::size_t n : {1u, 9u, 10u, 23u, 24u, 35u, 98u}) {
        const std::string graph =
            SvcdNavigationOf(1, "disc-1", Tracks(n), s.tv).still.front().arguments[4];
        EXPECT_NE(graph.find("s=704x" + std::to_string(s.height) + ":r=" + s.rate),
                  std::string::npos)
            << graph;
        // The first size is the background's, so line i has its size at i + 1 but its position at
        // i.
        const std::vector<std::string> sizes = All(graph, "s=([0-9]+x[0-9]+):r");
        const std::vector<std::string> xs = All(graph, "overlay=x=([0-9]+)");
        const std::vector<std::string> ys = All(graph, "overlay=x=[0-9]+:y=([0-9]+)");
        ASSERT_EQ(sizes.size(), n + 3);  // the background, the heading, "Play all", the tracks
        // The patterns take digits only, so a negative position would not match and the count
        // would fall short here.
        ASSERT_EQ(xs.size(), n + 2);
        ASSERT_EQ(ys.size(), n + 2);
        for (std::size_t i = 0; i < xs.size(); ++i) {
            const std::string &size = sizes[i + 1];
            const int w = std::stoi(size.substr(0, size.find('x')));
            const int h = std::stoi(size.substr(size.find('x') + 1));
            // Whole-number division gives 70 at the sides, so a line lies between x = 70 and 634.
            // From top to bottom that is 57 to 519 for PAL and 48 to 432 for NTSC.
            EXPECT_GE(std::stoi(xs[i]), 704 / 10);
            EXPECT_GE(std::stoi(ys[i]), s.height / 10);
            EXPECT_LE(std::stoi(xs[i]) + w, 704 - 704 / 10) << n << " tracks, line " << i;
            EXPECT_LE(std::stoi(ys[i]) + h, s.height - s.height / 10) << n << " tracks, line " << i;
            if (n <= 35) {
                EXPECT_GE(h, 27) << n << " tracks: letters of 18 lines or more";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Standards, SvcdStill,
                         testing::Values(Standard{TvStandard::Pal, 576, "25"},
                                         Standard{TvStandard::Ntsc, 480, "30000/1001"}));

struct LineCase {
    const char *name;
    // Counted in characters, not bytes, and the ellipsis is one of them.
    std::size_t most;
    const char *line;
};

TEST(SvcdListLine, OneLineCutWithAnEllipsisOnWholeCharacters) {
    // Blanks and control characters are joined to single spaces and trimmed before the length is
    // measured. "eleven 11!!" has 11 characters, so a limit of 10 keeps nine and adds the
    // ellipsis. "cut at    space" becomes "cut at space" first, and a limit of 7 keeps "cut at".
    const LineCase cases[] = {
        {"plain", 10, "plain"},
        {"  two\n\nlines\r\n", 20, "two lines"},
        {"tab\there\x7f", 20, "tab here"},
        {"exactly10!", 10, "exactly10!"},
        {"eleven 11!!", 10, "eleven 11…"},
        {"cut at    space", 7, "cut at…"},
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 3, "\xc3\xa9\xc3\xa9…"},
        {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xa7\xe3\x81\x99", 4,
         "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e…"},
        {"\n\n", 5, ""},
    };
    for (const LineCase &c : cases) {
        EXPECT_EQ(SvcdListLine(c.name, c.most), c.line) << c.name;
    }
    EXPECT_EQ(SvcdListLine(std::string(300, 'x'), 40), std::string(39, 'x') + "…");
}

TEST(SvcdEntries, InsideTheTrackSortedOnceEachAndCapped) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Of these ten, -5 and 0 are not after the start, NaN and infinity are no times, and 1e9 is
    // past the end. 60.0001 is the same as 60 to the millisecond, and 599.9996 rounds to the end
    // itself.
    SvcdTrack track{"t.mpg", "t", {300, -5, 0, 60, nan, 60.0001, 120, inf, 599.9996, 1e9}, 600};
    EXPECT_EQ(SvcdEntries(track, 100), (std::vector<double>{60, 120, 300}));
    // The cap applies after sorting, so the earliest entries stay.
    EXPECT_EQ(SvcdEntries(track, 2), (std::vector<double>{60, 120}));
    track.seconds = 0;  // unknown length: only the start and what cannot be a time go
    // 599.9996 comes back as exactly 600, which shows the rounding to milliseconds.
    EXPECT_EQ(SvcdEntries(track, 100), (std::vector<double>{60, 120, 300, 600, 1e9}));
}

TEST(SvcdNavigation, EntriesWrittenWithAPointAndCappedForTheDisc) {
    std::vector<SvcdTrack> tracks = Tracks(2);
    // Given out of order on purpose; they must come out sorted and with three decimals.
    tracks[0].entries = {90.5, 1.25};
    std::string xml = SvcdNavigationOf(1, "disc-1", tracks, TvStandard::Pal).xml;
    EXPECT_EQ(All(xml, "<entry id=\"entry-1-[0-9]+\">([^<]*)</entry>"),
              (std::vector<std::string>{"1.250", "90.500"}));
    EXPECT_TRUE(All(xml, "<entry id=\"entry-2-[0-9]+\">([^<]*)</entry>").empty());

    // 500 entries a disc, the tracks' starts among them.
    for (SvcdTrack &track : tracks) {
        // These run from 5 to 2000 seconds in both tracks. The tracks' length is unknown, so none
        // is dropped for lying past the end, and together they exceed the disc's limit.
        for (int i = 1; i <= 400; ++i) {
            track.entries.push_back(i * 5.0);
        }
    }
    xml = SvcdNavigationOf(1, "disc-1", tracks, TvStandard::Pal).xml;
    // Two of the places go to the starts of the two tracks, which are not written as entries.
    EXPECT_EQ(All(xml, "<entry id=\"([^\"]+)\"").size(), handoff::kMostSvcdEntries - 2);
    const std::vector<std::string> ids = All(xml, "<entry id=\"([^\"]+)\"");
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
}

}  // namespace
