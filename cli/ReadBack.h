#pragma once

// A made DVD image read back as a player reads it, and held against what its authoring
// planned: what --make says of each DVD it made, and whether the disc plays as planned.

#include <optional>
#include <string>

#include "handoff/DvdNavigation.h"
#include "text/Message.h"

namespace disc {
struct DvdInfo;
}

namespace cli {

struct ReadBack {
    text::Message summary;                 // what a player shows; empty when nothing was read
    std::optional<text::Message> failure;  // the disc does not play as planned, or is unreadable
};

// Whether the reader of DVD images is in this build.
bool CanReadBack();

// What was read against what was planned.
ReadBack Judge(const disc::DvdInfo &read, const handoff::DvdDisc &planned);

// Reads the image at `path` (loading the DVD libraries on first use) and judges it.
ReadBack ReadBackImage(const std::string &path, const handoff::DvdDisc &planned);

}  // namespace cli
