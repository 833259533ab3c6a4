#pragma once

// A subtitle track that reaches a DVD as pictures: styled text (ASS) drawn by libass, picture
// subtitles other than the disc's own DVD kind drawn by ffmpeg's decoders, both into the
// title's frame (in its shape), reduced to four colours in the program and muxed by spumux.

#include <filesystem>
#include <string>

#include "handoff/Subtitles.h"

namespace handoff {

// A subtitle step of the title's track; its part, e.g. "s1-clean", keeps its record apart
// from the passes' and the other tracks'.
Step SubtitleStep(const DvdSubtitleTitle &title, const SubtitleTrack &track, TrackStage stage,
                  const std::string &part);

// ffmpeg writing the title's track to `to` (a file of ours) as `format`: "srt" or "ass".
Step ExtractTrack(const DvdSubtitleTitle &title, const SubtitleTrack &track,
                  const std::string &part, const std::string &to, const std::string &format);

// A whole file's bytes; a file that cannot be read is an error naming it.
std::string ReadWholeFile(const std::filesystem::path &path);
// A new file: what an earlier run left there was removed before the step.
void WriteNewFile(const std::filesystem::path &path, const std::string &bytes);

// The steps that make stream `n` of the title's MPEG from the track, appended to `out` (its
// `mpeg` becomes the new MPEG).
void AddPictureStream(const DvdSubtitleTitle &title, const SubtitleTrack &track,
                      const std::string &n, DvdSubtitles &out);

}  // namespace handoff
