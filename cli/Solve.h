#pragma once

// --solve: the fewest discs or the longest running time at which a plain run reaches a bitrate.

#include <optional>
#include <string>

#include "cli/Options.h"
#include "cli/Values.h"
#include "text/Message.h"

namespace cli {

struct Solution {
    std::optional<Json> answer;  // {"discs": N} or {"duration_s": S, "duration_min": M}
    text::Message error;         // why there is none
    Options at;                  // the options of the plain run at the answer
};

// The fewest discs (1 to 99) at which a plain run gives at least `kbps`.
Solution SolveDiscs(const Options &options, const std::string &separator, double kbps);

// The longest running time in whole seconds at which a plain run gives at least `kbps`.
Solution SolveDuration(const Options &options, const std::string &separator, double kbps);

}  // namespace cli
