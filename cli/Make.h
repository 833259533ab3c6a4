#pragma once

// --make DIR: the discs of one --source or of a --set made in DIR, every step run by the runner
// (no shell), with progress, the fit checked on what was encoded and mended, and each image
// measured against its disc.

#include <iosfwd>
#include <string>

#include "cli/Check.h"
#include "cli/Options.h"

namespace cli {

// Checks --make and --codec against the other options; throws UsageError.
void CheckMake(const Options &options, Request &request);

// Runs --make; progress goes to `err` (or, with --json, to `out` as JSON lines), the report to
// `out`. With --json a failure ends `out` with one JSON object, in English, as a success does.
// Returns the exit status: 0 only when every image was made and fits.
int RunMake(const Options &options, const Request &request, const std::string &separator,
            std::ostream &out, std::ostream &err);

}  // namespace cli
