#pragma once

// discplan-calc's --check-fit: whether the files after the options fit on the discs the plan
// names, as lines and as JSON.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "calc/Media.h"
#include "cli/HandOff.h"

namespace cli {

// Whether the files fit on the discs of the plan. `discBytes` and `seconds` are the engine's,
// when it got to them.
HandOff CheckFitHandOff(calc::MediaId media, std::optional<double> discBytes,
                        std::optional<std::int32_t> discs, std::optional<double> seconds,
                        const std::vector<std::string> &files);

}  // namespace cli
