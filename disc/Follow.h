#pragma once
#include <string>

#include "disc/Dvd.h"

namespace disc {

// Plays the disc with libdvdnav as a player does from first play: notes whether it lands in a
// menu, presses that menu's first button, and records the titles entered until the player is
// back in a menu or stops. Throws DvdError.
void Follow(const std::string &path, DvdInfo &info);

}  // namespace disc
