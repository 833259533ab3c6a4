#include "handoff/DvdNavigation.h"

#include <algorithm>
#include <stdexcept>
#include <tuple>

#include "handoff/Chapters.h"
#include "handoff/Xml.h"

namespace handoff {

namespace {

// Only what dvdauthor reads as a language: two lowercase letters.
bool IsLanguage(const std::string &code) {
    return code.size() == 2 && code[0] >= 'a' && code[0] <= 'z' && code[1] >= 'a' && code[1] <= 'z';
}

std::string LanguageAttribute(const std::string &code) {
    return IsLanguage(code) ? " lang=\"" + code + "\"" : "";
}

std::string AudioElement(const AudioStream &audio) {
    const bool known = audio.codec == "ac3" || audio.codec == "mp2";
    return "      <audio" + (known ? " format=\"" + audio.codec + "\"" : std::string()) +
           LanguageAttribute(audio.language) + "/>\n";
}

std::string Number(std::size_t value) {
    return std::to_string(value);
}

// What a player needs of the commands at a title's start (libdvdnav leaves the choice to the
// disc): the stream of the language the player prefers (SPRM 18, two letters as a 16-bit
// number), shown; else a forced stream, chosen but not shown, so that its forced pictures
// appear without the viewer asking. Empty when there is nothing to choose.
std::string SubtitleCommands(const std::vector<SubpictureStream> &streams) {
    std::string commands;
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < streams.size(); ++i) {
        const std::string &code = streams[i].language;
        if (!IsLanguage(code) || std::find(seen.begin(), seen.end(), code) != seen.end()) {
            continue;
        }
        seen.push_back(code);
        commands += "if (s18 eq " + Number(static_cast<std::size_t>(code[0]) << 8 | code[1]) +
                    ") subtitle = " + Number(64 + i) + "; else ";
    }
    const auto forced = std::find_if(streams.begin(), streams.end(),
                                     [](const SubpictureStream &s) { return s.forced; });
    if (forced != streams.end()) {
        return commands +
               "subtitle = " + Number(static_cast<std::size_t>(forced - streams.begin())) + ";";
    }
    // Without a forced stream, no language: the player's own choice stands.
    return commands.empty() ? commands : commands.substr(0, commands.size() - 6);
}

}  // namespace

std::string SubpictureElement(const SubpictureStream &stream, std::size_t index, bool wide) {
    std::string xml = "      <subpicture" + LanguageAttribute(stream.language) +
                      (stream.forced ? " content=\"forced\"" : "");
    if (!wide) {
        return xml + "/>\n";
    }
    const std::string id = Number(index);
    return xml + "><stream mode=\"widescreen\" id=\"" + id +
           "\"/><stream mode=\"letterbox\" id=\"" + id + "\"/></subpicture>\n";
}

namespace {

// Titles one VMGM program chain can start: each costs dvdauthor two commands, and a chain has
// at most 128.
constexpr std::size_t kStartsPerChain = 40;

std::size_t Chains(std::size_t titles) {
    return (titles + kStartsPerChain - 1) / kStartsPerChain;
}

// What the VMGM's first chain runs on entry: on to the chain that starts the title g1 names,
// if any. Those chains follow the menu's pages (or the one chain of a disc without a menu).
std::string ToStarts(std::size_t titles, std::size_t firstChain) {
    std::string pre;
    for (std::size_t chain = Chains(titles); chain-- > 0;) {
        pre += "if (g1 gt " + Number(chain * kStartsPerChain) + ") jump menu " +
               Number(firstChain + chain) + "; ";
    }
    return pre;
}

// The chains that start a title: g1 cleared first, so that the menu shows when it comes back.
std::string StartChains(const std::vector<int> &numbers) {
    std::string xml;
    for (std::size_t first = 0; first < numbers.size(); first += kStartsPerChain) {
        xml += "      <pgc>\n        <pre>g2 = g1; g1 = 0; ";
        for (std::size_t i = first; i < numbers.size() && i < first + kStartsPerChain; ++i) {
            xml +=
                "if (g2 eq " + Number(i + 1) + ") jump title " + std::to_string(numbers[i]) + "; ";
        }
        xml += "</pre>\n        <post>jump menu 1;</post>\n      </pgc>\n";
    }
    return xml;
}

// The end of the title at `index` in the disc's order.
std::string PostCommands(std::size_t index, std::size_t count, bool menu) {
    const bool last = index + 1 == count;
    if (!menu) {
        return last ? "exit;" : "g1 = " + Number(index + 2) + "; call vmgm menu 1;";
    }
    if (last) {
        return "g0 = 0; call vmgm menu 1;";
    }
    return "if (g0 eq 1) { g1 = " + Number(index + 2) + "; } call vmgm menu 1;";
}

std::string ButtonCommands(const MenuButton &button, const std::vector<int> &numbers,
                           std::size_t page) {
    switch (button.action) {
        case ButtonAction::PlayAll:
            return "g0 = 1; g1 = 0; jump title " + std::to_string(numbers.front()) + ";";
        case ButtonAction::Title:
            return "g0 = 0; g1 = 0; jump title " + std::to_string(numbers[button.title]) + ";";
        case ButtonAction::Previous:
            return "jump menu " + Number(page - 1) + ";";
        case ButtonAction::Next:
            return "jump menu " + Number(page + 1) + ";";
    }
    return "";
}

std::string Vmgm(const DvdDisc &disc, const std::string &format, const std::vector<int> &numbers) {
    std::string xml = "  <vmgm>\n    <fpc>g0 = 0; g1 = " + std::string(disc.menu ? "0" : "1") +
                      "; jump menu 1;</fpc>\n    <menus>\n      <video format=\"" + format +
                      "\" aspect=\"4:3\"/>\n";
    const std::size_t pages = disc.menu ? disc.menu->pages.size() : 1;
    const std::string toStarts = ToStarts(numbers.size(), pages + 1);
    for (std::size_t page = 1; page <= pages; ++page) {
        xml += page == 1 ? "      <pgc entry=\"title\">\n        <pre>" + toStarts + "</pre>\n"
                         : "      <pgc>\n";
        if (!disc.menu) {
            // Reached only between titles, and after the last: the disc stops.
            xml += "        <post>exit;</post>\n      </pgc>\n";
            continue;
        }
        xml += "        <vob file=\"" + XmlEscaped(disc.menuFiles.at(page - 1)) +
               "\" pause=\"inf\"/>\n";
        for (const MenuButton &button : disc.menu->pages[page - 1].buttons) {
            xml += "        <button name=\"" + button.name + "\">" +
                   ButtonCommands(button, numbers, page) + "</button>\n";
        }
        xml += "      </pgc>\n";
    }
    return xml + StartChains(numbers) + "    </menus>\n  </vmgm>\n";
}

std::string TitleSet(const DvdDisc &disc, const std::vector<std::size_t> &set,
                     const std::string &format) {
    const DvdTitle &first = disc.titles[set.front()];
    const bool wide = first.aspect == Aspect::SixteenNine;
    std::string xml = "  <titleset>\n    <titles>\n      <video format=\"" + format +
                      "\" aspect=\"" + AspectName(first.aspect) + "\"" +
                      (wide ? " widescreen=\"nopanscan\"" : "") + "/>\n";
    for (const AudioStream &audio : first.audio) {
        xml += AudioElement(audio);
    }
    for (std::size_t i = 0; i < first.subpictures.size(); ++i) {
        xml += SubpictureElement(first.subpictures[i], i, wide);
    }
    const std::string choose = SubtitleCommands(first.subpictures);
    for (const std::size_t index : set) {
        const DvdTitle &title = disc.titles[index];
        xml += "      <pgc>\n";
        xml += choose.empty() ? "" : "        <pre>" + choose + "</pre>\n";
        xml += "        <vob file=\"" + XmlEscaped(title.file) + "\"";
        if (!title.chapters.empty()) {
            xml += " chapters=\"" + DvdAuthorChapters(title.chapters) + "\"";
        }
        xml += "/>\n        <post>" +
               PostCommands(index, disc.titles.size(), disc.menu.has_value()) +
               "</post>\n      </pgc>\n";
    }
    return xml + "    </titles>\n  </titleset>\n";
}

}  // namespace

std::vector<std::vector<std::size_t>> TitleSets(const std::vector<DvdTitle> &titles) {
    std::vector<std::vector<std::size_t>> sets;
    const auto key = [&](std::size_t i) {
        return std::tie(titles[i].aspect, titles[i].audio, titles[i].subpictures);
    };
    for (std::size_t i = 0; i < titles.size(); ++i) {
        bool placed = false;
        for (std::vector<std::size_t> &set : sets) {
            if (key(set.front()) == key(i)) {
                set.push_back(i);
                placed = true;
                break;
            }
        }
        if (!placed) {
            sets.push_back({i});
        }
    }
    return sets;
}

std::vector<int> DiscTitleNumbers(const std::vector<std::vector<std::size_t>> &sets,
                                  std::size_t titles) {
    std::vector<int> numbers(titles, 0);
    int next = 1;
    for (const std::vector<std::size_t> &set : sets) {
        for (const std::size_t index : set) {
            numbers.at(index) = next++;
        }
    }
    return numbers;
}

std::string DvdNavigationXml(const DvdDisc &disc) {
    if (disc.titles.empty() || disc.titles.size() > kMaxDiscTitles) {
        throw std::invalid_argument("a DVD holds 1 to 99 titles");
    }
    if (disc.menu && disc.menuFiles.size() != disc.menu->pages.size()) {
        throw std::invalid_argument("every page of a menu needs its file");
    }
    const std::string format = disc.tv == TvStandard::Ntsc ? "ntsc" : "pal";
    const std::vector<std::vector<std::size_t>> sets = TitleSets(disc.titles);
    const std::vector<int> numbers = DiscTitleNumbers(sets, disc.titles.size());
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dvdauthor dest=\"" +
                      XmlEscaped(disc.dest) + "\" jumppad=\"no\">\n" + Vmgm(disc, format, numbers);
    for (const std::vector<std::size_t> &set : sets) {
        xml += TitleSet(disc, set, format);
    }
    return xml + "</dvdauthor>\n";
}

}  // namespace handoff
