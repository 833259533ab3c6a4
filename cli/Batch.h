#pragma once

// --batch: one command on each line of standard input, its options over those of the command
// line, one JSON result on each line of standard output.

#include <iosfwd>
#include <string>

#include "cli/Options.h"

namespace cli {

// Runs the lines of `in` over the options of the command line; returns the highest exit status
// of a line.
int RunBatch(const Options &defaults, const std::string &separator, std::istream &in,
             std::ostream &out);

}  // namespace cli
