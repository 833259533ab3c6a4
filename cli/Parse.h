#pragma once

// The reader of discplan-calc's command line.

#include <string>
#include <vector>

#include "cli/Options.h"

namespace cli {

// Reads the command line into `options` and answers what the program does: Help, Version or
// Batch when one of them was asked for (in that order of precedence), else the command's own
// mode. Throws UsageError.
Mode Parse(const std::vector<std::string> &args, Options &options);

}  // namespace cli
