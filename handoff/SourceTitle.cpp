/*
 * Turns the reader's findings about one file into a Title. Times go from microseconds to
 * milliseconds, codec names become track kinds and language codes become two-letter ones. Streams
 * keep the reader's order, since a subtitle track is later addressed by its position among the
 * subtitle streams.
 */
#include "handoff/SourceTitle.h"

#include <array>
#include <string_view>
#include <utility>

#include "lang/Language.h"

namespace handoff {

namespace {

std::int64_t Milliseconds(std::int64_t microseconds) {
    // Rounds to the nearest millisecond: 1499500 gives 1500, where plain division would give 1499.
    return (microseconds + 500) / 1000;
}

std::string TwoLetterOrNone(const std::string &code) {
    return code.empty() ? std::string() : lang::TwoLetterCode(code).value_or(std::string());
}

}  // namespace

SubtitleTrack::Kind SubtitleKindOf(const std::string &codec) {
    using K = SubtitleTrack::Kind;
    static constexpr std::array<std::pair<std::string_view, K>, 8> kKinds{{
        {"subrip", K::SubRip},
        {"srt", K::SubRip},
        {"ass", K::Ass},
        {"ssa", K::Ass},
        {"webvtt", K::WebVtt},
        {"mov_text", K::MovText},
        {"dvd_subtitle", K::DvdPicture},
        {"hdmv_pgs_subtitle", K::Pgs},
    }};
    for (const auto &[name, kind] : kKinds) {
        if (codec == name) {
            return kind;
        }
    }
    // The comparison is exact, case included. A codec not named here becomes Unknown, which
    // ChooseSubtitles leaves out with a warning.
    return codec == "dvb_subtitle" ? K::Dvb : K::Unknown;
}

Title TitleOf(const media::FileInfo &info, const std::string &file) {
    Title title;
    title.file = file;
    // To the millisecond, as read: whole seconds would cost a short clip a few per cent.
    title.milliseconds = Milliseconds(info.microseconds);
    title.name = info.title;
    if (info.picture) {
        title.shape = {info.picture->width, info.picture->height, info.picture->sampleAspectNum,
                       info.picture->sampleAspectDen, info.picture->rotation};
    }
    std::vector<TitleAudio> audio;
    for (const media::AudioStream &stream : info.audio) {
        // A stream whose language is not known still gets an entry, so the list stays in step with
        // the file's audio streams.
        audio.push_back({TwoLetterOrNone(stream.language)});
    }
    title.audio = std::move(audio);
    for (const media::Chapter &chapter : info.chapters) {
        title.chapterMs.push_back(Milliseconds(chapter.startMicroseconds));
    }
    int index = 0;
    for (const media::SubtitleStream &stream : info.subtitles) {
        SubtitleTrack track;
        // Counted for tracks of unknown kind too; skipping one would shift the number of each
        // track after it.
        track.streamIndex = index++;
        track.kind = SubtitleKindOf(stream.codec);
        const std::string two = TwoLetterOrNone(stream.language);
        // Without a known code the language stays unset, not empty, and so matches no language the
        // user names.
        if (!two.empty()) {
            track.language = two;
        }
        track.forced = stream.forced;
        track.isDefault = stream.isDefault;
        track.canvasHeight = stream.height;
        track.cues = stream.cues;
        track.bytes = stream.bytes;
        title.subtitles.push_back(std::move(track));
    }
    if (info.longerTrackMicroseconds) {
        title.longerTrackMs = Milliseconds(*info.longerTrackMicroseconds);
    }
    return title;
}

}  // namespace handoff
