#pragma once

// --menu, --no-menu, --chapters, --subtitles and --burn-subtitles: what the discs of a set keep
// of their titles, checked before anything is read and read into typed values.

#include <optional>
#include <string>

#include "cli/Options.h"
#include "handoff/SubtitleChoice.h"

namespace cli {

struct DiscChoices {
    std::optional<bool> menu;              // --menu true, --no-menu false
    std::optional<double> chapterMinutes;  // --chapters; 0: no marks
    handoff::SubtitleLanguages subtitles;  // --subtitles
    std::optional<std::string> burn;       // --burn-subtitles, a two-letter code
};

// Whether any of these options was given.
bool AsksDiscChoices(const Options &options);

// Reads the options with the user's decimal symbol; throws UsageError. `forSet` says whether
// the command makes or plans a set (--set or --make), the only commands they go with.
DiscChoices CheckDiscChoices(const Options &options, bool forSet, const std::string &separator);

}  // namespace cli
