#pragma once

// discplan-calc's --ffmpeg: a finished run's typed results handed to the ffmpeg commands, as
// lines and as JSON, and what --ffmpeg and --check-fit add to a run's outcome.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "calc/Media.h"
#include "calc/Results.h"
#include "handoff/Ffmpeg.h"
#include "handoff/TvStandard.h"
#include "text/Message.h"

namespace cli {

// What the options ask of the hand-off, read and checked once.
struct EncodeRequest {
    std::optional<std::string> input;   // the source; INPUT stands for it when none is named
    std::optional<std::string> output;  // default: the input's name with the type's extension
    bool overwrite = false;
    std::optional<handoff::TvStandard> tv;  // when not given, from the frame rate
    handoff::Codec codec = handoff::Codec::Mpeg4;
};

// The placeholder of the input when no source is named.
inline constexpr const char *kInputPlaceholder = "INPUT";

// What the hand-off adds to the run's outcome.
struct HandOff {
    bool ok = false;
    nlohmann::ordered_json json;  // the two argument lists, or the fit
    std::string lines;            // for standard output
    text::Message error;          // one sentence for standard error, when not ok
};

// Thrown for a request no run could satisfy, such as --tv secam; a usage error.
struct HandOffUsage {
    std::string what;
};

// --tv's text read; throws HandOffUsage.
std::optional<handoff::TvStandard> ReadTv(const std::optional<std::string> &tv);

// The request of --ffmpeg's options, with --tv read; throws HandOffUsage.
EncodeRequest ReadEncodeRequest(const std::optional<std::string> &input,
                                const std::optional<std::string> &output, bool overwrite,
                                const std::optional<std::string> &tv, calc::MediaId media,
                                handoff::Codec codec);

// The two passes for the plan the engine worked out. A plan without a bitrate or without room
// for its video gives no command.
HandOff FfmpegHandOff(const calc::Results &results, calc::MediaId media,
                      const EncodeRequest &request, std::optional<double> frameRate);

}  // namespace cli
