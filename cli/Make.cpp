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
#include "handoff/Runner.h"
#include "text/Translate.h"

namespace cli {

namespace {

using text::Fixed;
using text::Say;
using text::Verbatim;

// How often a disc whose encodes came out too large has its largest title's second pass again.
constexpr int kMostMends = 2;
// Taken off beyond the overshoot, so that the second try does not land just over again.
constexpr double kMendMargin = 0.005;

std::int64_t FileBytes(const std::filesystem::path &path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? static_cast<std::int64_t>(status.st_size) : 0;
}

// The bytes of a disc's image as the disc counts them: an SVCD's .bin holds raw 2352-byte
// sectors, each carrying 2324 bytes of the disc's capacity.
std::int64_t ImageBytes(const handoff::DiscJob &job, const std::filesystem::path &dir, int disc) {
    const std::vector<std::string> image = handoff::ImageFiles(job.media, disc);
    const std::int64_t bytes = FileBytes(dir / image.front());
    return job.media == calc::MediaId::SVCD ? bytes / 2352 * 2324 : bytes;
}

// The pass 2 of a title with another video bitrate.
handoff::Step WithBitrate(handoff::Step step, std::int64_t bitrate) {
    for (std::size_t i = 0; i + 1 < step.arguments.size(); ++i) {
        if (step.arguments[i] == "-b:v") {
            step.arguments[i + 1] = std::to_string(bitrate);
        }
    }
    return step;
}

std::int64_t BitrateOf(const handoff::Step &step) {
    for (std::size_t i = 0; i + 1 < step.arguments.size(); ++i) {
        if (step.arguments[i] == "-b:v") {
            return std::stoll(step.arguments[i + 1]);
        }
    }
    return 0;
}

struct MakeRun {
    const handoff::DiscJob &job;
    handoff::Runner &runner;
    MakeProgress &progress;
    const std::string &separator;
};

// Where the bitrate a title's second pass was mended to is kept, beside its statistics, so that
// a run started again goes on with it rather than encoding the planned one first.
std::filesystem::path MendRecord(const std::filesystem::path &dir, const handoff::Step &step) {
    return dir / "passes" / ("title-" + std::to_string(step.title) + ".bitrate");
}

// The record holds the planned bitrate beside the mended one: a plan that changed since (another
// disc size, other titles) starts again from its own.
struct MendedPass {
    std::int64_t planned = 0;
    std::int64_t mended = 0;
};

std::optional<MendedPass> ReadMend(const std::filesystem::path &dir, const handoff::Step &step) {
    std::ifstream in(MendRecord(dir, step));
    MendedPass pass;
    if (in >> pass.planned >> pass.mended && pass.planned > 0 && pass.mended > 0) {
        return pass;
    }
    return std::nullopt;
}

std::optional<std::int64_t> MendedBitrate(const std::filesystem::path &dir,
                                          const handoff::Step &planned) {
    if (planned.kind != handoff::StepKind::Pass2) {
        return std::nullopt;
    }
    const std::optional<MendedPass> mend = ReadMend(dir, planned);
    if (mend && mend->planned == BitrateOf(planned)) {
        return mend->mended;
    }
    return std::nullopt;
}

// Written whole under another name first: a run stopped halfway leaves the old record or none.
void KeepMendedBitrate(const std::filesystem::path &dir, const handoff::Step &step,
                       std::int64_t planned, std::int64_t bitrate) {
    const std::filesystem::path record = MendRecord(dir, step);
    const std::filesystem::path partial = record.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::trunc);
        out << planned << " " << bitrate << "\n";
        if (!out.flush()) {
            throw handoff::RunError(
                // TRANSLATORS: %1 is a file's name.
                Say("Could not write '%1'", {Verbatim(partial.string())}).Local());
        }
    }
    std::filesystem::rename(partial, record);
}

// The bitrate the plan gave a second pass that may have been mended since.
std::int64_t PlannedBitrate(const std::filesystem::path &dir, const handoff::Step &step) {
    const std::optional<MendedPass> mend = ReadMend(dir, step);
    return mend && mend->mended == BitrateOf(step) ? mend->planned : BitrateOf(step);
}

// The disc's encodes through the fit model; a disc that does not fit has its largest title's
// second pass run again, lower by the overshoot and a margin, at most twice. True when it ran.
bool MendFit(MakeRun &run, int disc, std::vector<handoff::Step> &passes) {
    const handoff::DiscPlan &plan = run.job.plan.discs[static_cast<std::size_t>(disc - 1)];
    for (int mend = 1; mend <= kMostMends; ++mend) {
        std::vector<handoff::EncodedFile> files;
        for (const handoff::Step &step : passes) {
            if (step.kind == handoff::StepKind::Pass2) {
                files.push_back(
                    {step.outputs.front(), FileBytes(run.runner.Dir() / step.outputs.front())});
            }
        }
        const handoff::Fit fit =
            handoff::CheckFit(files, run.job.media, static_cast<double>(plan.discBytes), 1,
                              static_cast<double>(plan.milliseconds) / 1000);
        const std::int64_t over =
            fit.neededSectors * fit.sectorBytes - (plan.discBytes - plan.freeBytes);
        if (over <= 0) {
            return mend > 1;
        }
        auto largest = passes.end();
        for (auto it = passes.begin(); it != passes.end(); ++it) {
            if (it->kind == handoff::StepKind::Pass2 &&
                (largest == passes.end() ||
                 FileBytes(run.runner.Dir() / it->outputs.front()) >
                     FileBytes(run.runner.Dir() / largest->outputs.front()))) {
                largest = it;
            }
        }
        const std::int64_t bitrate = BitrateOf(*largest);
        const auto lower = static_cast<std::int64_t>(
            std::ceil(static_cast<double>(over) * 8 / largest->seconds + bitrate * kMendMargin));
        const handoff::Step again =
            WithBitrate(*largest, std::max<std::int64_t>(bitrate - lower, 1));
        run.progress.Tell(
            // TRANSLATORS: %1 is the disc's number, %2 a number of kilobytes, %3 a title's name, %4
            // a number of bits per second: the second pass is run again at that lower bitrate.
            Say("Disc %1: the encodes come to %2 KB too much; the second pass of %3 "
                "again at %4 bits/second",
                {Verbatim(std::to_string(disc)), Verbatim(calc::WholeToText((over + 1023) / 1024)),
                 Verbatim(largest->titleName), Verbatim(calc::WholeToText(BitrateOf(again)))})
                .Local(),
            "mend");
        run.runner.Forget(*largest);
        KeepMendedBitrate(run.runner.Dir(), again, PlannedBitrate(run.runner.Dir(), *largest),
                          BitrateOf(again));
        *largest = again;
        run.runner.Run(again, run.progress);
    }
    return true;
}

// Every step of one disc: its titles' passes (a second pass at the bitrate an earlier run
// mended it to), the fit mended, its authoring and its image, made again when an encode was.
void MakeDisc(MakeRun &run, const std::vector<handoff::Step> &steps, int disc) {
    std::vector<handoff::Step> passes;
    bool encoded = false;
    for (const handoff::Step &planned : steps) {
        if (planned.disc == disc && planned.title > 0) {
            const std::optional<std::int64_t> mended = MendedBitrate(run.runner.Dir(), planned);
            const handoff::Step step = mended ? WithBitrate(planned, *mended) : planned;
            encoded = run.runner.Run(step, run.progress) || encoded;
            passes.push_back(step);
        }
    }
    encoded = MendFit(run, disc, passes) || encoded;
    for (const handoff::Step &step : steps) {
        if (step.disc == disc && step.title == 0) {
            if (encoded) {
                run.runner.Forget(step);
            }
            run.runner.Run(step, run.progress);
        }
    }
}

// Each image against its disc, as lines and in the JSON result; true when all fit.
bool Report(const MakeRun &run, Json &set, std::string &lines) {
    bool all = true;
    for (std::size_t d = 0; d < run.job.plan.discs.size(); ++d) {
        const int disc = static_cast<int>(d + 1);
        const handoff::DiscPlan &plan = run.job.plan.discs[d];
        const std::int64_t image = ImageBytes(run.job, run.runner.Dir(), disc);
        const bool fits = image > 0 && image <= plan.discBytes;
        all = all && fits;
        set["discs"][d]["image"] = handoff::ImageFiles(run.job.media, disc);
        set["discs"][d]["image_bytes"] = image;
        set["discs"][d]["fits"] = fits;
        char percent[32];
        const auto end =
            std::to_chars(percent, percent + sizeof percent,
                          100.0 * static_cast<double>(image) / static_cast<double>(plan.discBytes),
                          std::chars_format::fixed, 1)
                .ptr;
        const std::vector<text::Message> args{
            Verbatim(handoff::ImageFiles(run.job.media, disc).front()),
            Megabytes(image, run.separator), Megabytes(plan.discBytes, run.separator),
            Verbatim(calc::WithDecimalSeparator(std::string(percent, end), run.separator))};
        // TRANSLATORS: %1 is the file name of a disc's image, %2 its size and %3 the disc's, with
        // their units, %4 a percentage.
        lines += (fits ? Say("%1: %2 of %3 (%4 %), fits", args)
                       // TRANSLATORS: %1 is the file name of a disc's image, %2 its size and %3 the
                       // disc's, with their units, %4 a percentage.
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
    const std::vector<handoff::Step> steps = handoff::MakeSteps(job);
    const ProgressStyle style = StyleFor(options, err);
    MakeProgress progress(style, style == ProgressStyle::Json ? out : err,
                          static_cast<int>(job.plan.discs.size()),
                          static_cast<int>(job.titles.size()));
    handoff::Runner runner(*request.folder);
    MakeRun run{job, runner, progress, separator};
    try {
        const handoff::SignalHandlerScope signals(runner);
        runner.Prepare();
        for (std::size_t d = 0; d < job.plan.discs.size(); ++d) {
            MakeDisc(run, steps, static_cast<int>(d + 1));
        }
    } catch (const handoff::RunCancelled &cancelled) {
        progress.Done();
        Fail(err, cancelled.what());
        return 130;
    } catch (const handoff::RunError &failure) {
        progress.Done();
        return Fail(err, failure.what());
    }
    progress.Done();
    Json json = SetJson(set, request);
    std::string lines;
    const bool fits = Report(run, json, lines);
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
