#pragma once

// --set: a set of titles onto discs, as lines, as JSON, and with --ffmpeg as the script (or the
// argument lists) that makes the discs.

#include <string>

#include "cli/Outcome.h"

namespace cli {

// Checks --set against the other options; throws UsageError. Fills the request's hand-off.
void CheckSet(const Options &options, Request &request);

// One run of --set.
Outcome SetCommand(const Options &options, const Request &request, const std::string &separator);

}  // namespace cli
