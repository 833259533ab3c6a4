#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace discplan {

// Runs discplan-calc with its arguments (without the program name). Returns the exit code:
// 0 nothing reported, 1 a calculation failure was reported, 2 a usage error.
int RunCalcCommand(const std::vector<std::string> &args, const std::string &decimalSeparator,
                   std::ostream &out, std::ostream &err);

}  // namespace discplan
