#pragma once

// A set of titles onto discs: the titles whole and in the order given, consecutive titles on
// each disc, each disc planned on its own (DiscPlan.h) from its running time. The split searches
// for the discs' grouping; one disc's bitrate, prediction and budget are the disc plan's.

#include <cstdint>
#include <string>
#include <vector>

#include "handoff/DiscPlan.h"

namespace handoff {

struct SetPlan {
    std::vector<DiscPlan> discs;
};

// The titles on `discs` discs (fewer when there are fewer titles): the split that makes the
// lowest disc bitrate as high as it can be. Throws SetError.
SetPlan PlanOnDiscs(const std::vector<Title> &titles, const SetInputs &inputs, int discs);

// The fewest discs on which every disc reaches `kbps` (the plan's kilobits). Throws SetError.
SetPlan PlanFewestDiscs(const std::vector<Title> &titles, const SetInputs &inputs, double kbps);

// The same discs with every one at `bitrateBps`, as the user chose it: nothing lowered, so a
// disc's predicted image may be larger than the disc. Throws SetError.
SetPlan AtBitrate(const std::vector<Title> &titles, const SetPlan &plan, const SetInputs &inputs,
                  std::int64_t bitrateBps);

// Kept for callers being moved to text::Minutes and text::ClockMilliseconds (text/Quantity.h).
// The running time in minutes as the engine reads it, with the separator given.
std::string MinutesText(std::int64_t milliseconds, const std::string &separator);
// H:MM:SS.mmm, with a point.
std::string ClockText(std::int64_t milliseconds);

}  // namespace handoff
