// The one line that says what a player shows of a disc.
#include "disc/Dvd.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace disc {
namespace {

using text::Message;

Message Number(std::uint64_t n) {
    return text::Verbatim(std::to_string(n));
}

// Every title of the disc once, in the disc's order.
bool EveryTitleInOrder(const DvdInfo &info) {
    std::vector<int> all;
    for (const Title &title : info.titles) {
        all.push_back(title.number);
    }
    return !all.empty() && info.firstButtonPlays == all;
}

Message MenuPart(const DvdInfo &info) {
    const std::uint64_t titles = info.titles.size();
    if (info.startsInMenu && HasPlayAll(info)) {
        // TRANSLATORS: What a DVD starts with: a menu whose first button plays every title.
        return text::SayPlural("menu with Play all and %1 title",
                               "menu with Play all and %1 titles", titles, {Number(titles)});
    }
    if (info.startsInMenu) {
        const auto buttons = static_cast<std::uint64_t>(info.firstMenuButtons);
        // TRANSLATORS: What a DVD starts with: a menu of %1 buttons.
        return text::SayPlural("menu with %1 button", "menu with %1 buttons", buttons,
                               {Number(buttons)});
    }
    const bool inOrder = info.ending == Ending::Stop && EveryTitleInOrder(info);
    // TRANSLATORS: What a DVD without a menu does: plays its titles in order, then stops.
    return inOrder ? text::Say("no menu, the titles play one after another")
                   // TRANSLATORS: A DVD that starts in no menu.
                   : text::Say("no menu");
}

Message AudioPart(const DvdInfo &info) {
    std::vector<std::string> languages;
    bool any = false;
    for (const TitleSet &set : info.titleSets) {
        for (const AudioTrack &track : set.audio) {
            any = true;
            if (std::find(languages.begin(), languages.end(), track.language) == languages.end()) {
                languages.push_back(track.language);
            }
        }
    }
    if (!any) {
        // TRANSLATORS: A DVD none of whose titles has sound.
        return text::Say("no audio");
    }
    Message list;
    for (const std::string &name : languages) {
        const Message one = name.empty()
                                // TRANSLATORS: An audio track whose language the disc does not say.
                                ? text::Say("unknown")
                                : text::Verbatim(name);
        list = list.Empty() ? one : text::Fixed("%1, %2", {list, one});
    }
    // TRANSLATORS: %1 lists the languages of a DVD's audio tracks: "en, de".
    return text::Say("audio %1", {list});
}

// The subtitle languages a player's subtitle button offers, forced streams marked; empty when
// the disc has none.
Message SubtitlePart(const DvdInfo &info) {
    std::vector<Message> names;
    std::vector<std::pair<std::string, bool>> seen;
    for (const TitleSet &set : info.titleSets) {
        for (const Subpicture &stream : set.subpictures) {
            const std::pair<std::string, bool> key{stream.language, stream.forced};
            if (std::find(seen.begin(), seen.end(), key) != seen.end()) {
                continue;
            }
            seen.push_back(key);
            const Message name =
                stream.language.empty() ? text::Say("unknown") : text::Verbatim(stream.language);
            // TRANSLATORS: A subtitle stream shown without the viewer asking for it, as in
            // "subtitles en, de (forced)"; %1 is its language code.
            names.push_back(stream.forced ? text::Say("%1 (forced)", {name}) : name);
        }
    }
    Message list;
    for (const Message &name : names) {
        list = list.Empty() ? name : text::Fixed("%1, %2", {list, name});
    }
    // TRANSLATORS: %1 lists the languages of a DVD's subtitle streams: "en, de (forced)".
    return names.empty() ? Message() : text::Say("subtitles %1", {list});
}

}  // namespace

bool HasPlayAll(const DvdInfo &info) {
    return info.startsInMenu && info.ending == Ending::Menu && EveryTitleInOrder(info);
}

Message Summary(const DvdInfo &info) {
    int chapters = 0;
    for (const Title &title : info.titles) {
        chapters += title.chapters;
    }
    const std::uint64_t titles = info.titles.size();
    const auto parts = static_cast<std::uint64_t>(chapters);
    // TRANSLATORS: The titles of a DVD: its films or episodes, each chosen from the menu.
    const Message titleCount = text::SayPlural("%1 title", "%1 titles", titles, {Number(titles)});
    const Message chapterCount = text::SayPlural(
        // TRANSLATORS: The chapters of a DVD's titles, the places a player's skip button reaches.
        "%1 chapter", "%1 chapters", parts, {Number(parts)});
    const Message counts = text::Fixed("%1, %2", {titleCount, chapterCount});
    // TRANSLATORS: What a player shows of a made DVD: %1 the image's file name, %2 its menu
    // ("menu with Play all and 3 titles"), %3 its titles and chapters ("3 titles, 9 chapters"),
    // %4 its audio ("audio en, de").
    const Message subtitles = SubtitlePart(info);
    if (subtitles.Empty()) {
        return text::Say("%1: %2; %3; %4",
                         {text::Verbatim(info.name), MenuPart(info), counts, AudioPart(info)});
    }
    // TRANSLATORS: As "%1: %2; %3; %4", with %5 the subtitles ("subtitles en, de (forced)").
    return text::Say("%1: %2; %3; %4; %5", {text::Verbatim(info.name), MenuPart(info), counts,
                                            AudioPart(info), subtitles});
}

}  // namespace disc
