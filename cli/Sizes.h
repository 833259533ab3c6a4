#pragma once

// Sizes and shares as the command shows them: one decimal, the user's decimal symbol and the
// language's unit.

#include <cstdint>
#include <string>

#include "text/Message.h"

namespace cli {

// Megabytes of 1024^2 bytes with one decimal: "4480.0 MB".
text::Message Megabytes(std::int64_t bytes, const std::string &separator);

// A share as a percentage with one decimal: "99.7 %".
text::Message Percent(double share, const std::string &separator);

}  // namespace cli
