#pragma once

// discplan-calc run in this process, as the tests of one command's output use it.

#include <sstream>
#include <string>
#include <vector>

#include "cli/Command.h"

namespace clitest {

struct Result {
    int code;
    std::string out;
    std::string err;
};

// The command with these arguments, a point as the decimal symbol and `input` for --batch.
inline Result RunCalc(const std::vector<std::string> &args, const std::string &input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int code = cli::RunCalcCommand(args, ".", in, out, err);
    return {code, out.str(), err.str()};
}

}  // namespace clitest
