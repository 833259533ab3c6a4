/*
 * Turns a finished run into JSON. Figures the engine has worked out are copied from the run's
 * results, while the inputs are parsed again from the text of its controls with the engine's own
 * conversions, so both describe the same run. A figure that is absent or does not parse becomes
 * null and its key stays.
 */
#include "cli/Values.h"

#include <cmath>
#include <cstdint>

#include "calc/Conversions.h"
#include "calc/Exceptions.h"
#include "calc/Media.h"
#include "cli/OptionTable.h"

namespace cli {

std::optional<std::string> FailedOption(const calc::Failure &failure) {
    // A failure tied to no control and a control that has no option row both end as a null row, so
    // one test covers them.
    const OptionRow *row = failure.control ? OptionOf(*failure.control) : nullptr;
    if (row == nullptr) {
        return std::nullopt;
    }
    return std::string("--") + row->name;
}

// A step value as JSON: a whole number when it is one, else the double itself.
Json Number(double value) {
    // Below 2^53 each whole double converts to an integer exactly: 700.0 becomes 700, while 4.5
    // stays a double. Infinity equals its own rounding, so the bound is what keeps it from the
    // cast; NaN fails the comparison.
    if (std::nearbyint(value) == value && std::fabs(value) < 9007199254740992.0) {
        return static_cast<std::int64_t>(value);
    }
    return value;
}

namespace {

template <typename T>
Json Optional(const std::optional<T> &value) {
    return value ? Json(*value) : Json(nullptr);
}

Json ReadDecimal(const calc::TextControls &controls, Control control, const std::string &sep) {
    try {
        // One unreadable input gives null here and leaves the rest of the object intact.
        return Number(calc::DecimalFromText(controls.Text(control), sep));
    } catch (const calc::Exception &) {
        return nullptr;
    }
}

Json ReadWhole(const calc::TextControls &controls, Control control) {
    const std::optional<std::int32_t> value = calc::TryWholeFromText(controls.Text(control));
    return value ? Json(*value) : Json(nullptr);
}

}  // namespace

Json Values(const Run &run, const std::string &separator) {
    const calc::Results &results = run.results;
    const calc::TextControls &controls = run.controls;
    Json values;
    // The JSON type keeps insertion order, so the order of these assignments is the order of the
    // keys in the output.
    values["bitrate_kbps"] = Optional(results.bitrateKbps);
    values["bitrate_bps"] = Optional(results.bitrateBps);
    values["audio_kb"] = Optional(results.audioKb);
    values["audio_mb"] = Optional(results.audioMb);
    values["video_kb"] = Optional(results.videoKb);
    values["video_mb"] = Optional(results.videoMb);
    values["total_iso_mb"] = Optional(results.totalIsoMb);
    values["overhead_mb"] = Optional(results.overheadMb);
    values["free_mb_per_disc"] = ReadDecimal(controls, Control::FreeSpaceEdit, separator);
    values["max_kbps"] = Optional(results.maxKbps);
    values["duration_min"] = ReadDecimal(controls, Control::DurationEdit, separator);
    values["audio_kbps"] = ReadDecimal(controls, Control::AudioBox, separator);
    values["tracks"] = ReadWhole(controls, Control::NumTracksEdit);
    values["disc_size"] = ReadDecimal(controls, Control::SizeEdit, separator);
    values["disc_unit"] = controls.Text(Control::SizeBox);
    values["discs"] = ReadWhole(controls, Control::NumDisksEdit);
    values["bits_per_kilobit"] = ReadWhole(controls, Control::BitsPerKiloBox);
    values["fits"] = Optional(Fits(results));
    return values;
}

}  // namespace cli
