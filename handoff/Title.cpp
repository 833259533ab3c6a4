/*
 * Works out what the disc keeps of a title: its menu name, its audio tracks and its chapter
 * starts. The functions read the title without changing it and return new values; the spacing of
 * the chapters is left to ChapterStarts.
 */
#include "handoff/Title.h"

#include <algorithm>

#include "handoff/Chapters.h"

namespace handoff {

std::string MenuName(const Title &title) {
    if (!title.name.empty()) {
        return title.name;
    }
    std::string name = title.file.substr(title.file.find_last_of('/') + 1);
    const std::size_t dot = name.rfind('.');
    // A dot in front is part of the name: ".mpg" stays whole, while "a.b.mpg" becomes "a.b".
    if (dot != std::string::npos && dot > 0) {
        name.resize(dot);
    }
    return name;
}

int MostAudioTracks(calc::MediaId media) {
    return media == calc::MediaId::SVCD ? 2 : 8;
}

std::vector<TitleAudio> KeptAudio(const Title &title, calc::MediaId media, std::optional<int> asked,
                                  int fallback) {
    if (!title.audio) {
        // Neither the asked number nor the medium's limit lowers the fallback here; a negative one
        // gives no tracks.
        return std::vector<TitleAudio>(static_cast<std::size_t>(std::max(fallback, 0)));
    }
    std::vector<TitleAudio> kept = *title.audio;
    // Five tracks on an SVCD with 3 asked: min(2, 3) keeps the first 2.
    const int most = std::min(MostAudioTracks(media), asked.value_or(MostAudioTracks(media)));
    if (kept.size() > static_cast<std::size_t>(std::max(most, 0))) {
        kept.resize(static_cast<std::size_t>(std::max(most, 0)));
    }
    return kept;
}

std::vector<std::chrono::milliseconds> TitleChapters(const Title &title,
                                                     std::optional<double> minutes,
                                                     double defaultMinutes) {
    ChapterInputs inputs;
    inputs.length = std::chrono::milliseconds(title.milliseconds);
    for (std::int64_t start : title.chapterMs) {
        inputs.ownStarts.emplace_back(start);
    }
    inputs.minutes = minutes;
    inputs.defaultMinutes = defaultMinutes;
    return ChapterStarts(inputs);
}

}  // namespace handoff
