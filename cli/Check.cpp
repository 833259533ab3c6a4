// The command line checked as a whole before anything is read or run, so that a usage error
// comes first, in the user's language, whatever the output.

#include "cli/Check.h"

#include "calc/Conversions.h"
#include "calc/Exceptions.h"
#include "calc/TextControls.h"
#include "cli/Make.h"
#include "cli/Run.h"
#include "cli/SetMode.h"
#include "text/Translate.h"

namespace cli {

namespace {

using text::Substitute;
using text::Tr;

// --ffmpeg, --output, --tv, --overwrite and --check-fit given together as they can be.
void CheckHandOff(const Options &options) {
    const bool ffmpeg = Asks(options, Mode::Ffmpeg);
    const bool checkFit = Asks(options, Mode::CheckFit);
    if (ffmpeg && checkFit) {
        // TRANSLATORS: The two options cannot be given together. Option names stay as they are.
        throw UsageError{Tr("--ffmpeg and --check-fit go one at a time")};
    }
    if (checkFit && options.files.empty()) {
        throw UsageError{Tr("--check-fit needs the files to check")};
    }
    if (options.output && !ffmpeg) {
        // TRANSLATORS: %1 is an option's name without its "--": that option is allowed only
        // together with --ffmpeg.
        throw UsageError{Substitute(Tr("--%1 goes with --ffmpeg"), {"output"})};
    }
    // The standard of an encode, or of every disc of a set.
    if (options.tv && !ffmpeg && !Asks(options, Mode::Set) && !options.make) {
        // TRANSLATORS: %1 is an option's name without its "--": that option is allowed only
        // together with --ffmpeg, --set or --make.
        throw UsageError{Substitute(Tr("--%1 goes with --ffmpeg, --set or --make"), {"tv"})};
    }
    if (options.overwrite && !ffmpeg) {
        throw UsageError{Substitute(Tr("--%1 goes with --ffmpeg"), {"overwrite"})};
    }
    if (ffmpeg && options.sources.size() > 1 && !Asks(options, Mode::Set)) {
        throw UsageError{Tr("--ffmpeg encodes one --source; join the parts into one file first")};
    }
}

// --source and --source-audio against the options they take the place of.
void CheckSources(const Options &options) {
    if (options.sources.empty()) {
        if (options.sourceAudio) {
            // TRANSLATORS: --source-audio is allowed only together with --source.
            throw UsageError{Tr("--source-audio goes with --source")};
        }
        return;
    }
    if (options.duration) {
        throw UsageError{Tr("--source sets the running time; do not give --duration too")};
    }
    if (options.solve == "duration") {
        throw UsageError{
            Tr("--solve duration finds the running time; it does not go with --source")};
    }
    if (options.sourceAudio && options.tracks) {
        throw UsageError{Tr("--source-audio sets --tracks; do not give it too")};
    }
}

// --solve and --bitrate: what to find and the bitrate to reach, or nothing without --solve.
std::optional<SolveFor> CheckSolve(const Options &options, const std::string &separator) {
    const std::optional<std::string> &solve = options.solve;
    if (!solve) {
        if (options.bitrate) {
            // TRANSLATORS: --bitrate is allowed only together with --solve.
            throw UsageError{Tr("--bitrate goes with --solve")};
        }
        return std::nullopt;
    }
    const std::optional<std::string> &bitrateText = options.bitrate;
    if (!bitrateText) {
        throw UsageError{Tr("--solve needs --bitrate KBPS")};
    }
    double kbps = 0;
    try {
        kbps = calc::DecimalFromText(*bitrateText, separator);
    } catch (const calc::Exception &failure) {
        throw UsageError{"--bitrate: " + calc::ReportMessage(Tr(failure.Message))};
    }
    if (!(kbps > 0)) {
        throw UsageError{Tr("--bitrate must be above 0")};
    }
    if (*solve != "discs" && *solve != "duration") {
        // TRANSLATORS: discs and duration are the values --solve accepts, typed as they stand: keep
        // them. %1 is the value typed.
        throw UsageError{Substitute(Tr("--solve takes discs or duration, not '%1'"), {*solve})};
    }
    const SolveFor::What what =
        *solve == "discs" ? SolveFor::What::Discs : SolveFor::What::Duration;
    if (what == SolveFor::What::Discs ? options.discs : options.duration) {
        // TRANSLATORS: %1 is "discs" or "duration", the value of --solve, and also the option whose
        // value --solve finds.
        throw UsageError{Substitute(Tr("--solve %1 finds --%1; do not give it"), {*solve})};
    }
    return SolveFor{what, kbps};
}

}  // namespace

const char *SolveName(SolveFor::What what) {
    return what == SolveFor::What::Discs ? "discs" : "duration";
}

Request Check(const Options &options, const std::string &separator) {
    CheckHandOff(options);
    Request request;
    CheckSet(options, request);
    CheckSources(options);
    request.solve = CheckSolve(options, separator);
    calc::TextControls check(separator);
    Prepare(options, check);  // a choice that no list holds
    if (const calc::MediaType *media = calc::MediaTypeAt(check.ItemIndex(calc::Control::TypeBox))) {
        request.media = media->id;
    }
    CheckMake(options, request);
    request.disc =
        CheckDiscChoices(options, Asks(options, Mode::Set) || options.make.has_value(), separator);
    if (Asks(options, Mode::Set) || options.make) {
        try {
            request.tv = ReadTv(options.tv);
        } catch (const HandOffUsage &usage) {
            throw UsageError{usage.what};
        }
    } else if (Asks(options, Mode::Ffmpeg)) {
        try {
            request.encode = ReadEncodeRequest(
                options.sources.empty() ? std::nullopt
                                        : std::optional<std::string>(options.sources.front()),
                options.output, options.overwrite, options.tv, request.media, request.codec);
        } catch (const HandOffUsage &usage) {
            throw UsageError{usage.what};
        }
    }
    return request;
}

}  // namespace cli
