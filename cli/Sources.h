#pragma once

// --source and --source-audio: the running time, and for passthrough the audio, read from
// video files.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/Run.h"
#include "handoff/SetPlan.h"
#include "text/Message.h"

namespace cli {

// A file that could not be read, or audio that cannot be counted: one line, exit status 1.
struct SourceError {
    const char *option;      // "--source", "--source-audio" or "--set"
    text::Message sentence;  // what went wrong
    std::string English() const { return std::string(option) + ": " + sentence.English(); }
    std::string Local() const { return std::string(option) + ": " + sentence.Local(); }
};

// What the files give the calculation, as texts with the user's decimal symbol.
struct SourceInputs {
    nlohmann::ordered_json json;        // the "source" object of the JSON result
    std::string duration;               // minutes
    std::optional<std::string> tracks;  // with --source-audio
    std::optional<std::string> audio;   // kilobits/second of one track, as the engine counts
    std::vector<std::string> notes;     // where the inputs came from, one line each
    std::vector<Step> steps;            // the same for --explain, before the engine's steps
    std::optional<double> frameRate;    // of the first file's picture, when it says
};

// Reads the files in order; with `audio`, also the tracks and the audio bitrate, unless
// `audioGiven` (then --audio gives the bitrate and an unknown one is no failure).
// Throws SourceError.
SourceInputs ReadSources(const std::vector<std::string> &files, bool audio, bool audioGiven,
                         const std::string &separator);

// The titles of --set, each with its running time to the millisecond, and the first one's
// frame rate. Throws SourceError.
struct Titles {
    std::vector<handoff::Title> titles;
    std::optional<double> frameRate;
};
Titles ReadTitles(const std::vector<std::string> &files);

}  // namespace cli
