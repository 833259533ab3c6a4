#include "cli/Make.h"

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <fstream>
#include <iostream>

#include "calc/Conversions.h"
#include "cli/MakeProgress.h"
#include "cli/Outcome.h"
#include "cli/ReadBack.h"
#include "cli/SetMode.h"
#include "cli/SetTitles.h"
#include "handoff/CheckFit.h"
#include "handoff/DiscSteps.h"
#include "handoff/Make.h"
#include "handoff/run/Runner.h"
#include "text/Quantity.h"
#include "text/Translate.h"

namespace cli {

namespace {

using text::Fixed;
using text::Say;
using text::Verbatim;

// Each image against its disc and each DVD read back as a player reads it, as lines and in
// the JSON result; a disc that does not play as planned adds its sentence to `failures`. True
// when all fit.
bool Report(const handoff::DiscJob &job, const handoff::Runner &runner, Json &set,
            std::string &lines, std::vector<text::Message> &failures) {
    bool all = true;
    const bool dvd = job.media == calc::MediaId::DVD || job.media == calc::MediaId::cDVD;
    for (std::size_t d = 0; d < job.plan.discs.size(); ++d) {
        const int number = static_cast<int>(d + 1);
        const handoff::MadeImage made = handoff::MeasureImage(job, runner.Dir(), number);
        all = all && made.fits;
        set["discs"][d]["image"] = made.files;
        set["discs"][d]["image_bytes"] = made.bytes;
        set["discs"][d]["fits"] = made.fits;
        lines += text::ImageAgainstDisc(made.files.front(), made.bytes, made.discBytes, made.fits)
                     .Local() +
                 "\n";
        set["discs"][d]["read_back"] = nullptr;
        if (!dvd || made.bytes == 0 || !CanReadBack()) {
            continue;
        }
        const ReadBack read = ReadBackImage((runner.Dir() / made.files.front()).string(),
                                            handoff::DvdDiscOf(job, number));
        if (!read.summary.Empty()) {
            set["discs"][d]["read_back"] = read.summary.English();
            lines += read.summary.Local() + "\n";
        }
        if (read.failure) {
            failures.push_back(*read.failure);
        }
    }
    return all;
}

std::string Dump(const Json &json) {
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// What a failure of the run says: the runner's sentence, or a system error's own words.
text::Message FailureOf(const std::exception &failure) {
    if (const auto *run = dynamic_cast<const handoff::RunError *>(&failure)) {
        return run->Sentence();
    }
    // A system error the runner did not word: its own text, as the system gives it.
    return text::Verbatim(failure.what());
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
    if (Asks(options, Mode::Set)) {
        return options;
    }
    Options set = options;
    Ask(set, Mode::Set, true);
    set.files = options.sources;
    set.sources.clear();
    set.discs.emplace("1");
    return set;
}

// A run that did not make its discs: the sentence on standard error in the user's language
// and, with --json, the object that ends standard output as a result does, in English.
int Fail(const Options &options, std::ostream &out, std::ostream &err,
         const text::Message &sentence, int code = 1) {
    err << Said(sentence).Local() << "\n";
    if (options.json) {
        out << Dump(Json{{"event", "result"}, {"ok", false}, {"error", sentence.English()}})
            << "\n";
    }
    return code;
}

}  // namespace

void CheckMake(const Options &options, Request &request) {
    const std::optional<std::string> &codec = options.codec;
    if (codec) {
        if (*codec != "mpeg4" && *codec != "h264") {
            throw UsageError{
                text::Substitute(text::Tr("--codec takes mpeg4 or h264, not '%1'"), {*codec})};
        }
        if (*codec == "h264" && request.media != calc::MediaId::DivX) {
            throw UsageError{text::Tr("--codec h264 is for DivX discs")};
        }
        if (!Asks(options, Mode::Ffmpeg) && !options.make) {
            throw UsageError{text::Tr("--codec goes with --ffmpeg or --make")};
        }
        request.codec = *codec == "h264" ? handoff::Codec::H264 : handoff::Codec::Mpeg4;
    }
    const std::optional<std::string> &folder = options.make;
    if (!folder) {
        return;
    }
    const auto refuse = [](const char *sentence) { throw UsageError{text::Tr(sentence)}; };
    if (folder->empty()) {
        refuse(text::TrNoop("--make needs the folder the discs are made in"));
    }
    if (Asks(options, Mode::Ffmpeg) || Asks(options, Mode::CheckFit)) {
        refuse(
            text::TrNoop("--make runs the commands itself: --ffmpeg and --check-fit do not go "
                         "with it"));
    }
    if (!Asks(options, Mode::Set) && options.sources.size() != 1) {
        refuse(text::TrNoop("--make makes the discs of one --source or of a --set"));
    }
    if (!Asks(options, Mode::Set) && options.discs && *options.discs != "1") {
        refuse(text::TrNoop("--make puts one --source on one disc; use --set for more"));
    }
    if (options.output || options.overwrite) {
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
        // A single --source is read as a set of one; the failure names the option typed.
        const char *option = Asks(options, Mode::Set) ? failure.option : "--source";
        return Fail(options, out, err, Fixed("%1: %2", {Verbatim(option), failure.sentence}));
    } catch (const handoff::SetError &failure) {
        return Fail(options, out, err, Fixed("--make: %1", {failure.Sentence()}));
    }
    const handoff::DiscJob job = JobOf(set, request);
    for (const text::Message &warning : SubtitleWarningLines(job)) {
        err << Said(warning).Local() << "\n";
    }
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
        return Fail(options, out, err, FailureOf(cancelled), 130);
    } catch (const std::exception &failure) {
        // The runner's failures, and a system error of the run's own files (a record renamed
        // into place), which must not end the program unreported.
        progress.Done();
        return Fail(options, out, err, FailureOf(failure));
    }
    progress.Done();
    Json json = SetJson(set, request);
    std::string lines;
    std::vector<text::Message> failures;
    const bool ok = Report(job, runner, json, lines, failures) && failures.empty();
    if (style == ProgressStyle::Json) {
        Json result{{"event", "result"}, {"ok", ok}, {"set", json}};
        if (!failures.empty()) {
            result["error"] = failures.front().English();
        }
        out << Dump(result) << "\n";
    } else {
        out << lines;
    }
    for (const text::Message &failure : failures) {
        err << Said(failure).Local() << "\n";
    }
    return ok ? 0 : 1;
}

}  // namespace cli
