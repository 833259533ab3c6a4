#pragma once

// What a discplan-calc command asks for: its mode, the switches that change how it runs, and
// the texts of its options as typed.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "text/Translate.h"

namespace cli {

struct UsageError {
    std::string what;
};

// What a command does. --check-fit goes with no other mode; the one it was given beside is kept
// so that the checks can say which (see `Options::clash`).
enum class Mode {
    Plan,       // the plan's lines (also with --solve, --explain, --source or --make)
    Ffmpeg,     // --ffmpeg: the two passes of one encode
    CheckFit,   // --check-fit: whether the files after the options fit
    Set,        // --set: the titles after the options onto discs
    SetScript,  // --set --ffmpeg: the script that makes the set's discs
    Batch,      // --batch: a command on each line of standard input
    Help,       // --help
    Version,    // --version
};

struct Options {
    // Plan, Ffmpeg, CheckFit, Set or SetScript; Batch, Help and Version are what the reader of
    // the command line answers, never a command's own mode.
    Mode mode = Mode::Plan;
    // With mode CheckFit: the other mode given beside it (Ffmpeg, Set or SetScript).
    std::optional<Mode> clash;

    bool ignoreMax = false;
    bool json = false;
    bool explain = false;
    bool sourceAudio = false;
    bool overwrite = false;
    bool menu = false;    // --menu
    bool noMenu = false;  // --no-menu

    // The options that take a text, as typed; the checks read them into a Request.
    std::optional<std::string> media;
    std::optional<std::string> duration;
    std::optional<std::string> audio;
    std::optional<std::string> tracks;
    std::optional<std::string> size;
    std::optional<std::string> unit;
    std::optional<std::string> discs;
    std::optional<std::string> kilobit;
    std::optional<std::string> free;
    std::optional<std::string> solve;
    std::optional<std::string> bitrate;
    std::optional<std::string> output;
    std::optional<std::string> tv;
    std::optional<std::string> make;
    std::optional<std::string> codec;
    std::optional<std::string> chapters;
    std::optional<std::string> subtitles;
    std::optional<std::string> burnSubtitles;

    std::vector<std::string> sources;  // --source, in the order given
    std::vector<std::string> files;    // the operands, which --check-fit and --set take
};

// Whether the command asks for `mode` (Ffmpeg, CheckFit or Set): --set --ffmpeg asks for both,
// and a clash for both of its modes.
bool Asks(const Options &options, Mode mode);

// Asks for `mode` (Ffmpeg, CheckFit or Set), or no longer, as a switch of the command line or
// of a batch line does.
void Ask(Options &options, Mode mode, bool on);

// Whether two names are the same but for the case of their letters.
bool SameName(const std::string &a, const char *b);

template <typename Table>
int IndexOf(const Table &table, const std::string &value, const char *what) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (SameName(value, table[i].name)) {
            return static_cast<int>(i);
        }
    }
    // TRANSLATORS: %1 is what was asked for, already translated: "media type" or "unit"; %2 is the
    // value typed, which is none of its names. Word it so that either fits, for instance "%1:
    // unknown value '%2'".
    throw UsageError{text::Substitute(text::Tr("unknown %1 '%2'"), {text::Tr(what), value})};
}

}  // namespace cli
