#pragma once

// discplan-calc's --ffmpeg and --check-fit: a finished run's values handed to the ffmpeg
// commands and to the disc fit, as lines and as JSON.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace discplan::calccmd {

// What the options ask of the hand-off.
struct EncodeRequest {
    std::string media;                  // the plan's media type, by its table name
    std::optional<std::string> input;   // the source; INPUT stands for it when none is named
    std::optional<std::string> output;  // default: the input's name with the type's extension
    bool overwrite = false;
    std::optional<std::string> tv;    // "pal" or "ntsc"; when not given, from the frame rate
    std::optional<double> frameRate;  // of the source's picture, when known
};

// The TV standard a picture of `framesPerSecond` is made for: NTSC for the rates of its family
// (23.976, 24, 29.97, 30, 59.94, 60), PAL for the rest and when the rate is unknown.
bool IsNtscRate(std::optional<double> framesPerSecond);

// The placeholder of the input when no source is named.
inline constexpr const char *kInputPlaceholder = "INPUT";

// What the hand-off adds to the run's outcome.
struct HandOff {
    bool ok = false;
    nlohmann::ordered_json json;  // the two argument lists, or the fit
    std::string lines;            // for standard output
    std::string error;            // one sentence for standard error, when not ok
};

// Thrown for a request no run could satisfy, such as --tv secam; a usage error.
struct HandOffUsage {
    std::string what;
};

// The two passes for the plan in `values` (the run's "values" object). A plan without a
// bitrate or without room for its video gives no command.
HandOff FfmpegHandOff(const nlohmann::ordered_json &values, const EncodeRequest &request);

// Whether the files fit on the discs of the plan in `values`; numbers in MB use `separator`.
HandOff CheckFitHandOff(const nlohmann::ordered_json &values, const std::string &media,
                        const std::vector<std::string> &files, const std::string &separator);

}  // namespace discplan::calccmd
