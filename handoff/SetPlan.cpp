#include "handoff/SetPlan.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "calc/Conversions.h"
#include "calc/Engine.h"
#include "handoff/CheckFit.h"
#include "handoff/MuxModel.h"

namespace handoff {

namespace {

using calc::Control;
using text::Say;
using text::Verbatim;

double Seconds(std::int64_t milliseconds) {
    return static_cast<double>(milliseconds) / 1000;
}

// A number of bytes worked out in floating point, whole and counted; a plan whose sizes are
// beyond counting (a disc of 10^21 bytes) is refused rather than wrapped.
std::int64_t Bytes(double bytes) {
    const double whole = std::ceil(bytes);
    if (!(whole >= -0x1p62 && whole <= 0x1p62)) {
        throw std::out_of_range("a size beyond counting");
    }
    return static_cast<std::int64_t>(whole);
}

std::int64_t TotalMilliseconds(const std::vector<Title> &titles,
                               const std::vector<std::size_t> &onDisc) {
    std::int64_t total = 0;
    for (std::size_t index : onDisc) {
        total += titles[index].milliseconds;
    }
    return total;
}

// The engine's plan of one disc with this running time: the window's own numbers.
calc::Results RunEngine(const SetInputs &inputs, std::int64_t milliseconds) {
    calc::TextControls controls = inputs.controls;
    controls.SetText(Control::DurationEdit, MinutesText(milliseconds, inputs.separator));
    controls.SetText(Control::NumDisksEdit, "1");
    calc::Results results;
    calc::Engine engine(controls, inputs.separator);
    engine.SetResults(&results);
    engine.CalculateBitrate();
    return results;
}

// "ep1.mkv (0:22:05.120)", for sentences.
text::Message Named(const Title &title) {
    return text::Fixed(
        // TRANSLATORS: A title's file name in quotes.
        "%1 (%2)", {Say("'%1'", {Verbatim(title.file)}), Verbatim(ClockText(title.milliseconds))});
}

text::Message NamedList(const std::vector<Title> &titles, const std::vector<std::size_t> &onDisc) {
    text::Message list = Named(titles[onDisc.front()]);
    for (std::size_t i = 1; i < onDisc.size(); ++i) {
        list = text::Fixed("%1, %2", {list, Named(titles[onDisc[i]])});
    }
    return list;
}

text::Message Megabytes(double bytes) {
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, bytes / 1048576.0,
                                   std::chars_format::fixed, 1)
                         .ptr;
    // TRANSLATORS: A size: %1 is a number, MB the unit symbol of megabytes in the language.
    return Say("%1 MB", {Verbatim(std::string(digits, end))});
}

// What an encoder makes beyond its bitrate on the titles we measured (docs/encoding.md): two-pass
// rate control lands a few tenths of a per cent over, more on short titles and for SVCD.
struct EncoderAllowance {
    calc::MediaId media;
    double share;
};

constexpr std::array<EncoderAllowance, calc::kMediaCount> kEncoderAllowances{{
    {calc::MediaId::DVD, 0.006},
    {calc::MediaId::cDVD, 0.006},
    {calc::MediaId::SVCD, 0.012},
    {calc::MediaId::DivX, 0.006},
}};
static_assert(calc::CoversEveryMedia(kEncoderAllowances));

// The running time the encode has: whole frames, the last one begun counting whole. A data disc
// keeps its source's rate, which the plan does not know: 24000/1001 is the longest frame.
double EncodedSeconds(const SetInputs &inputs, std::int64_t milliseconds) {
    const double fps = inputs.media == calc::MediaId::DivX ? 24000.0 / 1001
                       : inputs.tv == TvStandard::Ntsc     ? 30000.0 / 1001
                                                           : 25.0;
    return std::ceil(static_cast<double>(milliseconds) * fps / 1000) / fps;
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
    const int tracks = engine.tracks.value_or(0);
    for (std::size_t index : onDisc) {
        const double seconds = Seconds(titles[index].milliseconds);
        const std::int64_t video =
            Bytes((bitrate * EncodedSeconds(inputs, titles[index].milliseconds) / 8 *
                   (1 + calc::RowFor(kEncoderAllowances, inputs.media).share)));
        const std::int64_t audio =
            Bytes((engine.audioKbps.value_or(0) * 1000 / 8 * seconds * tracks));
        const std::int64_t bytes =
            PredictMuxedBytes(inputs.media, inputs.tv, {seconds, video, audio, tracks});
        prediction.files.push_back(bytes);
        files.push_back({titles[index].file, bytes});
    }
    const Fit fit = CheckFit(files, inputs.media, *engine.discBytes, 1,
                             Seconds(TotalMilliseconds(titles, onDisc)));
    prediction.image = fit.neededSectors * fit.sectorBytes;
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
    if (onDisc.size() == 1) {
        throw SetError(
            // TRANSLATORS: %1 names a title (its file name and running time); %2 is a size in
            // megabytes.
            Say("%1 does not fit on one disc: its audio, the authoring and the space "
                "kept free leave no room for video (%2 short)",
                {Named(titles[onDisc.front()]), Megabytes(overBytes)}));
    }
    throw SetError(
        // TRANSLATORS: %1 names titles (their file names and running times); %2 is a size in
        // megabytes.
        Say("%1 do not fit on one disc: their audio, the authoring and the space "
            "kept free leave no room for video (%2 short)",
            {NamedList(titles, onDisc), Megabytes(overBytes)}));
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

}  // namespace

namespace {
DiscPlan PlanCountedDisc(const std::vector<Title> &titles, const std::vector<std::size_t> &onDisc,
                         const SetInputs &inputs, std::optional<std::int64_t> chosenBps);

DiscPlan PlanDiscAt(const std::vector<Title> &titles, const std::vector<std::size_t> &onDisc,
                    const SetInputs &inputs, std::optional<std::int64_t> chosenBps) {
    try {
        return PlanCountedDisc(titles, onDisc, inputs, chosenBps);
    } catch (const std::out_of_range &) {
        throw SetError(Say("the plan's sizes are beyond what can be counted"));
    }
}
}  // namespace

DiscPlan PlanDisc(const std::vector<Title> &titles, const std::vector<std::size_t> &onDisc,
                  const SetInputs &inputs) {
    return PlanDiscAt(titles, onDisc, inputs, std::nullopt);
}

SetPlan AtBitrate(const std::vector<Title> &titles, const SetPlan &plan, const SetInputs &inputs,
                  std::int64_t bitrateBps) {
    if (bitrateBps < 1) {
        throw SetError(Say("the video bitrate must be above 0"));
    }
    SetPlan chosen;
    for (const DiscPlan &disc : plan.discs) {
        chosen.discs.push_back(PlanDiscAt(titles, disc.titles, inputs, bitrateBps));
    }
    return chosen;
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

namespace {

DiscPlan PlanCountedDisc(const std::vector<Title> &titles, const std::vector<std::size_t> &onDisc,
                         const SetInputs &inputs, std::optional<std::int64_t> chosenBps) {
    DiscPlan disc;
    disc.titles = onDisc;
    disc.milliseconds = TotalMilliseconds(titles, onDisc);
    disc.engine = RunEngine(inputs, disc.milliseconds);
    const calc::Results &engine = disc.engine;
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
    disc.capRoomBytes = CapRoom(engine, inputs);
    const Prediction prediction = Predict(titles, onDisc, inputs, engine, disc.bitrateBps);
    disc.predictedFileBytes = prediction.files;
    disc.predictedImageBytes = prediction.image;
    const double seconds = Seconds(disc.milliseconds);
    disc.videoBytes = static_cast<std::int64_t>(std::ceil(disc.bitrateBps * seconds / 8));
    disc.audioBytes = static_cast<std::int64_t>(
        std::ceil(engine.audioKbps.value_or(0) * 1000 / 8 * seconds * engine.tracks.value_or(0)));
    return disc;
}

}  // namespace

namespace {

// The fewest groups of consecutive titles, none longer than `longest`, that hold them all.
std::size_t GroupsNeeded(const std::vector<Title> &titles, std::int64_t longest) {
    std::size_t groups = 0;
    std::int64_t current = 0;
    for (const Title &title : titles) {
        if (groups == 0 || current + title.milliseconds > longest) {
            ++groups;
            current = 0;
        }
        current += title.milliseconds;
    }
    return groups;
}

// Exactly `count` groups of consecutive titles, none longer than `longest` (which allows at most
// that many): each disc takes what fits, leaving a title for every disc after it.
std::vector<std::vector<std::size_t>> Split(const std::vector<Title> &titles, std::size_t count,
                                            std::int64_t longest) {
    std::vector<std::vector<std::size_t>> groups(count);
    std::size_t next = 0;
    for (std::size_t disc = 0; disc < count; ++disc) {
        std::int64_t current = 0;
        const std::size_t discsAfter = count - disc - 1;
        while (next < titles.size() && titles.size() - next > discsAfter &&
               (groups[disc].empty() || current + titles[next].milliseconds <= longest)) {
            current += titles[next].milliseconds;
            groups[disc].push_back(next++);
        }
    }
    return groups;
}

void CheckTitles(const std::vector<Title> &titles) {
    if (titles.empty()) {
        throw SetError(Say("a set needs at least one title"));
    }
}

}  // namespace

SetPlan PlanOnDiscs(const std::vector<Title> &titles, const SetInputs &inputs, int discs) {
    CheckTitles(titles);
    if (discs < 1) {
        throw SetError(Say("a set needs at least one disc"));
    }
    // Every title must fit a disc of its own before any split can.
    for (std::size_t i = 0; i < titles.size(); ++i) {
        PlanDisc(titles, {i}, inputs);
    }
    // The lowest disc bitrate is the longest disc's: the split whose longest disc is shortest.
    const std::size_t count = std::min(titles.size(), static_cast<std::size_t>(discs));
    std::int64_t low = 0;
    for (const Title &title : titles) {
        low = std::max(low, title.milliseconds);
    }
    std::int64_t high = TotalMilliseconds(titles, [&] {
        std::vector<std::size_t> all(titles.size());
        std::iota(all.begin(), all.end(), std::size_t{0});
        return all;
    }());
    while (low < high) {
        const std::int64_t middle = low + (high - low) / 2;
        if (GroupsNeeded(titles, middle) <= count) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    SetPlan plan;
    for (const std::vector<std::size_t> &group : Split(titles, count, high)) {
        plan.discs.push_back(PlanDisc(titles, group, inputs));
    }
    return plan;
}

SetPlan PlanFewestDiscs(const std::vector<Title> &titles, const SetInputs &inputs, double kbps) {
    CheckTitles(titles);
    SetPlan plan;
    std::size_t next = 0;
    while (next < titles.size()) {
        std::vector<std::size_t> group{next};
        DiscPlan disc = PlanDisc(titles, group, inputs);
        if (static_cast<double>(disc.bitrateKbps) < kbps) {
            char wanted[32];
            const auto end = std::to_chars(wanted, wanted + sizeof wanted, kbps).ptr;
            throw SetError(
                // TRANSLATORS: %1 names a title; %2 is the bitrate it gets alone on a disc, %3 how
                // much that is below %4, the bitrate asked for with --bitrate (all in kilobits per
                // second).
                Say("%1 alone on a disc gets %2 kilobits/second, %3 short of %4",
                    {Named(titles[next]), Verbatim(std::to_string(disc.bitrateKbps)),
                     Verbatim(calc::DecimalText(kbps - static_cast<double>(disc.bitrateKbps), ".")),
                     Verbatim(std::string(wanted, end))}));
        }
        // One more title while the disc still reaches the bitrate: the fewest discs, in order.
        while (group.back() + 1 < titles.size()) {
            std::vector<std::size_t> longer = group;
            longer.push_back(group.back() + 1);
            try {
                DiscPlan candidate = PlanDisc(titles, longer, inputs);
                if (static_cast<double>(candidate.bitrateKbps) < kbps) {
                    break;
                }
                group = longer;
                disc = std::move(candidate);
            } catch (const SetError &) {
                break;
            }
        }
        next = group.back() + 1;
        plan.discs.push_back(std::move(disc));
    }
    return plan;
}

std::optional<std::int64_t> PredictPlanImage(calc::MediaId media, TvStandard tv,
                                             const calc::Results &results) {
    if (!results.failures.empty() || !results.bitrateBps || *results.bitrateBps <= 0 ||
        !results.seconds || !(*results.seconds > 0) || !results.discs || *results.discs < 1 ||
        !results.discBytes || !results.videoSpaceBytes || !(*results.videoSpaceBytes > 0)) {
        return std::nullopt;
    }
    const double seconds = *results.seconds / *results.discs;
    const int tracks = results.tracks.value_or(0);
    try {
        const std::int64_t video = Bytes(static_cast<double>(*results.bitrateBps) * seconds / 8);
        const std::int64_t audio =
            Bytes(results.audioKbps.value_or(0) * 1000 / 8 * seconds * tracks);
        const std::int64_t file = PredictMuxedBytes(media, tv, {seconds, video, audio, tracks});
        const Fit fit = CheckFit({{"", file}}, media, *results.discBytes, 1, seconds);
        return fit.neededSectors * fit.sectorBytes;
    } catch (const std::invalid_argument &) {
        return std::nullopt;  // nothing the model can encode
    } catch (const std::out_of_range &) {
        return std::nullopt;  // beyond what the model counts
    }
}

std::string MinutesText(std::int64_t milliseconds, const std::string &separator) {
    const double minutes = static_cast<double>(milliseconds) / 60000;
    char digits[64];
    for (int decimals = 0;; ++decimals) {
        const auto end = std::to_chars(digits, digits + sizeof digits, minutes,
                                       std::chars_format::fixed, decimals)
                             .ptr;
        double back = 0;
        std::from_chars(digits, end, back);
        // A few decimals more than the milliseconds need always suffice; the bound guards the loop.
        if (std::llround(back * 60000) == milliseconds || decimals == 17) {
            return calc::WithDecimalSeparator(std::string(digits, end), separator);
        }
    }
}

std::string ClockText(std::int64_t milliseconds) {
    char clock[48];
    std::snprintf(clock, sizeof clock, "%lld:%02lld:%02lld.%03lld",
                  static_cast<long long>(milliseconds / 3600000),
                  static_cast<long long>(milliseconds / 60000 % 60),
                  static_cast<long long>(milliseconds / 1000 % 60),
                  static_cast<long long>(milliseconds % 1000));
    return clock;
}

}  // namespace handoff
