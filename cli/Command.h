#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace cli {

// Runs discplan-calc with its arguments (without the program name). Returns the exit code:
// 0 nothing reported, 1 a calculation failure was reported, the plan leaves no room for video,
// a solve found no answer, a file could not be read or the files do not fit, 2 a usage error.
// --batch reads its lines from `in`.
int RunCalcCommand(const std::vector<std::string> &args, const std::string &decimalSeparator,
                   std::istream &in, std::ostream &out, std::ostream &err);

// The same with standard input for --batch.
int RunCalcCommand(const std::vector<std::string> &args, const std::string &decimalSeparator,
                   std::ostream &out, std::ostream &err);

}  // namespace cli
