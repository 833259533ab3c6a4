#include "handoff/DiscPlan.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "calc/Conversions.h"
#include "calc/Engine.h"
#include "handoff/CheckFit.h"
#include "handoff/Menu.h"
#include "handoff/MuxModel.h"
#include "handoff/Subtitles.h"
#include "handoff/SvcdNavigation.h"
#include "text/Quantity.h"

namespace handoff {

namespace {

using calc::Control;
using std::chrono::milliseconds;
using text::Say;

// A number of bytes worked out in floating point, whole and counted; a plan whose sizes are
// beyond counting (a disc of 10^21 bytes) is refused rather than wrapped.
std::int64_t Bytes(double bytes) {
    const double whole = std::ceil(bytes);
    if (!(whole >= -0x1p62 && whole <= 0x1p62)) {
        throw std::out_of_range("a size beyond counting");
    }
    return static_cast<std::int64_t>(whole);
}

milliseconds RunningTime(const Title &title) {
    return milliseconds(title.milliseconds);
}

milliseconds TotalTime(const std::vector<Title> &titles, const std::vector<std::size_t> &onDisc) {
    milliseconds total{0};
    for (std::size_t index : onDisc) {
        total += RunningTime(titles[index]);
    }
    return total;
}

// The engine's plan of one disc with this running time: the window's own numbers.
calc::Results RunEngine(const SetInputs &inputs, milliseconds time) {
    calc::TextControls controls = inputs.controls;
    controls.SetText(Control::DurationEdit,
                     calc::WithDecimalSeparator(text::Minutes(time).English(), inputs.separator));
    controls.SetText(Control::NumDisksEdit, "1");
    calc::Results results;
    calc::Engine engine(controls, inputs.separator);
    engine.SetResults(&results);
    engine.CalculateBitrate();
    return results;
}

text::Message NamedList(const std::vector<Title> &titles, const std::vector<std::size_t> &onDisc) {
    text::Message list = NamedTitle(titles[onDisc.front()]);
    for (std::size_t i = 1; i < onDisc.size(); ++i) {
        list = text::Fixed("%1, %2", {list, NamedTitle(titles[onDisc[i]])});
    }
    return list;
}

// What an encoder makes beyond its bitrate on the titles we measured (docs/encoding.md): two-pass
// rate control lands up to 0.6 % over on clips of a minute or two (1.2 % for SVCD), while by
// twenty minutes it meets its plan to a few thousandths of a per cent. The allowance follows
// that: its short-clip share up to two minutes, falling with the running time after, never
// below a floor; --make's mend stands behind it.
struct EncoderAllowance {
    calc::MediaId media;
    double share;  // up to kShortTitle
    double floor;
};

constexpr std::array<EncoderAllowance, calc::kMediaCount> kEncoderAllowances{{
    {calc::MediaId::DVD, 0.006, 0.0005},
    {calc::MediaId::cDVD, 0.006, 0.0005},
    {calc::MediaId::SVCD, 0.012, 0.001},
    {calc::MediaId::DivX, 0.006, 0.0005},
}};
static_assert(calc::CoversEveryMedia(kEncoderAllowances));

constexpr double kShortTitleSeconds = 120;

double Overshoot(calc::MediaId media, milliseconds time) {
    const EncoderAllowance &allowance = calc::RowFor(kEncoderAllowances, media);
    const double seconds = std::max(Seconds(time).count(), kShortTitleSeconds);
    return 1 + std::max(allowance.floor, allowance.share * kShortTitleSeconds / seconds);
}

// The audio tracks a title's encode makes.
int TracksOf(const Title &title, const SetInputs &inputs, const calc::Results &engine) {
    return static_cast<int>(
        KeptAudio(title, inputs.media, inputs.tracksAsked, engine.tracks.value_or(0)).size());
}

// Subtitle streams a DVD title keeps cost what their cues cost once drawn (SubtitleBytes). A
// Matroska file says how many cues a track has and their bytes (which, for text, stand for the
// characters drawn: markup and line ends count as well, on the safe side); otherwise a busy
// film's rate stands in for them: 15 cues a minute of 40 characters (a dialogue-heavy film has
// 10 to 12).
constexpr double kSubtitleCuesPerMinute = 15;
constexpr std::int64_t kSubtitleCharactersPerCue = 40;

std::int64_t TrackBytes(const SubtitleTrack &track, std::int64_t milliseconds) {
    const std::int64_t cues = track.cues.value_or(static_cast<std::int64_t>(
        std::ceil(static_cast<double>(milliseconds) / 60000 * kSubtitleCuesPerMinute)));
    const std::int64_t characters = track.cues && track.bytes && IsText(track.kind)
                                        ? *track.bytes
                                        : cues * kSubtitleCharactersPerCue;
    return SubtitleBytes(cues, characters);
}

std::int64_t SubtitleStreamBytes(const Title &title, const SetInputs &inputs) {
    if (title.subtitles.empty() ||
        (inputs.media != calc::MediaId::DVD && inputs.media != calc::MediaId::cDVD)) {
        return 0;
    }
    const SubtitleChoice choice =
        ChooseSubtitles(title.file, title.subtitles, inputs.subtitles, inputs.burn);
    std::int64_t bytes = 0;
    for (const SubtitleTrack &track : choice.kept) {
        bytes += TrackBytes(track, title.milliseconds);
    }
    return bytes;
}

// What a disc's menu or selection list adds to its image, in whole sectors of `sectorBytes`.
std::int64_t NavigationBytes(const SetInputs &inputs, std::size_t titles,
                             std::int64_t sectorBytes) {
    if (inputs.media == calc::MediaId::DivX || !WantsMenu(titles, inputs.menu)) {
        return 0;
    }
    if (inputs.media == calc::MediaId::SVCD) {
        return kSvcdListSectors * sectorBytes;
    }
    const std::int64_t bytes = MenuBytes((titles + kTitlesPerPage - 1) / kTitlesPerPage);
    return (bytes + sectorBytes - 1) / sectorBytes * sectorBytes;
}

// The running time the encode has: whole frames, the last one begun counting whole. A data disc
// keeps its source's rate, which the plan does not know: 24000/1001 is the longest frame.
Seconds EncodedTime(const SetInputs &inputs, milliseconds time) {
    const double fps = inputs.media == calc::MediaId::DivX ? 24000.0 / 1001
                       : inputs.tv == TvStandard::Ntsc     ? 30000.0 / 1001
                                                           : 25.0;
    return Seconds(std::ceil(static_cast<double>(time.count()) * fps / 1000) / fps);
}

// What the disc's titles make at this bitrate, and the image they give.
struct Prediction {
    std::vector<std::int64_t> files;
    std::int64_t image = 0;
};

Prediction Predict(const std::vector<Title> &titles, const std::vector<std::size_t> &onDisc,
                   const SetInputs &inputs, const calc::Results &engine, std::int64_t bitrate) {
    Prediction prediction;
    std::vector<EncodedFile> files;
    for (std::size_t index : onDisc) {
        const milliseconds time = RunningTime(titles[index]);
        const int tracks = TracksOf(titles[index], inputs, engine);
        const double overshoot = Overshoot(inputs.media, time);
        const std::int64_t video = VideoBytes(bitrate, EncodedTime(inputs, time), overshoot);
        const std::int64_t audio = AudioBytes(engine.audioKbps.value_or(0), tracks, time);
        const std::int64_t bytes =
            PredictMuxedBytes(inputs.media, inputs.tv,
                              {Seconds(time).count(), video, audio, tracks}) +
            SubtitleStreamBytes(titles[index], inputs);
        prediction.files.push_back(bytes);
        files.push_back({titles[index].file, bytes});
    }
    const Fit fit = CheckFit(files, inputs.media, *engine.discBytes, 1,
                             Seconds(TotalTime(titles, onDisc)).count());
    prediction.image = fit.neededSectors * fit.sectorBytes +
                       NavigationBytes(inputs, onDisc.size(), fit.sectorBytes);
    return prediction;
}

// The highest bitrate up to `bitrate` whose predicted image is at most `limit`; 0 for none.
std::int64_t FittingBitrate(const std::vector<Title> &titles,
                            const std::vector<std::size_t> &onDisc, const SetInputs &inputs,
                            const calc::Results &engine, std::int64_t bitrate, std::int64_t limit) {
    if (Predict(titles, onDisc, inputs, engine, bitrate).image <= limit) {
        return bitrate;
    }
    std::int64_t good = 0;
    std::int64_t bad = bitrate;
    while (bad - good > 1) {
        const std::int64_t middle = good + (bad - good) / 2;
        (Predict(titles, onDisc, inputs, engine, middle).image <= limit ? good : bad) = middle;
    }
    return good;
}

[[noreturn]] void NoRoom(const std::vector<Title> &titles, const std::vector<std::size_t> &onDisc,
                         double overBytes) {
    const text::Message shortBy = text::Megabytes(Bytes(overBytes));
    if (onDisc.size() == 1) {
        throw SetError(
            // TRANSLATORS: %1 names a title (its file name and running time); %2 is a size in
            // megabytes.
            Say("%1 does not fit on one disc: its audio, the authoring and the space "
                "kept free leave no room for video (%2 short)",
                {NamedTitle(titles[onDisc.front()]), shortBy}));
    }
    throw SetError(
        // TRANSLATORS: %1 names titles (their file names and running times); %2 is a size in
        // megabytes.
        Say("%1 do not fit on one disc: their audio, the authoring and the space "
            "kept free leave no room for video (%2 short)",
            {NamedList(titles, onDisc), shortBy}));
}

// The engine's plan, or why there is none: its failure, or no room left for video.
void CheckEngine(const calc::Results &engine, const std::vector<Title> &titles,
                 const std::vector<std::size_t> &onDisc) {
    if (!engine.failures.empty()) {
        // Both of the engine's texts: its first box names the fault ("EOverflow"), its second
        // says what could not be worked out.
        const calc::Failure &failure = engine.failures.front();
        throw SetError(failure.saidSentence.English().empty()
                           ? text::Sentence(failure.saidMessage)
                           : text::Fixed("%1: %2", {failure.saidMessage, failure.saidSentence}));
    }
    if (!engine.videoSpaceBytes || !(*engine.videoSpaceBytes > 0) || !engine.bitrateBps ||
        *engine.bitrateBps <= 0) {
        NoRoom(titles, onDisc, -engine.videoSpaceBytes.value_or(0));
    }
}

// The room the media's maximum leaves unused on the disc, when it caps the bitrate.
std::optional<std::int64_t> CapRoom(const calc::Results &engine, const SetInputs &inputs) {
    if (!engine.maxBitsPerSecond || inputs.controls.ignoreMax || !engine.videoSpaceBytes ||
        !engine.seconds || !engine.bitrateBps) {
        return std::nullopt;
    }
    const double used = static_cast<double>(*engine.bitrateBps) * *engine.seconds / 8;
    if (*engine.bitrateBps < *engine.maxBitsPerSecond || *engine.videoSpaceBytes - used < 1) {
        return std::nullopt;
    }
    return Bytes(*engine.videoSpaceBytes - used);
}

DiscPlan PlanCountedDisc(const std::vector<Title> &titles, const std::vector<std::size_t> &onDisc,
                         const SetInputs &inputs, std::optional<std::int64_t> chosenBps) {
    DiscPlan disc;
    disc.titles = onDisc;
    const milliseconds time = TotalTime(titles, onDisc);
    disc.milliseconds = time.count();
    disc.engine = RunEngine(inputs, time);
    const calc::Results &engine = disc.engine;
    CheckEngine(engine, titles, onDisc);
    disc.discBytes = Bytes(std::floor(*engine.discBytes));
    disc.freeBytes = Bytes(std::floor(engine.freeBytes.value_or(0)));
    const std::int64_t limit = disc.discBytes - disc.freeBytes;
    disc.bitrateBps =
        chosenBps ? *chosenBps
                  : FittingBitrate(titles, onDisc, inputs, engine, *engine.bitrateBps, limit);
    if (disc.bitrateBps <= 0) {
        NoRoom(titles, onDisc,
               static_cast<double>(Predict(titles, onDisc, inputs, engine, 1).image - limit));
    }
    disc.loweredByBps = *engine.bitrateBps - disc.bitrateBps;
    disc.bitrateKbps = disc.loweredByBps == 0 && !chosenBps
                           ? engine.bitrateKbps.value_or(0)
                           : disc.bitrateBps / engine.bitsPerKilobit.value_or(1000);
    // Only a disc at the engine's own bitrate can be kept from filling by the media's maximum.
    if (disc.loweredByBps == 0) {
        disc.capRoomBytes = CapRoom(engine, inputs);
    }
    const Prediction prediction = Predict(titles, onDisc, inputs, engine, disc.bitrateBps);
    disc.predictedFileBytes = prediction.files;
    disc.predictedImageBytes = prediction.image;
    disc.videoBytes = VideoBytes(disc.bitrateBps, time);
    disc.audioBytes = 0;
    for (std::size_t index : onDisc) {
        disc.audioBytes +=
            AudioBytes(engine.audioKbps.value_or(0), TracksOf(titles[index], inputs, engine),
                       RunningTime(titles[index]));
    }
    return disc;
}

DiscPlan PlanDiscAt(const std::vector<Title> &titles, const std::vector<std::size_t> &onDisc,
                    const SetInputs &inputs, std::optional<std::int64_t> chosenBps) {
    try {
        return PlanCountedDisc(titles, onDisc, inputs, chosenBps);
    } catch (const std::out_of_range &) {
        throw SetError(Say("the plan's sizes are beyond what can be counted"));
    }
}

}  // namespace

std::int64_t VideoBytes(std::int64_t bitsPerSecond, Seconds time, double overshoot) {
    return Bytes(static_cast<double>(bitsPerSecond) * time.count() / 8 * overshoot);
}

std::int64_t AudioBytes(double kbps, int tracks, Seconds time) {
    return Bytes(kbps * 1000 / 8 * time.count() * tracks);
}

text::Message NamedTitle(const Title &title) {
    // TRANSLATORS: A title's file name in quotes.
    text::Message name = Say("'%1'", {text::Verbatim(title.file)});
    return text::Fixed("%1 (%2)", {std::move(name), text::ClockMilliseconds(RunningTime(title))});
}

DiscPlan PlanDisc(const std::vector<Title> &titles, const std::vector<std::size_t> &onDisc,
                  const SetInputs &inputs) {
    return PlanDiscAt(titles, onDisc, inputs, std::nullopt);
}

DiscPlan PlanDiscAtBitrate(const std::vector<Title> &titles, const std::vector<std::size_t> &onDisc,
                           const SetInputs &inputs, std::int64_t bitrateBps) {
    return PlanDiscAt(titles, onDisc, inputs, bitrateBps);
}

DiscBudget BudgetOf(const DiscPlan &disc) {
    DiscBudget budget;
    budget.discBytes = disc.discBytes;
    budget.videoBytes = disc.videoBytes;
    budget.audioBytes = disc.audioBytes;
    std::int64_t files = 0;
    for (std::int64_t bytes : disc.predictedFileBytes) {
        files += bytes;
    }
    budget.multiplexingBytes = files - disc.videoBytes - disc.audioBytes;
    budget.authoringBytes = disc.predictedImageBytes - files;
    budget.imageBytes = disc.predictedImageBytes;
    budget.keptFreeBytes = disc.freeBytes;
    return budget;
}

std::optional<std::int64_t> PredictPlanImage(calc::MediaId media, TvStandard tv,
                                             const calc::Results &results) {
    if (!results.failures.empty() || !results.bitrateBps || *results.bitrateBps <= 0 ||
        !results.seconds || !(*results.seconds > 0) || !results.discs || *results.discs < 1 ||
        !results.discBytes || !results.videoSpaceBytes || !(*results.videoSpaceBytes > 0)) {
        return std::nullopt;
    }
    const Seconds time(*results.seconds / *results.discs);
    const int tracks = results.tracks.value_or(0);
    try {
        const std::int64_t video = VideoBytes(*results.bitrateBps, time);
        const std::int64_t audio = AudioBytes(results.audioKbps.value_or(0), tracks, time);
        const std::int64_t file =
            PredictMuxedBytes(media, tv, {time.count(), video, audio, tracks});
        const Fit fit = CheckFit({{"", file}}, media, *results.discBytes, 1, time.count());
        return fit.neededSectors * fit.sectorBytes;
    } catch (const std::invalid_argument &) {
        return std::nullopt;  // nothing the model can encode
    } catch (const std::out_of_range &) {
        return std::nullopt;  // beyond what the model counts
    }
}

}  // namespace handoff
