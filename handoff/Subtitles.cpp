#include "handoff/Subtitles.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "handoff/DvdNavigation.h"
#include "handoff/SubtitlePictureSteps.h"
#include "handoff/SubtitlesSrt.h"
#include "handoff/Xml.h"

namespace handoff {

using text::Say;
using text::Verbatim;

namespace {

namespace fs = std::filesystem;
using Kind = SubtitleTrack::Kind;

std::string Stem(const std::string &mpeg) {
    const auto dot = mpeg.rfind('.');
    const auto slash = mpeg.rfind('/');
    return dot == std::string::npos || (slash != std::string::npos && dot < slash)
               ? mpeg
               : mpeg.substr(0, dot);
}

text::Message TrackName(const DvdSubtitleTitle &title, const SubtitleTrack &track) {
    // TRANSLATORS: %1 is a title's file name in quotes; %2 counts the file's subtitle tracks
    // from 1; %3 is the track's language code (de) or a question mark.
    return Say("%1, subtitle track %2 (%3)", {Say("'%1'", {Verbatim(title.titleName)}),
                                              Verbatim(std::to_string(track.streamIndex + 1)),
                                              Verbatim(track.language.value_or("?"))});
}

// The cleaning, done in the program: a printed script copies the file as it is. A track with
// no cue left gets a file of one blank line (an empty one would count as not made), on which
// spumux's step passes the MPEG through unchanged: spumux refuses a file without cues.
Step CleanStep(const DvdSubtitleTitle &title, const SubtitleTrack &track, const std::string &n,
               const std::string &from, const std::string &to) {
    Step step = SubtitleStep(title, track, TrackStage::Clean, "s" + n + "-clean");
    step.arguments = {"cp", "--", from, to};
    step.outputs = {to};
    step.work = [title, track, from, to](const fs::path &folder) {
        const CleanedSrt cleaned = CleanSrt(ReadWholeFile(folder / from), {title.pictureMs, 40, 3});
        WriteNewFile(folder / to, cleaned.cues.empty() ? std::string("\n") : cleaned.text);
        return CleaningWarnings(title, track, cleaned.cues.size(), cleaned.dropped,
                                cleaned.shortened);
    };
    return step;
}

// DVD pictures drawn for the disc's frame height (or of a height the source does not say) go
// over as they are; others are drawn again into the frame.
bool CarriedOver(const DvdSubtitleTitle &title, const SubtitleTrack &track) {
    const int height = title.standard == TvStandard::Pal ? 576 : 480;
    return track.kind == Kind::DvdPicture &&
           (track.canvasHeight == 0 || track.canvasHeight == height);
}

// A text track rendered by spumux into stream `n`: extracted, cleaned and muxed into the MPEG
// the previous stream's step made.
void AddTextStream(const DvdSubtitleTitle &title, const SubtitleTrack &track, const std::string &n,
                   DvdSubtitles &out) {
    const std::string stem = Stem(title.mpeg) + "-s" + n;
    const std::string raw = stem + ".extracted.srt";
    const std::string srt = stem + ".srt";
    const std::string xml = stem + ".xml";
    const std::string mpeg = stem + ".mpg";
    out.steps.push_back(ExtractTrack(title, track, "s" + n + "-extract", raw, "srt"));
    out.steps.push_back(CleanStep(title, track, n, raw, srt));
    Step mux = SubtitleStep(title, track, TrackStage::Draw, "s" + n + "-spumux");
    mux.arguments = {"spumux", "-s", n, xml};
    mux.writes = {{xml, SpumuxTextXml(srt, track, title.standard, title.wide)}};
    mux.standardInput = out.mpeg;
    mux.standardOutput = mpeg;
    mux.addsFrom = srt;
    mux.outputs = {mpeg};
    out.steps.push_back(mux);
    out.mpeg = mpeg;
    out.streams.push_back(track);
}

bool IsTwoLetters(const std::optional<std::string> &language) {
    return language && language->size() == 2 &&
           std::all_of(language->begin(), language->end(),
                       [](char c) { return c >= 'a' && c <= 'z'; });
}

}  // namespace

const char *SubtitleFont(const std::optional<std::string> &language) {
    if (language && (*language == "ja" || *language == "zh" || *language == "ko")) {
        return "WenQuanYi Zen Hei";
    }
    return "DejaVu Sans";
}

DvdSubtitles DvdSubtitleSteps(const DvdSubtitleTitle &title,
                              const std::vector<SubtitleTrack> &kept) {
    DvdSubtitles out;
    out.mpeg = title.mpeg;
    std::vector<SubtitleTrack> drawn;
    for (const SubtitleTrack &track : kept) {
        if (out.streams.size() + drawn.size() >= kMostSubpictureStreams) {
            out.warnings.push_back(
                // TRANSLATORS: %1 names a subtitle track (title, number, language).
                Say("%1 is left out: a DVD title holds at most 32 subtitle streams",
                    {TrackName(title, track)}));
        } else if (CarriedOver(title, track)) {
            out.streams.push_back(track);  // the encode numbers these from 0
        } else if (IsText(track.kind) || (IsPicture(track.kind) && title.drawPictures)) {
            drawn.push_back(track);
        } else if (IsPicture(track.kind)) {
            out.warnings.push_back(
                // TRANSLATORS: %1 names a subtitle track (title, number, language);
                // --burn-subtitles is an option's name, kept as it stands.
                Say("%1 is left out: its pictures cannot be put on a DVD as they are; "
                    "--burn-subtitles draws them into the picture",
                    {TrackName(title, track)}));
        }
    }
    for (const SubtitleTrack &track : drawn) {
        const std::string n = std::to_string(out.streams.size());
        if ((track.kind == Kind::Ass && title.drawPictures) || IsPicture(track.kind)) {
            // Styling and positions, or pictures of another kind or size, drawn into the frame.
            AddPictureStream(title, track, n, out);
        } else {
            if (track.kind == Kind::Ass) {
                out.warnings.push_back(
                    // TRANSLATORS: %1 names a subtitle track (title, number, language).
                    Say("%1 keeps its text but not its styling or positions",
                        {TrackName(title, track)}));
            }
            AddTextStream(title, track, n, out);
        }
    }
    return out;
}

std::vector<text::Message> CleaningWarnings(const DvdSubtitleTitle &title,
                                            const SubtitleTrack &track, std::size_t cuesLeft,
                                            std::size_t dropped, std::size_t shortened) {
    std::vector<text::Message> warnings;
    const text::Message name = TrackName(title, track);
    if (cuesLeft == 0) {
        warnings.push_back(
            // TRANSLATORS: %1 names a subtitle track (title, number, language).
            Say("%1 has nothing to show within the picture's running time; its stream stays "
                "empty",
                {name}));
    }
    if (dropped > 0) {
        warnings.push_back(text::SayPlural(
            // TRANSLATORS: %1 names a subtitle track (title, number, language); %2 is a number.
            "%1: %2 subtitle was left out: it was empty or outside the picture's running time",
            "%1: %2 subtitles were left out: they were empty or outside the picture's running "
            "time",
            dropped, {name, Verbatim(std::to_string(dropped))}));
    }
    if (shortened > 0) {
        warnings.push_back(text::SayPlural(
            // TRANSLATORS: %1 names a subtitle track (title, number, language); %2 is a number.
            "%1: %2 subtitle was shortened to end before the next one or the picture's end",
            "%1: %2 subtitles were shortened to end before the next one or the picture's end",
            shortened, {name, Verbatim(std::to_string(shortened))}));
    }
    return warnings;
}

std::string SpumuxTextXml(const std::string &srt, const SubtitleTrack &track, TvStandard standard,
                          bool wide) {
    const bool pal = standard == TvStandard::Pal;
    // The title-safe area leaves a tenth of the picture on each side; 28 points at 576 lines
    // (26 at 480) reads from a sofa, with an outline against bright pictures.
    const std::string height = pal ? "576" : "480";
    const std::string fps = pal ? "25" : "29.97";
    const std::string bottom = pal ? "58" : "48";
    std::string xml = "<subpictures format=\"" + std::string(pal ? "PAL" : "NTSC") +
                      "\">\n  <stream>\n    <textsub filename=\"" + XmlEscaped(srt) +
                      "\" characterset=\"UTF-8\" font=\"" + SubtitleFont(track.language) +
                      "\" fontsize=\"" + (pal ? "28.0" : "26.0") +
                      "\" horizontal-alignment=\"center\" vertical-alignment=\"bottom\""
                      " left-margin=\"72\" right-margin=\"72\" top-margin=\"" +
                      bottom + "\" bottom-margin=\"" + bottom + "\" subtitle-fps=\"" + fps +
                      "\" movie-fps=\"" + fps + "\" movie-width=\"720\" movie-height=\"" + height +
                      "\" outline-thickness=\"3.0\"";
    xml += wide ? " aspect=\"16:9\"" : "";
    xml += track.forced ? " force=\"yes\"" : "";
    return xml + "/>\n  </stream>\n</subpictures>\n";
}

std::vector<std::string> Pass2SubtitleArguments(const DvdSubtitleTitle &title,
                                                const std::vector<SubtitleTrack> &kept) {
    std::vector<std::string> arguments;
    std::size_t streams = 0;
    for (const SubtitleTrack &track : kept) {
        if (CarriedOver(title, track) && streams < kMostSubpictureStreams) {
            arguments.insert(arguments.end(), {"-map", "0:s:" + std::to_string(track.streamIndex)});
            ++streams;
        }
    }
    if (!arguments.empty()) {
        arguments.insert(arguments.end(), {"-c:s", "copy"});
    }
    return arguments;
}

std::vector<std::string> SubpictureLines(const std::vector<SubtitleTrack> &streams, bool wide) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < streams.size() && i < kMostSubpictureStreams; ++i) {
        std::string line = SubpictureElement(
            {IsTwoLetters(streams[i].language) ? *streams[i].language : "", streams[i].forced}, i,
            wide);
        line.erase(0, line.find_first_not_of(' '));
        line.pop_back();  // the line's end
        lines.push_back(line);
    }
    return lines;
}

}  // namespace handoff
