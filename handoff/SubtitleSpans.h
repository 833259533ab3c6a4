#pragma once

// When a subtitle picture changes. Styled text is drawn once for each stretch of time in which
// the same lines are on screen; picture subtitles come with the times ffmpeg decoded them at.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace handoff {

// A picture on screen from `startMs` to `endMs`, drawn into frame `frame` (from 0).
struct Span {
    std::size_t frame = 0;
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;
    bool operator==(const Span &) const = default;
};

// The stretches of an ASS script's dialogue with at least one line on screen, cut wherever a
// line starts or ends, within the picture's running time; stretches shorter than a frame are
// joined to the one before. `outside` counts the lines that fall wholly outside it (or whose
// times cannot be read).
struct AssSpans {
    std::vector<Span> spans;
    std::size_t lines = 0;
    std::size_t outside = 0;
};
AssSpans AssDialogueSpans(std::string_view script, std::int64_t pictureMs);

// ffmpeg's concat list that gives the canvas `canvas` once at 0 and then once at the middle of
// each span: the frames libass draws, the first of which the drawing leaves out.
std::string CanvasTimes(const std::vector<Span> &spans, const std::string &canvas);

// The pictures of ffmpeg's framecrc list of a picture subtitle stream drawn as video: a frame
// shows from its time to the next frame's; repeats of a picture (same checksum) are one span,
// empty pictures (checksum 0) none, and nothing runs past the picture's end.
std::vector<Span> DecodedSpans(std::string_view framecrc, std::int64_t pictureMs);

// A clock as spumux reads it: "0:01:02.34".
std::string SpumuxClock(std::int64_t ms);

}  // namespace handoff
