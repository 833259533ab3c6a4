#pragma once

// The command line checked as a whole before anything is read or run, and what it asks for, read
// once into typed values.

#include <optional>
#include <string>

#include "calc/Media.h"
#include "cli/DiscChoices.h"
#include "cli/HandOff.h"
#include "cli/Options.h"
#include "handoff/Ffmpeg.h"
#include "handoff/TvStandard.h"

namespace cli {

// What --solve finds, and the bitrate it must reach (--bitrate).
struct SolveFor {
    enum class What { Discs, Duration } what;
    double kbps;
};

// The option's own word for what --solve finds: "discs" or "duration".
const char *SolveName(SolveFor::What what);

// What the command line asks for, checked before anything is read or run.
struct Request {
    calc::MediaId media = calc::MediaId::DVD;
    std::optional<SolveFor> solve;          // --solve and --bitrate
    std::optional<EncodeRequest> encode;    // with --ffmpeg
    std::optional<handoff::TvStandard> tv;  // --tv, read
    std::optional<std::string> folder;      // --set's --output, or --make: where the discs are made
    handoff::Codec codec = handoff::Codec::Mpeg4;  // --codec
    DiscChoices disc;                              // menus, chapters and subtitles
};

// Checks the options as a whole; throws UsageError in the user's language.
Request Check(const Options &options, const std::string &separator);

}  // namespace cli
