#include "cli/Run.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "calc/Conversions.h"
#include "calc/Engine.h"
#include "calc/Media.h"
#include "cli/OptionTable.h"
#include "cli/Values.h"
#include "text/Translate.h"

namespace cli {

void Prepare(const Options &options, calc::TextControls &controls) {
    controls.LoadPreset(IndexOf(calc::kMediaTypes,
                                options.media.value_or(calc::kMediaTypes[0].name),
                                // TRANSLATORS: Fills the %1 of "unknown %1 '%2'": what the value of
                                // --media names.
                                text::TrNoop("media type")));
    if (const auto &unit = options.unit) {
        controls.SetItemIndex(Control::SizeBox,
                              // TRANSLATORS: Fills the %1 of "unknown %1 '%2'": what the value of
                              // --unit names (a unit of size).
                              IndexOf(calc::kSizeUnits, *unit, text::TrNoop("unit")));
    }
    if (const auto &kilobit = options.kilobit) {
        const auto row = std::find_if(calc::kBitsPerKilobit.begin(), calc::kBitsPerKilobit.end(),
                                      [&](const char *k) { return *kilobit == k; });
        if (row == calc::kBitsPerKilobit.end())
            throw UsageError{text::Tr("bits per kilobit must be 1000 or 1024")};
        controls.SetItemIndex(Control::BitsPerKiloBox,
                              static_cast<int>(row - calc::kBitsPerKilobit.begin()));
    }
    for (const OptionRow &row : OptionTable()) {
        if (!row.input) {
            continue;
        }
        if (const std::optional<std::string> &text = options.*(row.text)) {
            controls.SetText(*row.input, *text);
        }
    }
    controls.ignoreMax = options.ignoreMax;
}

std::string StepLine(const Step &step, const std::string &separator) {
    const text::Message value = text::Fixed(
        "%1 %2", {text::Verbatim(calc::WithDecimalSeparator(Number(step.value).dump(), separator)),
                  step.unit});
    // TRANSLATORS: A step of --explain: %1 names the step, %2 is its value with its unit. Only
    // the colon and the spaces are to translate, as the language sets a colon.
    return "  " + text::Say("%1: %2", {step.step, value}).Local() + "\n";
}

void Calculate(Run &run, const std::string &separator, bool explain) {
    calc::Engine engine(run.controls, separator);
    engine.SetResults(&run.results);
    if (explain) {
        engine.SetRecorder(&run.steps);
    }
    engine.CalculateBitrate();
}

std::optional<bool> Fits(const calc::Results &results) {
    if (!results.failures.empty() || !results.seconds || !results.videoSpaceBytes) {
        return std::nullopt;
    }
    return *results.seconds > 0 && *results.videoSpaceBytes > 0;
}

namespace {

// Bytes as whole megabytes, the fraction dropped as in the window's size lines.
text::Message Megabytes(double bytes) {
    const double mb = std::trunc(bytes / 1048576);  // exact: a power of two
    return text::Say("%1 MB", {text::Verbatim(std::fabs(mb) < 0x1p53
                                                  ? calc::WholeToText(static_cast<std::int64_t>(mb))
                                                  : calc::DecimalText(mb, "."))});
}

}  // namespace

text::Message FitProblem(const calc::Results &results) {
    if (Fits(results).value_or(true)) {
        return {};
    }
    if (!(*results.seconds > 0)) {
        return text::Say("the running time must be above 0 minutes");
    }
    const text::Message total = Megabytes(*results.totalBytes);
    if (!(*results.audioBytes < *results.totalBytes)) {
        // TRANSLATORS: %1 and %2 are sizes in megabytes.
        return text::Say("the audio alone needs %1, the discs hold %2",
                         {Megabytes(*results.audioBytes), total});
    }
    const double need = *results.audioBytes + *results.overheadBytes + *results.freeBytes;
    return text::Say(
        // TRANSLATORS: %1 to %5 are sizes in megabytes.
        "the audio (%1), the authoring overhead (%2) and the space kept free (%3) "
        "need %4, the discs hold %5",
        {Megabytes(*results.audioBytes), Megabytes(*results.overheadBytes),
         Megabytes(*results.freeBytes), Megabytes(need), total});
}

}  // namespace cli
