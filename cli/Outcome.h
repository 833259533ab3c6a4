#pragma once

// What one command (or one batch line) gives, and the checks and the run that give it.

#include <optional>
#include <string>
#include <vector>

#include "calc/Media.h"
#include "cli/HandOff.h"
#include "cli/Options.h"
#include "cli/Values.h"
#include "handoff/Ffmpeg.h"
#include "text/Message.h"

namespace cli {

// The exit code, the JSON result, the plain lines and the sentences for standard error. The
// sentences are kept as messages: the run that made the JSON in English shows them in the
// user's language.
struct Outcome {
    int code = 0;
    Json json;
    std::string lines;                  // plain output
    std::vector<text::Message> errors;  // one line each, for standard error
};

// What the command line asks for, checked before anything is read or run.
struct Request {
    calc::MediaId media = calc::MediaId::DVD;
    std::optional<double> solveKbps;        // with --solve
    std::optional<EncodeRequest> encode;    // with --ffmpeg
    std::optional<handoff::TvStandard> tv;  // --tv, read
    std::optional<std::string> folder;      // --set's --output, or --make: where the discs are made
    handoff::Codec codec = handoff::Codec::Mpeg4;  // --codec
};

// Checks the options as a whole; throws UsageError in the user's language.
Request Check(const Options &options, const std::string &separator);

// One run of a checked command: the files read once, the engine, the solve and the hand-off.
Outcome Command(const Options &options, const Request &request, const std::string &separator);

// The lines of standard error in the user's language.
std::string ErrorLines(const Outcome &outcome);

}  // namespace cli
