#pragma once

// Making a set's discs: each disc's passes run by the runner, what was encoded checked against
// the disc and mended when it came out too large, then the disc's authoring and image, and each
// image measured. The command line and the window both make discs through this.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "handoff/DiscSteps.h"
#include "handoff/run/Runner.h"
#include "handoff/run/StepWords.h"
#include "text/Message.h"

namespace handoff {

// What a run tells beyond the steps (a mended pass, a subtitle track's cleaning) comes through
// ProgressSink::Told.
class MakeSink : public ProgressSink {};

// Every step of one disc (1-based): its titles' passes (a second pass at the bitrate an earlier
// run mended it to), the fit mended, its authoring and its image, made again when an encode was.
// Throws RunError, RunCancelled.
void MakeDisc(const DiscJob &job, const std::vector<Step> &steps, int disc, Runner &runner,
              MakeSink &sink);

// Every disc of the job in order, the folder prepared first. Throws RunError, RunCancelled.
void MakeDiscs(const DiscJob &job, Runner &runner, MakeSink &sink);

// A disc's image as made, against its disc.
struct MadeImage {
    std::vector<std::string> files;  // relative to the folder: "disc-1.iso"
    std::int64_t bytes = 0;          // as the disc counts them; 0 when missing
    std::int64_t discBytes = 0;
    bool fits = false;
};

MadeImage MeasureImage(const DiscJob &job, const std::filesystem::path &dir, int disc);

}  // namespace handoff
