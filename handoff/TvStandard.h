#pragma once

namespace handoff {

// The TV standard of an encode: PAL at 25 frames per second, NTSC at 29.97.
enum class TvStandard { Pal, Ntsc };

}  // namespace handoff
