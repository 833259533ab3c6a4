// A subtitle track drawn into the picture, text kept as text on a data disc, and what rendered
// subtitles cost on a DVD.

#include <algorithm>

#include "handoff/SubtitleChoice.h"
#include "handoff/SubtitlePictureSteps.h"
#include "handoff/Subtitles.h"

namespace handoff {

using text::Say;
using text::Verbatim;

namespace {

std::string Escaped(std::string_view value, std::string_view special) {
    std::string out;
    for (const char c : value) {
        if (special.find(c) != std::string_view::npos) {
            out += '\\';
        }
        out += c;
    }
    return out;
}

}  // namespace

std::string FilterGraphValue(std::string_view value) {
    // Twice: once for the option's value inside the filter's arguments, once for the graph
    // that holds the filter.
    return Escaped(Escaped(value, "\\':"), "\\'[],;");
}

Burn BurnSteps(const DvdSubtitleTitle &title, const SubtitleTrack &track) {
    Burn burn;
    const std::string index = std::to_string(track.streamIndex);
    if (IsPicture(track.kind)) {
        burn.arguments = {"-filter_complex", "[0:v:0][0:s:" + index + "]overlay[v]", "-map", "[v]"};
        return burn;
    }
    // The filter reads the track from a file of ours with a plain name, never the user's path;
    // ASS keeps its styling and positions that way.
    const bool ass = track.kind == SubtitleTrack::Kind::Ass;
    const std::string mpeg = title.mpeg.substr(0, title.mpeg.rfind('.'));
    const std::string file = mpeg + "-burn" + (ass ? ".ass" : ".srt");
    burn.extract = ExtractTrack(title, track, "burn", file, ass ? "ass" : "srt");
    burn.arguments = {"-vf", "subtitles=filename=" + FilterGraphValue(file)};
    return burn;
}

DataDiscSubtitles DataDiscSubtitleArguments(Codec codec, std::string_view titleName,
                                            const std::vector<SubtitleTrack> &kept) {
    DataDiscSubtitles out;
    std::vector<SubtitleTrack> text;
    std::copy_if(kept.begin(), kept.end(), std::back_inserter(text),
                 [](const SubtitleTrack &track) { return IsText(track.kind); });
    const text::Message title = Say("'%1'", {Verbatim(std::string(titleName))});
    if (codec == Codec::Mpeg4 && !kept.empty()) {
        out.warnings.push_back(
            // TRANSLATORS: %1 is a title's file name in quotes; --burn-subtitles is an option's
            // name, kept as it stands.
            Say("%1: an AVI file carries no subtitles; --burn-subtitles "
                "draws one track into the picture",
                {title}));
        return out;
    }
    if (text.size() < kept.size()) {
        out.warnings.push_back(
            // TRANSLATORS: %1 is a title's file name in quotes.
            Say("%1: picture subtitles are left out of the Matroska file", {title}));
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string n = std::to_string(i);
        const SubtitleTrack &track = text[i];
        // Matroska takes no mov_text; SubRip holds the same plain text.
        const char *copy = track.kind == SubtitleTrack::Kind::MovText ? "srt" : "copy";
        out.arguments.insert(
            out.arguments.end(),
            {"-map", "0:s:" + std::to_string(track.streamIndex), "-c:s:" + n, copy});
        if (track.language && TwoLetter(*track.language) == track.language) {
            out.arguments.insert(
                out.arguments.end(),
                {"-metadata:s:s:" + n, "language=" + *ThreeLetter(*track.language)});
        }
        std::string flags = track.isDefault ? "default" : "";
        flags += track.forced ? (flags.empty() ? "forced" : "+forced") : "";
        out.arguments.insert(out.arguments.end(),
                             {"-disposition:s:" + n, flags.empty() ? "0" : flags});
    }
    return out;
}

std::int64_t SubtitleBytes(std::int64_t cues, std::int64_t characters) {
    return std::max<std::int64_t>(cues, 0) * kSubtitleBytesPerCue +
           std::max<std::int64_t>(characters, 0) * kSubtitleBytesPerCharacter;
}

}  // namespace handoff
