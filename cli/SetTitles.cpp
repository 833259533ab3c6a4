#include "cli/SetTitles.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "text/Quantity.h"
#include "text/Translate.h"

namespace cli {

namespace {

using text::Fixed;
using text::Message;
using text::Say;
using text::Verbatim;
using Milliseconds = std::chrono::milliseconds;
using Kind = handoff::SubtitleTrack::Kind;

Json Seconds(Milliseconds at) {
    if (at.count() % 1000 == 0) {
        return at.count() / 1000;
    }
    return static_cast<double>(at.count()) / 1000;
}

const char *KindName(Kind kind) {
    switch (kind) {
        case Kind::SubRip:
            return "subrip";
        case Kind::Ass:
            return "ass";
        case Kind::WebVtt:
            return "webvtt";
        case Kind::MovText:
            return "mov_text";
        case Kind::DvdPicture:
            return "dvd";
        case Kind::Pgs:
            return "pgs";
        case Kind::Dvb:
            return "dvb";
        case Kind::Unknown:
            break;
    }
    return "unknown";
}

// A language code as the lines show it; one the source does not name is "unknown".
Message Language(const std::string &code) {
    // TRANSLATORS: A track whose language the source does not say.
    return code.empty() ? Say("unknown") : Verbatim(code);
}

Message Joined(const Message &list, const Message &one) {
    return list.Empty() ? one : Fixed("%1, %2", {list, one});
}

Message AudioPart(const std::vector<handoff::TitleAudio> &audio) {
    if (audio.empty()) {
        // TRANSLATORS: A title without sound.
        return Say("no audio");
    }
    Message list;
    for (const handoff::TitleAudio &track : audio) {
        list = Joined(list, Language(track.language));
    }
    // TRANSLATORS: %1 lists the languages of a title's audio tracks: "en, de".
    return Say("audio %1", {list});
}

Message SubtitlesPart(const std::vector<handoff::SubtitleTrack> &tracks) {
    Message list;
    for (const handoff::SubtitleTrack &track : tracks) {
        const Message language = Language(track.language.value_or(""));
        // TRANSLATORS: A subtitle track marked forced: shown without the viewer asking, for the
        // lines in a foreign language. %1 is its language code ("de").
        list = Joined(list, track.forced ? Say("%1 (forced)", {language}) : language);
    }
    // TRANSLATORS: %1 lists the languages of a title's subtitle tracks: "en, de (forced)".
    return Say("subtitles %1", {list});
}

}  // namespace

void AddTitleJson(const handoff::DiscJob &job, std::size_t title, Json &json) {
    json["chapters"] = Json::array();
    for (const Milliseconds start : handoff::TitleChapters(job, title)) {
        json["chapters"].push_back(Seconds(start));
    }
    json["audio"] = Json::array();
    for (const handoff::TitleAudio &track : handoff::KeptAudio(job, title)) {
        json["audio"].push_back(track.language.empty() ? Json(nullptr) : Json(track.language));
    }
    json["subtitles"] = Json::array();
    for (const handoff::SubtitleTrack &track : job.titles.at(title).subtitles) {
        json["subtitles"].push_back(
            {{"language", track.language ? Json(*track.language) : Json(nullptr)},
             {"kind", KindName(track.kind)},
             {"forced", track.forced},
             {"default", track.isDefault}});
    }
}

std::string TitleDetailLines(const handoff::DiscJob &job, std::size_t title) {
    const handoff::Title &source = job.titles.at(title);
    Message streams = AudioPart(handoff::KeptAudio(job, title));
    if (!source.subtitles.empty()) {
        streams = Fixed("%1; %2", {streams, SubtitlesPart(source.subtitles)});
    }
    std::string lines = "     " + streams.Local() + "\n";
    if (source.longerTrackMs) {
        lines += "     " +
                 // TRANSLATORS: %1 and %2 are running times (hours:minutes:seconds): the file's,
                 // which a subtitle or audio track makes longer, and the picture's own.
                 Say("A track runs to %1, past the picture: the title is planned at the "
                     "picture's %2.",
                     {text::ClockMilliseconds(Milliseconds(*source.longerTrackMs)),
                      text::ClockMilliseconds(Milliseconds(source.milliseconds))})
                     .Local() +
                 "\n";
    }
    return lines;
}

std::vector<Message> SubtitleWarningLines(const handoff::DiscJob &job) {
    std::vector<Message> lines;
    for (const Message &warning : handoff::SubtitleWarnings(job)) {
        // TRANSLATORS: %1 is a sentence about a title's subtitles; the plan goes on without
        // what it names.
        lines.push_back(Say("warning: %1", {warning}));
    }
    return lines;
}

Json MenuJson(const handoff::DiscJob &job, int disc) {
    if (!handoff::DiscHasMenu(job, disc)) {
        return nullptr;
    }
    if (job.media == calc::MediaId::SVCD) {
        return {{"pages", 1}};
    }
    const handoff::DvdDisc dvd = handoff::DvdDiscOf(job, disc);
    return {{"pages", dvd.menu ? dvd.menu->pages.size() : 0}};
}

std::string MenuLine(const handoff::DiscJob &job, int disc) {
    const bool menu = handoff::DiscHasMenu(job, disc);
    Message line;
    if (job.media == calc::MediaId::SVCD) {
        // TRANSLATORS: An SVCD's selection list: a still with a number for each title.
        line = menu ? Say("Selection list: 1 plays all, then a number for each title")
                    // TRANSLATORS: An SVCD without a selection list.
                    : Say("No selection list: the titles play one after another");
    } else if (job.media != calc::MediaId::DivX) {
        if (menu) {
            const auto pages = MenuJson(job, disc)["pages"].get<std::uint64_t>();
            line = text::SayPlural(
                // TRANSLATORS: A DVD's title menu, the still it starts with; %1 is its number of
                // pages.
                "Title menu: Play all and a button for each title, on %1 page",
                "Title menu: Play all and a button for each title, on %1 pages", pages,
                {Verbatim(std::to_string(pages))});
        } else {
            // TRANSLATORS: A DVD without a title menu.
            line = Say("No title menu: the titles play one after another");
        }
    }
    return line.Empty() ? std::string() : "  " + line.Local() + "\n";
}

}  // namespace cli
