/*
 * Carries one run of the engine from the options to a verdict on the disc space. Prepare fills the
 * controls, Calculate runs the engine over them, and Fits and FitProblem then judge the results.
 * Prepare has to come before Calculate, because the engine reads its inputs from those controls.
 */
#include "app/CalcRun.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "calc/Conversions.h"
#include "calc/Engine.h"
#include "calc/Media.h"

namespace discplan::calccmd {

void Prepare(const Options &options, calc::TextControls &controls) {
    // The preset goes first so that the unit, kilobit and texts set below have the last word.
    // Without "media" the first media type is used.
    controls.LoadPreset(IndexOf(calc::kMediaTypes,
                                Value(options, "media").value_or(calc::kMediaTypes[0].name),
                                "media type"));
    if (auto unit = Value(options, "unit")) {
        controls.SetItemIndex(Control::SizeBox, IndexOf(calc::kSizeUnits, *unit, "unit"));
    }
    if (auto kilobit = Value(options, "kilobit")) {
        // The text must match a row exactly, so "1000.0" is refused; the row's position is the
        // box's item index.
        const auto row = std::find_if(calc::kBitsPerKilobit.begin(), calc::kBitsPerKilobit.end(),
                                      [&](const char *k) { return *kilobit == k; });
        if (row == calc::kBitsPerKilobit.end())
            throw UsageError{"bits per kilobit must be 1000 or 1024"};
        controls.SetItemIndex(Control::BitsPerKiloBox,
                              static_cast<int>(row - calc::kBitsPerKilobit.begin()));
    }
    for (const OptionRow &row : OptionTable()) {
        if (!row.input) {
            continue;
        }
        if (auto text = Value(options, row.name)) {
            controls.SetText(*row.input, *text);
        }
    }
    controls.ignoreMax = options.ignoreMax;
}

void Calculate(Run &run, const std::string &separator, bool explain) {
    calc::Engine engine(run.controls, separator);
    engine.SetResults(&run.results);
    // Attach the recorder before CalculateBitrate, or its steps are missed.
    if (explain) {
        engine.SetRecorder(&run.steps);
    }
    engine.CalculateBitrate();
}

std::optional<bool> Fits(const calc::Results &results) {
    // Undecided after a failure or without both figures; a video space of exactly 0 is a definite
    // no.
    if (!results.failures.empty() || !results.seconds || !results.videoSpaceBytes) {
        return std::nullopt;
    }
    return *results.seconds > 0 && *results.videoSpaceBytes > 0;
}

namespace {

// Bytes as whole megabytes, the fraction dropped as in the window's size lines.
std::string Megabytes(double bytes) {
    const double mb = std::trunc(bytes / 1048576);  // exact: a power of two
    // From 2^53 upwards, and for NaN, the cast to an integer is avoided.
    return (std::fabs(mb) < 0x1p53 ? calc::WholeToText(static_cast<std::int64_t>(mb))
                                   : calc::DecimalText(mb, ".")) +
           " MB";
}

}  // namespace

std::string FitProblem(const calc::Results &results) {
    // An undecided fit also gives the empty text.
    if (Fits(results).value_or(true)) {
        return "";
    }
    if (!(*results.seconds > 0)) {
        return "the running time must be above 0 minutes";
    }
    const std::string hold = "the discs hold " + Megabytes(*results.totalBytes);
    if (!(*results.audioBytes < *results.totalBytes)) {
        return "the audio alone needs " + Megabytes(*results.audioBytes) + ", " + hold;
    }
    // Summed before truncation: 100.6 and 50.6 MB print as 100 and 50, but need 151.
    const double need = *results.audioBytes + *results.overheadBytes + *results.freeBytes;
    return "the audio (" + Megabytes(*results.audioBytes) + "), the authoring overhead (" +
           Megabytes(*results.overheadBytes) + ") and the space kept free (" +
           Megabytes(*results.freeBytes) + ") need " + Megabytes(need) + ", " + hold;
}

}  // namespace discplan::calccmd
