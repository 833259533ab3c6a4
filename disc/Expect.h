#pragma once
// Whether a DVD read back plays as its authoring planned: a menu with "Play all" where one was
// planned (else the titles one after another), every title with its chapters, shape and audio
// languages.
#include <optional>

#include "disc/Dvd.h"
#include "handoff/DvdNavigation.h"
#include "text/Message.h"

namespace disc {

// Nothing when the disc plays as planned; else one sentence naming the image and the first
// difference found.
std::optional<text::Message> Mismatch(const DvdInfo &read, const handoff::DvdDisc &planned);

}  // namespace disc
