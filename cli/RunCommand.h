#pragma once

// One run of a checked command (a plain plan, --ffmpeg, --check-fit or --set): the files read
// once, the engine, the solve and the hand-off.

#include <string>

#include "cli/Check.h"
#include "cli/Options.h"
#include "cli/Outcome.h"

namespace cli {

Outcome RunCommand(const Options &options, const Request &request, const std::string &separator);

}  // namespace cli
