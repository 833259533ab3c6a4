#pragma once
// Between the programs and the reader module (libdiscplan-media.so), which alone links
// libavformat: one table of entries, found with dlsym under kEntry. No exception crosses it. An
// entry answers a failure as values and the program throws it afresh, so that what() is
// rendered with the program's translation hooks, not with the module's own unset copy of them.
#include <string>
#include <vector>

#include "media/Reader.h"
#include "text/Message.h"

namespace media::module {

enum class Outcome {
    Read,
    Failed,       // a ReadError: cause and sentence in the Failure
    Broken,       // any other exception: its what() as the Failure's sentence
    OutOfMemory,  // std::bad_alloc
};

struct Failure {
    Cause cause = Cause::Unreadable;
    text::Message sentence;
};

// Changes whenever the table or the types it passes change, so that a module of another build
// is refused rather than called.
inline constexpr int kVersion = 2;

struct Table {
    int version;
    Outcome (*readSource)(ByteSource &source, const std::string &name, const Limits &limits,
                          ReadStats *stats, FileInfo &info, Failure &failure);
    Outcome (*readFile)(const std::string &path, const Limits &limits, ReadStats *stats,
                        FileInfo &info, Failure &failure);
    Outcome (*readFiles)(const std::vector<std::string> &paths, const Limits &limits,
                         Sources &sources, Failure &failure);
};

inline constexpr const char *kFileName = "libdiscplan-media.so";
inline constexpr const char *kEntry = "discplan_media_table";
using Entry = const Table *(*)();

}  // namespace media::module
