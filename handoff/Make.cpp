#include "handoff/Make.h"

#include <sys/stat.h>
#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <sstream>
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

bool IsPass(const Step &step) {
    return step.kind == StepKind::Pass1 || step.kind == StepKind::Pass2;
}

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

// Where the bitrate a title's second pass was mended to is kept, beside its statistics, so that
// a run started again goes on with it rather than encoding the planned one first.
std::string MendRecord(const Step &step) {
    return "passes/title-" + std::to_string(step.title) + ".bitrate";
}

// The record holds the planned bitrate beside the mended one: a plan that changed since (another
// disc size, other titles) starts again from its own.
struct MendedPass {
    std::int64_t planned = 0;
    std::int64_t mended = 0;
};

std::optional<MendedPass> ReadMend(const StepFolder &folder, const Step &step) {
    const std::optional<std::string> record = folder.ReadRecord(MendRecord(step));
    if (!record) {
        return std::nullopt;
    }
    std::istringstream in(*record);
    MendedPass pass;
    if (in >> pass.planned >> pass.mended && pass.planned > 0 && pass.mended > 0) {
        return pass;
    }
    return std::nullopt;
}

std::optional<std::int64_t> MendedBitrate(const StepFolder &folder, const Step &planned) {
    if (planned.kind != StepKind::Pass2) {
        return std::nullopt;
    }
    const std::optional<MendedPass> mend = ReadMend(folder, planned);
    if (mend && mend->planned == planned.bitrateBps) {
        return mend->mended;
    }
    return std::nullopt;
}

void KeepMendedBitrate(const StepFolder &folder, const Step &step, std::int64_t planned,
                       std::int64_t bitrate) {
    folder.WriteRecord(MendRecord(step),
                       std::to_string(planned) + " " + std::to_string(bitrate) + "\n");
}

// The bitrate the plan gave a second pass that may have been mended since.
std::int64_t PlannedBitrate(const StepFolder &folder, const Step &step) {
    const std::optional<MendedPass> mend = ReadMend(folder, step);
    return mend && mend->mended == step.bitrateBps ? mend->planned : step.bitrateBps;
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
        const std::int64_t bitrate = largest->bitrateBps;
        const auto lower =
            static_cast<std::int64_t>(std::ceil(static_cast<double>(over) * 8 / largest->seconds +
                                                static_cast<double>(bitrate) * kMendMargin));
        const Step again =
            PassAtBitrate(run.job, *largest, std::max<std::int64_t>(bitrate - lower, 1));
        run.sink.Told(
            // TRANSLATORS: %1 is the disc's number, %2 a number of kilobytes, %3 a title's name, %4
            // a number of bits per second: the second pass is run again at that lower bitrate.
            Say("Disc %1: the encodes come to %2 KB too much; the second pass of %3 "
                "again at %4 bits/second",
                {Verbatim(std::to_string(disc)), Verbatim(calc::WholeToText((over + 1023) / 1024)),
                 Verbatim(largest->titleName), Verbatim(calc::WholeToText(again.bitrateBps))}));
        run.runner.Forget(*largest);
        const StepFolder &folder = run.runner.Folder();
        KeepMendedBitrate(folder, again, PlannedBitrate(folder, *largest), again.bitrateBps);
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
    // A title's steps up to its passes (a subtitle drawn into the picture, extracted) run with
    // them; the rest after the fit is mended.
    std::set<int> passed;
    std::set<std::string> early;
    for (const Step &planned : steps) {
        if (planned.disc != disc || planned.title == 0) {
            continue;
        }
        if (IsPass(planned)) {
            passed.insert(planned.title);
        } else if (passed.count(planned.title) == 0) {
            early.insert(planned.Key());
        }
    }
    for (const Step &planned : steps) {
        if (planned.disc == disc && early.count(planned.Key()) > 0) {
            encoded = run.runner.Run(planned, run.sink) || encoded;
        } else if (planned.disc == disc && IsPass(planned)) {
            const std::optional<std::int64_t> mended = MendedBitrate(run.runner.Folder(), planned);
            const Step step = mended ? PassAtBitrate(job, planned, *mended) : planned;
            encoded = run.runner.Run(step, run.sink) || encoded;
            passes.push_back(step);
        }
    }
    encoded = MendFit(run, disc, passes) || encoded;
    // What is made from the encodes (a title's subtitles, then the disc's menu, authoring and
    // image) is made again when an encode was.
    const auto after = [&](bool titles) {
        for (const Step &step : steps) {
            if (step.disc == disc && !IsPass(step) && early.count(step.Key()) == 0 &&
                (step.title > 0) == titles) {
                if (encoded) {
                    run.runner.Forget(step);
                }
                run.runner.Run(step, run.sink);
            }
        }
    };
    after(true);
    after(false);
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

}  // namespace handoff
