#include "disc/Expect.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace disc {
namespace {

using text::Message;
using text::Say;
using text::Verbatim;

Message Number(std::size_t n) {
    return Verbatim(std::to_string(n));
}

std::optional<Message> MenuDifference(const DvdInfo &read, const handoff::DvdDisc &planned) {
    if (planned.menu && !HasPlayAll(read)) {
        // TRANSLATORS: Part of a sentence saying how a made DVD differs from its plan.
        return Say("it does not start in a menu whose first button plays every title");
    }
    if (!planned.menu && read.startsInMenu) {
        // TRANSLATORS: Part of a sentence saying how a made DVD differs from its plan.
        return Say("it starts in a menu, though none was planned");
    }
    if (!planned.menu && read.ending != Ending::Stop) {
        // TRANSLATORS: Part of a sentence saying how a made DVD differs from its plan.
        return Say("its titles do not play one after another and stop");
    }
    if (read.titles.size() != planned.titles.size()) {
        // TRANSLATORS: Part of a sentence saying how a made DVD differs from its plan; %1 and
        // %2 are numbers of titles.
        return Say("it holds %1 titles where %2 were planned",
                   {Number(read.titles.size()), Number(planned.titles.size())});
    }
    return std::nullopt;
}

const TitleSet *SetOf(const DvdInfo &read, const Title &title) {
    for (const TitleSet &set : read.titleSets) {
        if (set.number == title.titleSet) {
            return &set;
        }
    }
    return nullptr;
}

std::vector<std::string> Languages(const TitleSet &set) {
    std::vector<std::string> languages;
    for (const AudioTrack &track : set.audio) {
        languages.push_back(track.language);
    }
    return languages;
}

std::optional<Message> TitleDifference(const Title &title, const TitleSet *set,
                                       const handoff::DvdTitle &planned) {
    const Message number = Number(static_cast<std::size_t>(title.number));
    if (static_cast<std::size_t>(title.chapters) != planned.chapters.size()) {
        // TRANSLATORS: Part of a sentence saying how a made DVD differs from its plan; %1 is a
        // title's number, %2 and %3 numbers of chapters.
        return Say("title %1 has %2 chapters where %3 were planned",
                   {number, Number(static_cast<std::size_t>(title.chapters)),
                    Number(planned.chapters.size())});
    }
    const bool wide = planned.aspect == handoff::Aspect::SixteenNine;
    if (set == nullptr || (set->shape == Shape::Wide) != wide) {
        // TRANSLATORS: Part of a sentence saying how a made DVD differs from its plan; %1 is a
        // title's number, %2 a picture shape ("16:9").
        return Say("title %1 is not marked %2", {number, Verbatim(AspectName(planned.aspect))});
    }
    std::vector<std::string> languages;
    for (const handoff::AudioStream &stream : planned.audio) {
        languages.push_back(stream.language);
    }
    if (Languages(*set) != languages) {
        // TRANSLATORS: Part of a sentence saying how a made DVD differs from its plan; %1 is a
        // title's number.
        return Say("title %1 does not have the audio tracks and languages planned", {number});
    }
    std::vector<std::pair<std::string, bool>> subtitles;
    for (const Subpicture &stream : set->subpictures) {
        subtitles.emplace_back(stream.language, stream.forced);
    }
    std::vector<std::pair<std::string, bool>> plannedSubtitles;
    for (const handoff::SubpictureStream &stream : planned.subpictures) {
        plannedSubtitles.emplace_back(stream.language, stream.forced);
    }
    if (subtitles != plannedSubtitles) {
        // TRANSLATORS: Part of a sentence saying how a made DVD differs from its plan; %1 is a
        // title's number.
        return Say(
            "title %1 does not have the subtitle streams, languages and forced marks "
            "planned",
            {number});
    }
    return std::nullopt;
}

}  // namespace

std::optional<Message> Mismatch(const DvdInfo &read, const handoff::DvdDisc &planned) {
    std::optional<Message> difference = MenuDifference(read, planned);
    if (!difference) {
        const std::vector<int> numbers =
            handoff::DiscTitleNumbers(handoff::TitleSets(planned.titles), planned.titles.size());
        for (std::size_t i = 0; i < planned.titles.size() && !difference; ++i) {
            for (const Title &title : read.titles) {
                if (title.number == numbers[i]) {
                    difference = TitleDifference(title, SetOf(read, title), planned.titles[i]);
                }
            }
        }
    }
    if (!difference) {
        return std::nullopt;
    }
    // TRANSLATORS: %1 is a disc image's file name; %2 says how it differs from its plan.
    return Say("%1 does not play as planned: %2",
               {Say("'%1'", {Verbatim(read.name)}), *difference});
}

}  // namespace disc
