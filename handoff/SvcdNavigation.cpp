#include "handoff/SvcdNavigation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "handoff/Xml.h"
#include "text/Message.h"

namespace handoff {
namespace {

using text::Say;

constexpr const char *kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char *kBackground = "0x1b2a49";
// The end of an MPEG video sequence: ffmpeg's raw MPEG-2 stops without it, and mplex makes
// nothing of a still that does not end with it.
constexpr char kSequenceEnd[] = {'\0', '\0', '\x01', '\xb7'};

// The picture of the list: an SVCD high-resolution still, the lines kept inside the area a
// television is sure to show (a tenth of each side).
struct Layout {
    int width = 704;
    int height = 576;
    const char *rate = "25";
    int columns = 1;
    int rows = 0;
    int fontSize = 0;
    std::size_t mostCharacters = 0;  // of a name in its column
};

Layout LayoutOf(std::size_t choices, TvStandard tv) {
    Layout layout;
    if (tv == TvStandard::Ntsc) {
        layout.height = 480;
        layout.rate = "30000/1001";
    }
    layout.columns = choices <= 10 ? 1 : choices <= 24 ? 2 : 3;
    layout.rows = static_cast<int>((choices + static_cast<std::size_t>(layout.columns) - 1) /
                                   static_cast<std::size_t>(layout.columns));
    const int usable = layout.height * 8 / 10;
    // The heading takes two rows; a row is 1.5 times the font's size.
    layout.fontSize = std::min(32, usable * 2 / (3 * (layout.rows + 2)));
    const int columnWidth = layout.width * 8 / 10 / layout.columns;
    // A character of DejaVu Sans takes about 0.6 of its size in running text (more in capitals
    // and wide letters: the rest is clipped at the column's edge); the number takes four.
    const int characters = columnWidth * 10 / (6 * layout.fontSize) - 4;
    layout.mostCharacters = static_cast<std::size_t>(std::max(characters, 4));
    return layout;
}

std::size_t Utf8Length(const std::string &text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// A path inside a filter's option: the characters the filter graph's parser gives a meaning.
std::string FilterEscaped(const std::string &text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '\\' || c == '\'' || c == ':' || c == ',' || c == ';' || c == '[' || c == ']') {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

std::string Seconds(double seconds) {
    char buffer[32];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed, 3);
    return error == std::errc() ? std::string(buffer, end) : "0";
}

// One line: its text from a file, drawn as it stands, on a strip of the background as wide as
// its column, so that a name wider than we guessed is clipped at the column's edge rather than
// run off the area a television shows.
std::string LineGraph(const std::string &file, int width, int height, const Layout &layout,
                      const char *colour) {
    return std::string("color=c=") + kBackground + ":s=" + std::to_string(width) + "x" +
           std::to_string(height) + ":r=" + layout.rate +
           ",format=yuv420p,drawtext=fontfile=" + FilterEscaped(kFont) +
           ":textfile=" + FilterEscaped(file) + ":expansion=none:fontcolor=" + colour +
           ":fontsize=" + std::to_string(layout.fontSize) + ":x=0:y=0";
}

// The list's lines as files in the folder and the filter graph that draws them; its picture
// is the pad "list".
std::string ListGraph(const std::vector<std::string> &lines, const Layout &layout,
                      const std::string &folder, std::vector<FileToWrite> &writes) {
    const int left = layout.width / 10;
    const int top = layout.height / 10;
    const int row = layout.fontSize * 3 / 2;
    const int columnWidth = layout.width * 8 / 10 / layout.columns;
    std::string graph = std::string("color=c=") + kBackground +
                        ":s=" + std::to_string(layout.width) + "x" + std::to_string(layout.height) +
                        ":r=" + layout.rate + ",format=yuv420p[l]";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string file = folder + "/still-line-" + std::to_string(i) + ".txt";
        writes.push_back({file, lines[i]});
        int x = left;
        int y = top;
        int width = layout.width * 8 / 10;
        if (i > 0) {
            const int choice = static_cast<int>(i - 1);
            x += (choice / layout.rows) * columnWidth;
            y += (2 + choice % layout.rows) * row;
            width = columnWidth;
        }
        const std::string n = std::to_string(i);
        graph += ";" + LineGraph(file, width, row, layout, i == 0 ? "0xffd76e" : "white") + "[t" +
                 n + "];[l][t" + n + "]overlay=x=" + std::to_string(x) + ":y=" + std::to_string(y) +
                 (i + 1 == lines.size() ? "[list]" : "[l]");
    }
    return graph;
}

}  // namespace

std::string SvcdListLine(const std::string &name, std::size_t most) {
    std::string line;
    for (const char c : name) {
        const bool space = static_cast<unsigned char>(c) < 0x20 || c == ' ' || c == '\x7f';
        if (!space) {
            line += c;
        } else if (!line.empty() && line.back() != ' ') {
            line += ' ';
        }
    }
    while (!line.empty() && line.back() == ' ') {
        line.pop_back();
    }
    if (Utf8Length(line) <= most) {
        return line;
    }
    // Keep `most` - 1 characters, whole ones, and mark the cut.
    std::size_t kept = 0;
    std::size_t end = 0;
    for (; end < line.size(); ++end) {
        if ((static_cast<unsigned char>(line[end]) & 0xC0) != 0x80 && kept++ == most - 1) {
            break;
        }
    }
    line.resize(end);
    while (!line.empty() && line.back() == ' ') {
        line.pop_back();
    }
    return line + "…";
}

std::vector<double> SvcdEntries(const SvcdTrack &track, std::size_t most) {
    std::vector<double> entries;
    for (const double at : track.entries) {
        // Whole milliseconds, as the description writes them.
        const double rounded = std::round(at * 1000) / 1000;
        if (std::isfinite(rounded) && rounded > 0 &&
            (track.seconds <= 0 || rounded < track.seconds)) {
            entries.push_back(rounded);
        }
    }
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    if (entries.size() > most) {
        entries.resize(most);
    }
    return entries;
}

namespace {

// A step of the disc's own, not of a title.
Step DiscStep(StepKind kind, int disc, std::string part) {
    Step step;
    step.kind = kind;
    step.disc = disc;
    step.part = std::move(part);
    return step;
}

// The list's lines: its heading, then each choice with its number.
std::vector<std::string> ListLines(const std::vector<SvcdTrack> &tracks, const Layout &layout) {
    const std::size_t headingCharacters =
        static_cast<std::size_t>(layout.width * 8 / 10 * 10 / (6 * layout.fontSize));
    std::vector<std::string> lines = {
        // TRANSLATORS: The heading of an SVCD's list of choices, drawn on the television; the
        // viewer presses a number on the remote control.
        SvcdListLine(Say("Press a number to choose").Local(), headingCharacters),
        // TRANSLATORS: The first choice of a disc's list: plays every title in order.
        "1  " + SvcdListLine(Say("Play all").Local(), layout.mostCharacters)};
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        lines.push_back(std::to_string(i + 2) + "  " +
                        SvcdListLine(tracks[i].name, layout.mostCharacters));
    }
    return lines;
}

std::vector<Step> StillSteps(int disc, const std::string &folder,
                             const std::vector<SvcdTrack> &tracks, TvStandard tv,
                             const std::string &still) {
    const Layout layout = LayoutOf(tracks.size() + 1, tv);
    const std::vector<std::string> lines = ListLines(tracks, layout);
    Step picture = DiscStep(StepKind::Author, disc, "still-picture");
    const std::string drawn = folder + "/still-picture.m2v";
    picture.arguments = {"ffmpeg",
                         "-nostdin",
                         "-n",
                         "-filter_complex",
                         ListGraph(lines, layout, folder, picture.writes),
                         "-map",
                         "[list]",
                         "-frames:v",
                         "1",
                         "-c:v",
                         "mpeg2video",
                         "-q:v",
                         "2",
                         "-maxrate",
                         "2500k",
                         "-bufsize",
                         "1835008",
                         "-aspect",
                         "4:3",
                         "-f",
                         "mpeg2video",
                         drawn};
    picture.outputs = {drawn};

    // The same bytes with the sequence's end after them.
    Step ended = DiscStep(StepKind::Author, disc, "still-end");
    const std::string end = folder + "/still-end.bin";
    const std::string whole = folder + "/still.m2v";
    ended.writes = {{end, std::string(kSequenceEnd, sizeof kSequenceEnd)}};
    ended.arguments = {
        "ffmpeg", "-nostdin", "-n", "-f",   "data", "-i",   "concat:" + drawn + "|" + end,
        "-map",   "0",        "-c", "copy", "-f",   "data", whole};
    ended.outputs = {whole};

    Step muxed = DiscStep(StepKind::Author, disc, "still");
    muxed.arguments = {"mplex", "-f", "7", "-o", still, whole};
    muxed.outputs = {still};
    return {picture, ended, muxed};
}

std::string ItemsXml(const std::vector<SvcdTrack> &tracks, const std::string &still) {
    std::string xml = "  <segment-items>\n    <segment-item src=\"" + XmlEscaped(still) +
                      "\" id=\"list-still\"/>\n  </segment-items>\n  <sequence-items>\n";
    std::size_t entriesLeft = kMostSvcdEntries - tracks.size();
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        const std::vector<double> entries = SvcdEntries(tracks[i], entriesLeft);
        entriesLeft -= entries.size();
        xml +=
            "    <sequence-item src=\"" + XmlEscaped(tracks[i].file) + "\" id=\"track-" + n + "\"";
        if (entries.empty()) {
            xml += "/>\n";
            continue;
        }
        xml += ">\n";
        for (std::size_t e = 0; e < entries.size(); ++e) {
            xml += "      <entry id=\"entry-" + n + "-" + std::to_string(e + 1) + "\">" +
                   Seconds(entries[e]) + "</entry>\n";
        }
        xml += "    </sequence-item>\n";
    }
    return xml + "  </sequence-items>\n";
}

// A list of tracks that comes back to the selection when it ends or on the remote's return.
std::string PlaylistXml(const std::string &id, std::size_t first, std::size_t last) {
    std::string xml = "    <playlist id=\"" + id +
                      "\">\n      <next ref=\"list\"/>\n      <return ref=\"list\"/>\n" +
                      "      <wait>0</wait>\n";
    for (std::size_t i = first; i <= last; ++i) {
        xml += "      <play-item ref=\"track-" + std::to_string(i) + "\"/>\n";
    }
    return xml + "    </playlist>\n";
}

// The selection comes first, so that the disc starts with it; it waits for a number, and the
// remote's play key without one plays all.
std::string PbcXml(std::size_t tracks) {
    std::string xml =
        "  <pbc>\n    <selection id=\"list\">\n      <bsn>1</bsn>\n"
        "      <default ref=\"play-all\"/>\n      <wait>-1</wait>\n"
        "      <loop jump-timing=\"immediate\">1</loop>\n"
        "      <play-item ref=\"list-still\"/>\n      <select ref=\"play-all\"/>\n";
    for (std::size_t i = 1; i <= tracks; ++i) {
        xml += "      <select ref=\"play-" + std::to_string(i) + "\"/>\n";
    }
    xml += "    </selection>\n" + PlaylistXml("play-all", 1, tracks);
    for (std::size_t i = 1; i <= tracks; ++i) {
        xml += PlaylistXml("play-" + std::to_string(i), i, i);
    }
    return xml + "  </pbc>\n";
}

}  // namespace

SvcdNavigation SvcdNavigationOf(int disc, const std::string &folder,
                                const std::vector<SvcdTrack> &tracks, TvStandard tv) {
    if (tracks.empty() || tracks.size() > kMostSvcdListTracks) {
        throw std::invalid_argument("an SVCD's selection list takes 1 to 98 tracks, not " +
                                    std::to_string(tracks.size()));
    }
    SvcdNavigation navigation;
    navigation.stillFile = folder + "/still.mpg";
    navigation.xmlFile = folder + "/videocd.xml";
    navigation.still = StillSteps(disc, folder, tracks, tv, navigation.stillFile);
    const std::string volume = "DISC_" + std::to_string(disc);
    navigation.xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE videocd PUBLIC \"-//GNU//DTD VideoCD//EN\" "
        "\"http://www.gnu.org/software/vcdimager/videocd.dtd\">\n"
        "<videocd xmlns=\"http://www.gnu.org/software/vcdimager/1.0/\" class=\"svcd\" "
        "version=\"1.0\">\n  <info>\n    <album-id>" +
        volume +
        "</album-id>\n    <volume-count>1</volume-count>\n"
        "    <volume-number>1</volume-number>\n    <restriction>0</restriction>\n  </info>\n"
        "  <pvd>\n    <volume-id>" +
        volume + "</volume-id>\n    <system-id>CD-RTOS CD-BRIDGE</system-id>\n  </pvd>\n" +
        ItemsXml(tracks, navigation.stillFile) + PbcXml(tracks.size()) + "</videocd>\n";
    return navigation;
}

Step SvcdImageStep(int disc, const SvcdNavigation &navigation, const std::string &bin,
                   const std::string &cue) {
    Step step = DiscStep(StepKind::Image, disc, {});
    step.writes = {{navigation.xmlFile, navigation.xml}};
    step.arguments = {"vcdxbuild", "-c", cue, "-b", bin, "--", navigation.xmlFile};
    step.outputs = {bin, cue};
    return step;
}

}  // namespace handoff
