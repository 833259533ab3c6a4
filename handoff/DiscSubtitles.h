#pragma once

// A title's subtitles in its disc's steps: which tracks the options keep and which one is
// drawn into the picture, what the title's passes add for them, and for a DVD the steps that
// render its text tracks into subpicture streams after the encode.

#include <cstddef>
#include <vector>

#include "calc/Media.h"
#include "handoff/Ffmpeg.h"
#include "handoff/SubtitleChoice.h"
#include "handoff/Subtitles.h"
#include "handoff/Title.h"

namespace handoff {

// One title's subtitles as its disc's job gives them.
struct TitleSubtitles {
    const Title &title;
    DvdSubtitleTitle encode;  // the title as the subtitle steps see it
    calc::MediaId media = calc::MediaId::DVD;
    Codec codec = Codec::Mpeg4;
    const SubtitleLanguages &keep;
    const std::optional<std::string> &burn;
};

// The tracks the options keep, and the one they burn.
SubtitleChoice SubtitlesOf(const TitleSubtitles &title);

// What both passes and pass 2 of the title get for its subtitles: the burned track's filter
// joined with the shape's (a picture track's overlay in place of the plain video), the DVD
// picture subtitles carried over, a data disc's text streams. `extract` is the step that must
// run before the passes, when the burned track is text.
struct PassSubtitles {
    std::optional<Step> extract;
    std::vector<text::Message> warnings;
};
PassSubtitles AddPassSubtitles(const TitleSubtitles &title, EncodePlan &encode);

}  // namespace handoff
