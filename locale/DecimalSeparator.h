#pragma once

#include <string>

namespace discplan {

// The decimal symbol of the user's regional settings (LC_NUMERIC), as UTF-8.
// Falls back to "." when the locale cannot be loaded.
std::string UserDecimalSeparator();

}  // namespace discplan
