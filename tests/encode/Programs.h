#pragma once

// Running the tools of the encode tests as a user's script would, but without a shell: a
// program with its arguments in a folder, standard input empty, what it prints kept.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/support/Programs.h"

namespace encodetest {

namespace fs = std::filesystem;
using Arguments = std::vector<std::string>;
using Environment = std::map<std::string, std::string>;

struct Ran {
    int code = -1;
    std::string out;
    std::string err;
};

inline std::string ReadAll(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs a program with its arguments in `dir`; what it prints comes back through pipes, so that
// neither `dir` nor `logs` gets anything from us.
inline Ran RunProgram(const Arguments &arguments, const fs::path &dir, const fs::path & /*logs*/,
                      const Environment &environment = {}) {
    testsupport::RunOptions options;
    options.dir = dir;
    options.environment.insert(environment.begin(), environment.end());
    testsupport::Ran ran = testsupport::RunProgram(arguments, options);
    return {ran.exited ? ran.code : -1, std::move(ran.out), std::move(ran.err)};
}

}  // namespace encodetest
