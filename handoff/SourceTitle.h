#pragma once

// A title from what the video reader found in its file: the picture's running time to the
// millisecond, the title tag, the shape, the audio and subtitle tracks with their languages as
// two-letter codes, and the chapters.

#include "handoff/Title.h"
#include "media/Reader.h"

namespace handoff {

Title TitleOf(const media::FileInfo &info, const std::string &file);

// The subtitle track kind of a stream, by its codec's name.
SubtitleTrack::Kind SubtitleKindOf(const std::string &codec);

}  // namespace handoff
