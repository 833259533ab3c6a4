#include "cli/Sources.h"

#include "text/Translate.h"

#ifdef DISCPLAN_HAVE_MEDIA

#include <algorithm>
#include <cstdint>

#include "calc/Conversions.h"
#include "handoff/SourceTitle.h"
#include "media/Reader.h"

namespace cli {

namespace {

using text::Substitute;
using text::Tr;
using Json = nlohmann::ordered_json;

Json Seconds(std::int64_t microseconds) {
    if (microseconds % 1'000'000 == 0) {
        return microseconds / 1'000'000;
    }
    return static_cast<double>(microseconds) / 1e6;
}

Json FileJson(const media::FileInfo &file) {
    Json audio = Json::array();
    for (const media::AudioStream &stream : file.audio) {
        audio.push_back({{"codec", stream.codec},
                         {"channels", stream.channels ? Json(*stream.channels) : Json(nullptr)},
                         {"kbps", stream.bitrate ? Json(static_cast<double>(*stream.bitrate) / 1000)
                                                 : Json(nullptr)}});
        if (stream.bitrate && *stream.bitrate % 1000 == 0) {
            audio.back()["kbps"] = *stream.bitrate / 1000;
        }
    }
    return {{"path", file.path},
            {"duration_s", Seconds(file.microseconds)},
            {"estimated", file.estimated},
            {"audio", audio}};
}

double Kbps(std::int64_t bitrate) {
    return static_cast<double>(bitrate) / 1000;
}

void AddAudio(const media::Sources &sources, bool audioGiven, const std::string &separator,
              SourceInputs &inputs);

}  // namespace

SourceInputs ReadSources(const std::vector<std::string> &files, bool audio, bool audioGiven,
                         const std::string &separator) {
    media::Sources sources;
    try {
        sources = media::ReadFiles(files);
    } catch (const media::ReadError &failure) {
        throw SourceError{"--source", failure.Sentence()};
    }
    SourceInputs inputs;
    inputs.json = {{"files", Json::array()}, {"total_s", Seconds(sources.microseconds)}};
    for (const media::FileInfo &file : sources.files) {
        inputs.json["files"].push_back(FileJson(file));
    }
    if (!sources.files.empty()) {
        inputs.frameRate = sources.files.front().frameRate;
    }
    const std::string minutes = media::MinutesText(sources.microseconds);
    inputs.duration = calc::WithDecimalSeparator(minutes, separator);
    // TRANSLATORS: %1 sums up the files of --source (how many, their running time as
    // hours:minutes:seconds); %2 is the running time in minutes.
    inputs.notes.push_back(Substitute(Tr("Running time from the sources: %1 = %2 minutes"),
                                      {media::Summary(sources), inputs.duration}));
    for (const media::FileInfo &file : sources.files) {
        const text::Message path = text::Verbatim(file.path);
        inputs.steps.push_back(
            // TRANSLATORS: A step of --explain. %1 is a file's name; the running time was worked
            // out from the file's size and bitrate.
            {file.estimated ? text::Say("running time of %1, estimated from its bitrate", {path})
                            // TRANSLATORS: A step of --explain. %1 is a file's name; the container
                            // is the file's format (MKV, MP4, ...), which states the running time.
                            : text::Say("running time of %1, as its container states", {path}),
             static_cast<double>(file.microseconds) / 1e6, text::Say("seconds")});
    }
    inputs.steps.push_back({text::Say("running time of the sources, to the nearest whole second"),
                            calc::DecimalFromText(minutes, "."), text::Say("minutes")});
    if (audio) {
        AddAudio(sources, audioGiven, separator, inputs);
    }
    return inputs;
}

namespace {

// What the sources' audio comes to: the most tracks one source holds, and the highest bitrate
// of any stream with its format.
struct SourcesAudio {
    std::size_t tracks = 0;
    std::int64_t highest = 0;
    std::string highestCodec;
};

// Throws SourceError for a stream that states no bitrate, unless --audio gives it.
SourcesAudio ReadAudio(const media::Sources &sources, bool audioGiven) {
    SourcesAudio audio;
    for (const media::FileInfo &file : sources.files) {
        audio.tracks = std::max(audio.tracks, file.audio.size());
        for (std::size_t i = 0; i < file.audio.size(); ++i) {
            const media::AudioStream &stream = file.audio[i];
            if (!stream.bitrate) {
                if (audioGiven) {
                    continue;
                }
                throw SourceError{
                    "--source-audio",
                    // TRANSLATORS: %1 is a file's name, %2 the number of an audio stream in it, %3
                    // the name of its audio format (ac3, mp2, ...). --audio is an option name: keep
                    // it.
                    text::Say("\"%1\" audio stream %2 (%3) does not state its bitrate; give it "
                              "with --audio",
                              {text::Verbatim(file.path), text::Verbatim(std::to_string(i + 1)),
                               text::Verbatim(stream.codec)})};
            }
            if (*stream.bitrate > audio.highest) {
                audio.highest = *stream.bitrate;
                audio.highestCodec = stream.codec;
            }
        }
    }
    return audio;
}

// The tracks and the audio bitrate: the engine counts one bitrate for every track, the highest
// of them, so the discs hold.
void AddAudio(const media::Sources &sources, bool audioGiven, const std::string &separator,
              SourceInputs &inputs) {
    const auto [tracks, highest, highestCodec] = ReadAudio(sources, audioGiven);
    inputs.tracks = std::to_string(tracks);
    inputs.steps.push_back({text::Say("audio tracks: the most that one source holds"),
                            static_cast<double>(tracks),
                            text::SayPlural("track", "tracks", tracks)});
    if (audioGiven) {
        inputs.notes.push_back(Substitute(
            // TRANSLATORS: %1 is a number of audio tracks; their bitrate is the value of --audio.
            Tr("Audio tracks from the sources: %1; their bitrate from --audio"), {*inputs.tracks}));
        return;
    }
    // The engine reads the audio bitrate with 1024 bits to the kilobit: this text gives back
    // the stream's own bits per second exactly.
    inputs.audio = calc::DecimalText(static_cast<double>(highest) / 1024, separator);
    inputs.steps.push_back({text::Say("audio bitrate: the highest of the sources' streams"),
                            // TRANSLATORS: The unit of a step of --explain, in kilobits of 1000
                            // bits, after a number.
                            Kbps(highest), text::Say("kbit/s")});
    inputs.steps.push_back({text::Say("audio bitrate of one track, in kilobits of 1024 bits"),
                            // TRANSLATORS: The unit of a step of --explain, after a number:
                            // kilobits (of 1024 bits, as the step's name says) per second. The unit
                            // symbol of the language may stand here.
                            static_cast<double>(highest) / 1024, text::Say("kilobits/second")});
    if (tracks == 0) {
        inputs.notes.push_back(Tr("Audio from the sources: none"));
    } else {
        inputs.notes.push_back(Substitute(
            // TRANSLATORS: %1 is the number of audio tracks, %2 the highest bitrate found in
            // kilobits of 1000 bits, %3 the name of that stream's audio format (ac3, mp2, ...), %4
            // the same bitrate in kilobits of 1024 bits, as the calculation takes it.
            text::TrPlural("Audio from the sources: %1 track, each counted at the highest "
                           "bitrate found, %2 kbit/s (%3), which is %4 in kilobits of 1024 bits",
                           "Audio from the sources: %1 tracks, each counted at the highest "
                           "bitrate found, %2 kbit/s (%3), which is %4 in kilobits of 1024 bits",
                           tracks),
            {*inputs.tracks, calc::DecimalText(Kbps(highest), separator), highestCodec,
             *inputs.audio}));
    }
}

}  // namespace

Titles ReadTitles(const std::vector<std::string> &files) {
    Titles titles;
    for (const std::string &file : files) {
        media::FileInfo info;
        try {
            info = media::ReadFile(file);
        } catch (const media::ReadError &failure) {
            throw SourceError{"--set", failure.Sentence()};
        }
        titles.titles.push_back(handoff::TitleOf(info, file));
        if (titles.titles.size() == 1) {
            titles.frameRate = info.frameRate;
        }
    }
    return titles;
}

}  // namespace cli

#else  // a build without libavformat

namespace cli {

namespace {

const char *kNoReader = text::TrNoop(
    "this build of discplan-calc cannot read video files (it was built without FFmpeg's "
    "libavformat)");

}  // namespace

SourceInputs ReadSources(const std::vector<std::string> &, bool, bool, const std::string &) {
    throw SourceError{"--source", text::Say(kNoReader)};
}

Titles ReadTitles(const std::vector<std::string> &) {
    throw SourceError{"--set", text::Say(kNoReader)};
}

}  // namespace cli

#endif
