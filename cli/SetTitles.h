#pragma once

// What the discs of a set keep of each title, and whether each disc starts with a menu: as
// lines under the plan's titles and discs, and in the JSON result.

#include <cstddef>
#include <string>
#include <vector>

#include "cli/Values.h"
#include "handoff/DiscSteps.h"
#include "text/Message.h"

namespace cli {

// A title's chapters (seconds), audio languages and subtitle tracks, for its JSON object.
void AddTitleJson(const handoff::DiscJob &job, std::size_t title, Json &json);

// A title's audio and subtitles, and a track that runs past its picture, as indented lines.
std::string TitleDetailLines(const handoff::DiscJob &job, std::size_t title);

// The job's subtitle warnings (a track left out, no track to draw into the picture), each as a
// "warning: …" sentence for standard error.
std::vector<text::Message> SubtitleWarningLines(const handoff::DiscJob &job);

// A disc's (1-based) menu: {"pages": N}, or null without one.
Json MenuJson(const handoff::DiscJob &job, int disc);

// Whether a disc starts with a title menu (DVD) or a selection list (SVCD), as an indented
// line; nothing for a data disc.
std::string MenuLine(const handoff::DiscJob &job, int disc);

}  // namespace cli
