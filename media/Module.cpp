// The reader module's one entry: the reader's functions behind a table, failures as values.
#include "media/Module.h"

#include <exception>
#include <new>

namespace media::module {
namespace {

// Each entry wraps one reader call in a lambda, and Guarded runs it and turns whatever it throws
// into an Outcome. The result is assigned inside the lambda, so a call that throws leaves the
// caller's output untouched.
template <typename Read>
Outcome Guarded(Failure &failure, Read read) noexcept {
    try {
        // Copying a sentence in a handler can itself throw, and only an enclosing try catches
        // that; otherwise noexcept would end the program.
        try {
            read();
            return Outcome::Read;
        } catch (const ReadError &error) {
            // Must precede the std::exception handler, which would also match a ReadError and lose
            // its cause.
            failure = {error.cause(), error.Sentence()};
            return Outcome::Failed;
        } catch (const std::bad_alloc &) {
            return Outcome::OutOfMemory;
        } catch (const std::exception &error) {
            failure = {Cause::Unreadable, text::Verbatim(error.what())};
            return Outcome::Broken;
        }
    } catch (const std::bad_alloc &) {
        // Copying the sentence out ran out of memory as well.
        return Outcome::OutOfMemory;
    } catch (...) {
        // The sentence may be empty here; the loader then says "unknown error".
        return Outcome::Broken;
    }
}

Outcome ReadSourceEntry(ByteSource &source, const std::string &name, const Limits &limits,
                        ReadStats *stats, FileInfo &info, Failure &failure) {
    return Guarded(failure, [&] { info = ReadSource(source, name, limits, stats); });
}

Outcome ReadFileEntry(const std::string &path, const Limits &limits, ReadStats *stats,
                      FileInfo &info, Failure &failure) {
    return Guarded(failure, [&] { info = ReadFile(path, limits, stats); });
}

Outcome ReadFilesEntry(const std::vector<std::string> &paths, const Limits &limits,
                       Sources &sources, Failure &failure) {
    return Guarded(failure, [&] { sources = ReadFiles(paths, limits); });
}

constexpr Table kTable{kVersion, ReadSourceEntry, ReadFileEntry, ReadFilesEntry};

}  // namespace
}  // namespace media::module

// C linkage keeps the name unmangled, so it must equal kEntry for dlsym to find it.
extern "C" __attribute__((visibility("default"))) const media::module::Table *
discplan_media_table() {
    return &media::module::kTable;
}
