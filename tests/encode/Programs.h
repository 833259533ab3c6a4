#pragma once

// Running the tools of the encode tests as a user's script would, but without a shell: a
// program with its arguments in a folder, standard input empty, what it prints kept.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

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

// Runs a program with its arguments in `dir`; what it prints goes through files in `logs`, so
// that `dir` may get nothing from us.
inline Ran RunProgram(const Arguments &arguments, const fs::path &dir, const fs::path &logs,
                      const Environment &environment = {}) {
    const fs::path out = logs / ".run.out";
    const fs::path err = logs / ".run.err";
    const pid_t child = ::fork();
    if (child == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || o < 0 || e < 0 || ::dup2(in, 0) < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0 ||
            ::chdir(dir.c_str()) != 0) {
            ::_exit(126);
        }
        for (const auto &[name, value] : environment) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
        std::vector<char *> argv;
        for (const std::string &a : arguments) {
            argv.push_back(const_cast<char *>(a.c_str()));
        }
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    Ran ran;
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        ran.code = WEXITSTATUS(status);
    }
    ran.out = ReadAll(out);
    ran.err = ReadAll(err);
    return ran;
}

}  // namespace encodetest
