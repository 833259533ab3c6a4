#pragma once
// Inside the reader module: what opening a file and describing it share. Only the module, which
// links libavformat, includes this.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "media/Reader.h"

extern "C" {
struct AVFormatContext;
struct AVStream;
}

namespace media::detail {

// Whether a comma-separated list of format names ("matroska,webm") holds wanted.
bool NamesInclude(const char *names, std::string_view wanted);

// Throws a ReadError whose sentence names the file as %1.
[[noreturn]] void Fail(Cause cause, const std::string &name, const char *sentence);

// What the program wants to know of an opened, analysed file.
FileInfo Describe(AVFormatContext &context, const std::string &name);

// How long the picture of video runs, in microseconds, when the file says or shows it: the
// stream's own duration, Matroska's per-track DURATION tag, or the end of its last picture
// found near the end of the file (a bounded read). Empty when none of them tells.
std::optional<std::int64_t> PictureMicroseconds(AVFormatContext &context, const AVStream &video,
                                                bool matroska);

}  // namespace media::detail
