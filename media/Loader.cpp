// The reader as the programs link it: thin forwarders into the module that holds libavformat,
// loaded when a file is first read. libavformat brings libavcodec and every codec library
// behind it, well over a hundred libraries; a start or a plan that reads no file maps none.
#include "media/Module.h"
#include "media/Reader.h"
#include "text/Translate.h"

#include <dlfcn.h>
#include <unistd.h>
#include <array>
#include <new>
#include <string>
#include <vector>

namespace media {
namespace {

// The running program's folder with its final slash; empty when it cannot be told.
std::string ProgramFolder() {
    std::array<char, 4096> path{};
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0 || path[0] != '/') {
        return {};
    }
    std::string program(path.data(), static_cast<std::size_t>(length));
    program.resize(program.rfind('/') + 1);
    return program;
}

// Where the module may lie, as absolute paths only (never the environment's library path nor
// the working folder): beside the program, as the build lays it out; where it is installed
// relative to the program's folder; and for a program inside the build tree (a test), the
// build's own.
std::vector<std::string> Candidates() {
    const std::string folder = ProgramFolder();
    if (folder.empty()) {
        return {std::string(DISCPLAN_MEDIA_MODULE_DIR "/") + module::kFileName};
    }
    std::vector<std::string> paths = {
        folder + module::kFileName,
        folder + DISCPLAN_MEDIA_MODULE_FROM_BINDIR "/" + module::kFileName,
    };
    const std::string build = DISCPLAN_BUILD_DIR "/";
    if (folder.starts_with(build)) {
        paths.push_back(build + "app/" + module::kFileName);
    }
    return paths;
}

struct Loaded {
    const module::Table *table = nullptr;
    std::string problem;  // why there is no table
};

std::string LastDlError() {
    const char *error = ::dlerror();
    return error != nullptr ? error : "unknown error";
}

// The first candidate that exists is the module: when it cannot be loaded, that is said rather
// than another one tried. The handle stays open for the life of the program.
Loaded Load() {
    std::string searched;
    for (const std::string &path : Candidates()) {
        if (::access(path.c_str(), F_OK) != 0) {
            searched += (searched.empty() ? "" : ", ") + path;
            continue;
        }
        void *handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            return {nullptr, LastDlError()};
        }
        const auto entry = reinterpret_cast<module::Entry>(::dlsym(handle, module::kEntry));
        if (entry == nullptr) {
            Loaded failed{nullptr, LastDlError()};
            ::dlclose(handle);
            return failed;
        }
        const module::Table *table = entry();
        if (table == nullptr || table->version != module::kVersion) {
            ::dlclose(handle);
            return {nullptr, path + " belongs to another build of this program"};
        }
        return {table, {}};
    }
    return {nullptr, "none of these exists: " + searched};
}

const module::Table &Table() {
    static const Loaded loaded = Load();
    if (loaded.table == nullptr) {
        // TRANSLATORS: The video reader: the part of the program that reads video files, a library
        // loaded when needed. %1 is the system's reason, in English.
        throw ReadError(Cause::Unreadable, text::Say("The video reader could not be loaded: %1.",
                                                     {text::Verbatim(loaded.problem)}));
    }
    return *loaded.table;
}

// Throws, in this program, what the module answered.
[[noreturn]] void Throw(module::Outcome outcome, module::Failure failure) {
    switch (outcome) {
        case module::Outcome::OutOfMemory:
            throw std::bad_alloc();
        case module::Outcome::Failed:
            throw ReadError(failure.cause, std::move(failure.sentence));
        default:
            if (failure.sentence.Empty()) {
                failure.sentence = text::Verbatim("unknown error");
            }
            throw ReadError(Cause::Unreadable,
                            // TRANSLATORS: %1 says what went wrong, in English or in one of these
                            // translated sentences.
                            text::Say("The video reader failed: %1.", {failure.sentence}));
    }
}

}  // namespace

FileInfo ReadSource(ByteSource &source, const std::string &name, const Limits &limits,
                    ReadStats *stats) {
    FileInfo info;
    module::Failure failure;
    const auto outcome = Table().readSource(source, name, limits, stats, info, failure);
    if (outcome != module::Outcome::Read) {
        Throw(outcome, std::move(failure));
    }
    return info;
}

FileInfo ReadFile(const std::string &path, const Limits &limits, ReadStats *stats) {
    FileInfo info;
    module::Failure failure;
    const auto outcome = Table().readFile(path, limits, stats, info, failure);
    if (outcome != module::Outcome::Read) {
        Throw(outcome, std::move(failure));
    }
    return info;
}

Sources ReadFiles(const std::vector<std::string> &paths, const Limits &limits) {
    Sources sources;
    module::Failure failure;
    const auto outcome = Table().readFiles(paths, limits, sources, failure);
    if (outcome != module::Outcome::Read) {
        Throw(outcome, std::move(failure));
    }
    return sources;
}

}  // namespace media
