#pragma once

// One disc's plan: the engine run for the disc's running time, its image predicted with the
// multiplexing model and the authoring allowances, and its bitrate lowered until that image fits.
// The sizes every part of the plan works with (video and audio bytes) are formed here, one way.

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "calc/Media.h"
#include "calc/Results.h"
#include "calc/TextControls.h"
#include "handoff/SubtitleChoice.h"
#include "handoff/Title.h"
#include "handoff/TvStandard.h"
#include "text/Message.h"

namespace handoff {

// What every disc of the set is planned from: the window's inputs as the options set them (the
// running time and the number of discs are the planner's), and the TV standard of the encode.
struct SetInputs {
    calc::MediaId media = calc::MediaId::DVD;
    calc::TextControls controls;
    std::string separator = ".";
    TvStandard tv = TvStandard::Pal;
    // A title menu (DVD) or selection list (SVCD): as asked (--menu, --no-menu), else on a disc
    // of more than one title.
    std::optional<bool> menu = std::nullopt;
    // Minutes between chapter marks as asked (--chapters; 0: none); else the source's own
    // chapters, else one every kDefaultChapterMinutes.
    std::optional<double> chapterMinutes = std::nullopt;
    // --tracks given: at most so many of each title's own audio tracks.
    std::optional<int> tracksAsked = std::nullopt;
    // --subtitles and --burn-subtitles (a two-letter code).
    SubtitleLanguages subtitles = {};
    std::optional<std::string> burn = std::nullopt;
};

inline constexpr double kDefaultChapterMinutes = 5;

struct DiscPlan {
    std::vector<std::size_t> titles;  // indices into the set, in order
    std::int64_t milliseconds = 0;
    calc::Results engine;           // the engine's plan of this disc, as the window gives it
    std::int64_t bitrateBps = 0;    // what the encode gets: the engine's, or lower to fit
    std::int64_t bitrateKbps = 0;   // the same in the plan's kilobits, truncated
    std::int64_t loweredByBps = 0;  // what the prediction took off the engine's bitrate
    // Room the media's maximum leaves unused, when that maximum is the disc's bitrate; nothing
    // when the bitrate was lowered to fit or chosen, since then the maximum keeps nothing free.
    std::optional<std::int64_t> capRoomBytes;
    std::int64_t audioBytes = 0;  // as encoded (ffmpeg's 1000-bit kilobits), all tracks
    std::int64_t videoBytes = 0;  // at bitrateBps
    std::int64_t predictedImageBytes = 0;
    std::int64_t discBytes = 0;
    std::int64_t freeBytes = 0;                    // kept free on the disc
    std::vector<std::int64_t> predictedFileBytes;  // each title's multiplexed file
};

// No plan: a title too long for one disc, or no split that reaches the bitrate asked for.
class SetError : public std::runtime_error {
  public:
    explicit SetError(text::Message sentence)
        : std::runtime_error(sentence.English()), m_sentence(std::move(sentence)) {}
    const text::Message &Sentence() const { return m_sentence; }

  private:
    text::Message m_sentence;
};

using Seconds = std::chrono::duration<double>;

// Video at `bitsPerSecond` for `time`, times what the encoder makes beyond its bitrate
// (`overshoot`, 1 for none), in whole bytes rounded up. Throws std::out_of_range for a size
// beyond counting rather than wrapping it.
std::int64_t VideoBytes(std::int64_t bitsPerSecond, Seconds time, double overshoot = 1.0);

// `tracks` audio tracks of `kbps` kilobits per second (1000 bits, as the encoder counts them) for
// `time`, in whole bytes rounded up. Throws std::out_of_range for a size beyond counting.
std::int64_t AudioBytes(double kbps, int tracks, Seconds time);

// A title for sentences: its file name and running time, "'ep1.mkv' (0:22:05.120)".
text::Message NamedTitle(const Title &title);

// One disc holding these titles, planned and checked against the prediction. Throws SetError
// when the titles leave no room for video.
DiscPlan PlanDisc(const std::vector<Title> &titles, const std::vector<std::size_t> &onDisc,
                  const SetInputs &inputs);

// The same disc at `bitrateBps`, as the user chose it: nothing lowered, so its predicted image
// may be larger than the disc. Throws SetError.
DiscPlan PlanDiscAtBitrate(const std::vector<Title> &titles, const std::vector<std::size_t> &onDisc,
                           const SetInputs &inputs, std::int64_t bitrateBps);

// Where a disc's bytes go, as predicted: the parts add up to the image, and the image and what is
// left add up to the disc.
struct DiscBudget {
    std::int64_t discBytes = 0;
    std::int64_t videoBytes = 0;         // at the disc's bitrate
    std::int64_t audioBytes = 0;         // all tracks
    std::int64_t multiplexingBytes = 0;  // the files beyond their video and audio (and the
                                         // encoder's margin over its bitrate)
    std::int64_t authoringBytes = 0;     // the file system and the authoring, in whole sectors
    std::int64_t imageBytes = 0;
    std::int64_t keptFreeBytes = 0;  // the space asked to be kept free
    // Negative when the image is larger than the disc: by so much it overflows.
    std::int64_t LeftBytes() const { return discBytes - imageBytes; }
};

DiscBudget BudgetOf(const DiscPlan &disc);

// The image of each disc of a plain plan (its running time shared evenly by its discs), as the
// set planner predicts it; nothing for a plan that gives no bitrate.
std::optional<std::int64_t> PredictPlanImage(calc::MediaId media, TvStandard tv,
                                             const calc::Results &results);

}  // namespace handoff
