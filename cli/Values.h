#pragma once

// What a run handed out, as JSON values: the numbers the engine worked out, the inputs as the
// engine reads them, and which option a failure is about.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "cli/Run.h"

namespace cli {

using Json = nlohmann::ordered_json;

// The option whose text a failure was reading, as "--name"; nothing for a failure of the
// arithmetic itself or of a text the calculation wrote.
std::optional<std::string> FailedOption(const calc::Failure &failure);

// A step value as JSON: a whole number when it is one, else the double itself.
Json Number(double value);

// The "values" object of the JSON result.
Json Values(const Run &run, const std::string &separator);

}  // namespace cli
