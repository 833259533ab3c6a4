#include "cli/Make.h"
#include "cli/Sizes.h"

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>

#include "calc/Conversions.h"
#include "cli/MakeProgress.h"
#include "cli/SetMode.h"
#include "handoff/CheckFit.h"
#include "handoff/DiscSteps.h"
#include "handoff/Make.h"
#include "handoff/run/Runner.h"
#include "text/Translate.h"

namespace cli {

namespace {

using text::Fixed;
using text::Say;
using text::Verbatim;

// Each image against its disc, as lines and in the JSON result; true when all fit.
bool Report(const handoff::DiscJob &job, const handoff::Runner &runner,
            const std::string &separator, Json &set, std::string &lines) {
    bool all = true;
    for (std::size_t d = 0; d < job.plan.discs.size(); ++d) {
        const handoff::MadeImage made =
            handoff::MeasureImage(job, runner.Dir(), static_cast<int>(d + 1));
        all = all && made.fits;
        set["discs"][d]["image"] = made.files;
        set["discs"][d]["image_bytes"] = made.bytes;
        set["discs"][d]["fits"] = made.fits;
        char percent[32];
        const auto end = std::to_chars(percent, percent + sizeof percent,
                                       100.0 * static_cast<double>(made.bytes) /
                                           static_cast<double>(made.discBytes),
                                       std::chars_format::fixed, 1)
                             .ptr;
        const std::vector<text::Message> args{
            Verbatim(made.files.front()), Megabytes(made.bytes, separator),
            Megabytes(made.discBytes, separator),
            Verbatim(calc::WithDecimalSeparator(std::string(percent, end), separator))};
        // TRANSLATORS: %1 is the file name of a disc's image, %2 its size and %3 the disc's, with
        // their units, %4 a percentage.
        lines += (made.fits ? Say("%1: %2 of %3 (%4 %), fits", args)
                            // TRANSLATORS: %1 is the file name of a disc's image, %2 its size and
                            // %3 the disc's, with their units, %4 a percentage.
                            : Say("%1: %2 of %3 (%4 %), does not fit", args))
                     .Local() +
                 "\n";
    }
    return all;
}

ProgressStyle StyleFor(const Options &options, std::ostream &err) {
    if (options.json) {
        return ProgressStyle::Json;
    }
    return &err == &std::cerr && ::isatty(STDERR_FILENO) == 1 ? ProgressStyle::Terminal
                                                              : ProgressStyle::Lines;
}

// The options of a single --source as a set of one title on one disc.
Options AsSet(const Options &options) {
    if (options.set) {
        return options;
    }
    Options set = options;
    set.set = true;
    set.files = options.sources;
    set.sources.clear();
    set.values["discs"] = "1";
    return set;
}

int Fail(std::ostream &err, const std::string &sentence) {
    err << "discplan-calc: " << sentence << "\n";
    return 1;
}

}  // namespace

void CheckMake(const Options &options, Request &request) {
    const std::optional<std::string> codec = Value(options, "codec");
    if (codec) {
        if (*codec != "mpeg4" && *codec != "h264") {
            throw UsageError{
                text::Substitute(text::Tr("--codec takes mpeg4 or h264, not '%1'"), {*codec})};
        }
        if (*codec == "h264" && request.media != calc::MediaId::DivX) {
            throw UsageError{text::Tr("--codec h264 is for DivX discs")};
        }
        if (!options.ffmpeg && !Value(options, "make")) {
            throw UsageError{text::Tr("--codec goes with --ffmpeg or --make")};
        }
        request.codec = *codec == "h264" ? handoff::Codec::H264 : handoff::Codec::Mpeg4;
    }
    const std::optional<std::string> folder = Value(options, "make");
    if (!folder) {
        return;
    }
    const auto refuse = [](const char *sentence) { throw UsageError{text::Tr(sentence)}; };
    if (folder->empty()) {
        refuse(text::TrNoop("--make needs the folder the discs are made in"));
    }
    if (options.ffmpeg || options.checkFit) {
        refuse(
            text::TrNoop("--make runs the commands itself: --ffmpeg and --check-fit do not go "
                         "with it"));
    }
    if (!options.set && options.sources.size() != 1) {
        refuse(text::TrNoop("--make makes the discs of one --source or of a --set"));
    }
    if (!options.set && Value(options, "discs") && Value(options, "discs") != "1") {
        refuse(text::TrNoop("--make puts one --source on one disc; use --set for more"));
    }
    if (Value(options, "output") || options.overwrite) {
        refuse(
            text::TrNoop("--make makes its files in DIR and never replaces one: --output and "
                         "--overwrite do not go with it"));
    }
    request.folder = folder;
}

int RunMake(const Options &options, const Request &request, const std::string &separator,
            std::ostream &out, std::ostream &err) {
    PlannedSet set;
    try {
        set = PlanFromOptions(AsSet(options), request, separator);
    } catch (const SourceError &failure) {
        return Fail(err, failure.Local());
    } catch (const handoff::SetError &failure) {
        return Fail(err, Fixed("--make: %1", {failure.Sentence()}).Local());
    }
    const handoff::DiscJob job = JobOf(set, request);
    const ProgressStyle style = StyleFor(options, err);
    MakeProgress progress(style, style == ProgressStyle::Json ? out : err,
                          static_cast<int>(job.plan.discs.size()),
                          static_cast<int>(job.titles.size()));
    handoff::Runner runner(*request.folder);
    try {
        const handoff::SignalHandlerScope signals(runner);
        handoff::MakeDiscs(job, runner, progress);
    } catch (const handoff::RunCancelled &cancelled) {
        progress.Done();
        Fail(err, cancelled.Sentence().Local());
        return 130;
    } catch (const handoff::RunError &failure) {
        progress.Done();
        return Fail(err, failure.Sentence().Local());
    }
    progress.Done();
    Json json = SetJson(set, request);
    std::string lines;
    const bool fits = Report(job, runner, separator, json, lines);
    if (style == ProgressStyle::Json) {
        out << Json{{"event", "result"}, {"ok", fits}, {"set", json}}.dump(
                   -1, ' ', false, Json::error_handler_t::replace)
            << "\n";
    } else {
        out << lines;
    }
    return fits ? 0 : 1;
}

}  // namespace cli
