#include "handoff/Make.h"

#include <sys/stat.h>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <string>

#include "calc/Conversions.h"
#include "handoff/CheckFit.h"

namespace handoff {

namespace {

using text::Say;
using text::Verbatim;

struct MakeRun {
    const DiscJob &job;
    Runner &runner;
    MakeSink &sink;
};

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
std::int64_t ImageBytes(const DiscJob &job, const std::filesystem::path &dir, int disc) {
    const std::vector<std::string> image = ImageFiles(job.media, disc);
    const std::int64_t bytes = FileBytes(dir / image.front());
    return job.media == calc::MediaId::SVCD ? bytes / 2352 * 2324 : bytes;
}

// The pass 2 of a title with another video bitrate.
Step WithBitrate(Step step, std::int64_t bitrate) {
    for (std::size_t i = 0; i + 1 < step.arguments.size(); ++i) {
        if (step.arguments[i] == "-b:v") {
            step.arguments[i + 1] = std::to_string(bitrate);
        }
    }
    return step;
}

std::int64_t BitrateOf(const Step &step) {
    for (std::size_t i = 0; i + 1 < step.arguments.size(); ++i) {
        if (step.arguments[i] == "-b:v") {
            return std::stoll(step.arguments[i + 1]);
        }
    }
    return 0;
}

// Where the bitrate a title's second pass was mended to is kept, beside its statistics, so that
// a run started again goes on with it rather than encoding the planned one first.
std::filesystem::path MendRecord(const std::filesystem::path &dir, const Step &step) {
    return dir / "passes" / ("title-" + std::to_string(step.title) + ".bitrate");
}

// The record holds the planned bitrate beside the mended one: a plan that changed since (another
// disc size, other titles) starts again from its own.
struct MendedPass {
    std::int64_t planned = 0;
    std::int64_t mended = 0;
};

std::optional<MendedPass> ReadMend(const std::filesystem::path &dir, const Step &step) {
    std::ifstream in(MendRecord(dir, step));
    MendedPass pass;
    if (in >> pass.planned >> pass.mended && pass.planned > 0 && pass.mended > 0) {
        return pass;
    }
    return std::nullopt;
}

std::optional<std::int64_t> MendedBitrate(const std::filesystem::path &dir, const Step &planned) {
    if (planned.kind != StepKind::Pass2) {
        return std::nullopt;
    }
    const std::optional<MendedPass> mend = ReadMend(dir, planned);
    if (mend && mend->planned == BitrateOf(planned)) {
        return mend->mended;
    }
    return std::nullopt;
}

// Written whole under another name first: a run stopped halfway leaves the old record or none.
void KeepMendedBitrate(const std::filesystem::path &dir, const Step &step, std::int64_t planned,
                       std::int64_t bitrate) {
    const std::filesystem::path record = MendRecord(dir, step);
    const std::filesystem::path partial = record.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::trunc);
        out << planned << " " << bitrate << "\n";
        if (!out.flush()) {
            // TRANSLATORS: %1 is a file's name.
            throw RunError(Say("Could not write '%1'", {Verbatim(partial.string())}).Local());
        }
    }
    std::filesystem::rename(partial, record);
}

// The bitrate the plan gave a second pass that may have been mended since.
std::int64_t PlannedBitrate(const std::filesystem::path &dir, const Step &step) {
    const std::optional<MendedPass> mend = ReadMend(dir, step);
    return mend && mend->mended == BitrateOf(step) ? mend->planned : BitrateOf(step);
}

// The disc's encodes through the fit model; a disc that does not fit has its largest title's
// second pass run again, lower by the overshoot and a margin, at most twice. True when it ran.
bool MendFit(const MakeRun &run, int disc, std::vector<Step> &passes) {
    const DiscPlan &plan = run.job.plan.discs[static_cast<std::size_t>(disc - 1)];
    for (int mend = 1; mend <= kMostMends; ++mend) {
        std::vector<EncodedFile> files;
        for (const Step &step : passes) {
            if (step.kind == StepKind::Pass2) {
                files.push_back(
                    {step.outputs.front(), FileBytes(run.runner.Dir() / step.outputs.front())});
            }
        }
        const Fit fit = CheckFit(files, run.job.media, static_cast<double>(plan.discBytes), 1,
                                 static_cast<double>(plan.milliseconds) / 1000);
        const std::int64_t over =
            fit.neededSectors * fit.sectorBytes - (plan.discBytes - plan.freeBytes);
        if (over <= 0) {
            return mend > 1;
        }
        auto largest = passes.end();
        for (auto it = passes.begin(); it != passes.end(); ++it) {
            if (it->kind == StepKind::Pass2 &&
                (largest == passes.end() ||
                 FileBytes(run.runner.Dir() / it->outputs.front()) >
                     FileBytes(run.runner.Dir() / largest->outputs.front()))) {
                largest = it;
            }
        }
        const std::int64_t bitrate = BitrateOf(*largest);
        const auto lower = static_cast<std::int64_t>(
            std::ceil(static_cast<double>(over) * 8 / largest->seconds + bitrate * kMendMargin));
        const Step again = WithBitrate(*largest, std::max<std::int64_t>(bitrate - lower, 1));
        run.sink.Told(
            // TRANSLATORS: %1 is the disc's number, %2 a number of kilobytes, %3 a title's name, %4
            // a number of bits per second: the second pass is run again at that lower bitrate.
            Say("Disc %1: the encodes come to %2 KB too much; the second pass of %3 "
                "again at %4 bits/second",
                {Verbatim(std::to_string(disc)), Verbatim(calc::WholeToText((over + 1023) / 1024)),
                 Verbatim(largest->titleName), Verbatim(calc::WholeToText(BitrateOf(again)))}));
        run.runner.Forget(*largest);
        KeepMendedBitrate(run.runner.Dir(), again, PlannedBitrate(run.runner.Dir(), *largest),
                          BitrateOf(again));
        *largest = again;
        run.runner.Run(again, run.sink);
    }
    return true;
}

}  // namespace

void MakeDisc(const DiscJob &job, const std::vector<Step> &steps, int disc, Runner &runner,
              MakeSink &sink) {
    const MakeRun run{job, runner, sink};
    std::vector<Step> passes;
    bool encoded = false;
    for (const Step &planned : steps) {
        if (planned.disc == disc && planned.title > 0) {
            const std::optional<std::int64_t> mended = MendedBitrate(run.runner.Dir(), planned);
            const Step step = mended ? WithBitrate(planned, *mended) : planned;
            encoded = run.runner.Run(step, run.sink) || encoded;
            passes.push_back(step);
        }
    }
    encoded = MendFit(run, disc, passes) || encoded;
    for (const Step &step : steps) {
        if (step.disc == disc && step.title == 0) {
            if (encoded) {
                run.runner.Forget(step);
            }
            run.runner.Run(step, run.sink);
        }
    }
}

void MakeDiscs(const DiscJob &job, Runner &runner, MakeSink &sink) {
    runner.Prepare();
    const std::vector<Step> steps = MakeSteps(job);
    for (std::size_t d = 0; d < job.plan.discs.size(); ++d) {
        MakeDisc(job, steps, static_cast<int>(d + 1), runner, sink);
    }
}

MadeImage MeasureImage(const DiscJob &job, const std::filesystem::path &dir, int disc) {
    MadeImage made;
    made.files = ImageFiles(job.media, disc);
    made.bytes = ImageBytes(job, dir, disc);
    made.discBytes = job.plan.discs[static_cast<std::size_t>(disc - 1)].discBytes;
    made.fits = made.bytes > 0 && made.bytes <= made.discBytes;
    return made;
}

text::Message DescribeStep(const Step &step, int discs, int titles) {
    const text::Message disc = Say(
        // TRANSLATORS: A step of making the discs as its progress line names it: %1 is the disc's
        // number, %2 the number of discs.
        "Disc %1 of %2", {Verbatim(std::to_string(step.disc)), Verbatim(std::to_string(discs))});
    switch (step.kind) {
        case StepKind::Pass1:
        case StepKind::Pass2:
            return Say(
                // TRANSLATORS: %1 is "Disc %1 of %2"; %2 the title's number, %3 the number of
                // titles, %4 the title's name, %5 the pass (1 or 2) of the encode.
                "%1, title %2 of %3 (%4), pass %5",
                {disc, Verbatim(std::to_string(step.title)), Verbatim(std::to_string(titles)),
                 Verbatim(step.titleName), Verbatim(step.kind == StepKind::Pass1 ? "1" : "2")});
        case StepKind::Author:
            // TRANSLATORS: %1 is "Disc %1 of %2"; the step that authors the disc (writes its DVD or
            // SVCD structure).
            return Say("%1: authoring", {disc});
        case StepKind::Image:
            // TRANSLATORS: %1 is "Disc %1 of %2"; the step that writes the disc's image file.
            return Say("%1: the image", {disc});
        case StepKind::Menu:
            // TRANSLATORS: %1 is "Disc %1 of %2"; a step that draws the disc's title menu.
            return Say("%1: the title menu", {disc});
    }
    return disc;
}

}  // namespace handoff
