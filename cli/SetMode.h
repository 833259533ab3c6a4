#pragma once

// --set: a set of titles onto discs, as lines, as JSON, and with --ffmpeg as the script (or the
// argument lists) that makes the discs.

#include <string>

#include "cli/Check.h"
#include "cli/Outcome.h"
#include "cli/Sources.h"
#include "handoff/DiscSteps.h"

namespace cli {

// A set read and planned.
struct PlannedSet {
    Titles titles;
    handoff::SetInputs inputs;
    handoff::SetPlan plan;
};

// The titles of the options read and planned; throws SourceError and handoff::SetError.
PlannedSet PlanFromOptions(const Options &options, const Request &request,
                           const std::string &separator);

// The steps' job for a planned set: its titles' files as absolute names.
handoff::DiscJob JobOf(const PlannedSet &set, const Request &request);

// The "set" object of the JSON result.
Json SetJson(const PlannedSet &set, const Request &request);

// Checks --set against the other options; throws UsageError. Fills the request's hand-off.
void CheckSet(const Options &options, Request &request);

// One run of --set.
Outcome SetCommand(const Options &options, const Request &request, const std::string &separator);

}  // namespace cli
