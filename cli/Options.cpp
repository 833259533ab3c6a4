/*
 * Packs three switches (ffmpeg, check-fit, set) into the fields mode and clash and reads them
 * back, and compares names regardless of case.
 */
#include "cli/Options.h"

#include <algorithm>
#include <cctype>

namespace cli {

bool Asks(const Options &options, Mode mode) {
    const auto holds = [mode](Mode given) {
        return given == mode ||
               (given == Mode::SetScript && (mode == Mode::Set || mode == Mode::Ffmpeg));
    };
    return holds(options.mode) || (options.clash && holds(*options.clash));
}

// Unpacks the switches, changes one and packs them again, so their order doesn't matter. CheckFit
// with clash Ffmpeg, then Set on, gives clash SetScript; CheckFit off then leaves mode SetScript.
void Ask(Options &options, Mode mode, bool on) {
    bool ffmpeg = Asks(options, Mode::Ffmpeg);
    bool checkFit = Asks(options, Mode::CheckFit);
    bool set = Asks(options, Mode::Set);
    (mode == Mode::Ffmpeg ? ffmpeg : mode == Mode::CheckFit ? checkFit : set) = on;
    const Mode other = set      ? (ffmpeg ? Mode::SetScript : Mode::Set)
                       : ffmpeg ? Mode::Ffmpeg
                                : Mode::Plan;
    options.mode = checkFit ? Mode::CheckFit : other;
    options.clash = checkFit && other != Mode::Plan ? std::optional(other) : std::nullopt;
}

bool SameName(const std::string &a, const char *b) {
    const std::string other(b);
    return a.size() == other.size() &&
           std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
               // tolower is undefined for negative values, which a plain char may hold.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace cli
