#pragma once

// What a run wrote and read, as JSON values: the numbers in the texts the engine wrote, the
// inputs as the engine reads them, and which option a report is about.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/CalcRun.h"
#include "calc/TextControls.h"

namespace discplan::calccmd {

using Json = nlohmann::ordered_json;

// The input that the option "--name" sets (the duration for any other text).
Control InputOf(const std::string &option);

// Which input's text a report is about, as "--name"; nothing for a failure of the arithmetic
// itself.
std::optional<std::string> FailedOption(const calc::TextControls &controls,
                                        const calc::Report &report, const std::string &separator);

// A step value as JSON: a whole number when it is one, else the double itself.
Json Number(double value);

// The "values" object of the JSON result.
Json Values(const RunControls &controls, const std::string &separator);

}  // namespace discplan::calccmd
