#include "handoff/run/ExecCheck.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace handoff {

namespace {

namespace fs = std::filesystem;

// 0 for an executable file that is not a folder, else the errno exec gives for it.
int FileError(const fs::path &file) {
    if (::access(file.c_str(), X_OK) != 0) {
        return errno == ENOENT || errno == ENOTDIR ? ENOENT : EACCES;
    }
    struct stat status {};
    return ::stat(file.c_str(), &status) == 0 && S_ISDIR(status.st_mode) ? EACCES : 0;
}

fs::path Within(const std::string &dir, const fs::path &file) {
    return file.is_relative() && !dir.empty() ? fs::path(dir) / file : file;
}

}  // namespace

int ExecError(const std::string &program, const std::string &path, const std::string &dir) {
    if (!dir.empty() && ::access(dir.c_str(), X_OK) != 0) {
        return errno;
    }
    if (program.empty()) {
        return ENOENT;
    }
    if (program.find('/') != std::string::npos) {
        return FileError(Within(dir, program));
    }
    // As execvp: the first executable of that name along the path; EACCES when one was found
    // that cannot be run and none that can.
    int error = ENOENT;
    for (std::size_t start = 0;;) {
        const std::size_t end = std::min(path.find(':', start), path.size());
        const std::string folder = start == end ? "." : path.substr(start, end - start);
        const int found = FileError(Within(dir, fs::path(folder) / program));
        if (found == 0) {
            return 0;
        }
        if (found == EACCES) {
            error = EACCES;
        }
        if (end >= path.size()) {
            return error;
        }
        start = end + 1;
    }
}

}  // namespace handoff
