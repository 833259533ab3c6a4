/*
 * Reads the controls after an engine run and turns them into JSON, and traces an engine report
 * back to the option whose text caused it. Values treats two kinds of text differently: numbers
 * are picked out of the sentences the engine wrote, while inputs go through the calc converters
 * again. FailedOption repeats the conversions of the failing routine and compares messages. Text
 * that yields no number becomes null, so readers of the JSON must test a value before using it.
 */
#include "app/CalcValues.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

#include "calc/Conversions.h"
#include "calc/Engine.h"
#include "calc/Exceptions.h"
#include "calc/Media.h"

namespace discplan::calccmd {

namespace {

// Gives the name without its dashes, which the caller adds; a control outside kInputs gives an
// empty text.
const char *OptionOf(Control control) {
    for (const auto &[name, input] : kInputs) {
        if (input == control) {
            return name;
        }
    }
    return "";
}

}  // namespace

// Compares with the dashes included, so "--audio" finds AudioBox while plain "audio" falls through
// to the duration.
Control InputOf(const std::string &option) {
    for (const auto &[name, input] : kInputs) {
        if (option == std::string("--") + name) {
            return input;
        }
    }
    return Control::DurationEdit;
}

namespace {

bool IsWholeInput(Control control) {
    return control == Control::NumTracksEdit || control == Control::NumDisksEdit;
}

}  // namespace

// Which input's text a report is about: the first input, in the order the failing routine
// reads them, whose conversion fails with the reported message. Nothing for a failure of the
// arithmetic itself.
std::optional<std::string> FailedOption(const calc::TextControls &controls,
                                        const calc::Report &report, const std::string &separator) {
    // A sentence that matches none of these leaves the list empty, and the answer is then nothing.
    // The order matters: when the disc count and the size are both unreadable, the bitrate
    // routine's report is about the disc count.
    std::vector<Control> order;
    if (report.sentence == calc::kMaxBitratesSentence) {
        order = {Control::AudioBox};
    } else if (report.sentence == calc::kOverheadSentence) {
        order = {Control::SizeEdit, Control::NumDisksEdit};
    } else if (report.sentence == calc::kVideoSizeSentence) {
        order = {Control::DurationEdit};
    } else if (report.sentence == calc::kBitrateSentence) {
        order = {Control::NumDisksEdit,  Control::DurationEdit, Control::AudioBox,
                 Control::NumTracksEdit, Control::SizeEdit,     Control::FreeSpaceEdit};
    }
    for (Control control : order) {
        const std::string text = controls.Text(control);
        try {
            if (IsWholeInput(control)) {
                calc::WholeFromText(text);
            } else {
                calc::DecimalFromText(text, separator);
            }
        } catch (const calc::Exception &failure) {
            // Only the first text that fails to convert counts, since the routine would have
            // stopped there. A different message means the report is about something else, so
            // later inputs are not tried.
            if (calc::ReportMessage(failure.Message) == report.message) {
                return std::string("--") + OptionOf(control);
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

namespace {

// The whole numbers in a text the engine wrote, such as "Audio size = 108000 KB (105 MB)".
std::vector<std::int64_t> NumbersIn(const std::string &text) {
    std::vector<std::int64_t> numbers;
    const char *p = text.data();
    const char *end = text.data() + text.size();
    while (p < end) {
        // A minus belongs to the number only when a digit follows directly: "-5" gives -5, but "-
        // 5" gives 5. The cast is needed because isdigit is undefined for negative char values,
        // such as bytes of UTF-8 text.
        const bool starts =
            std::isdigit(static_cast<unsigned char>(*p)) ||
            (*p == '-' && p + 1 < end && std::isdigit(static_cast<unsigned char>(p[1])));
        if (!starts) {
            ++p;
            continue;
        }
        std::int64_t value = 0;
        const auto result = std::from_chars(p, end, value);
        // A number too large for 64 bits ends the scan; those found before it are kept.
        if (result.ec != std::errc()) {
            break;
        }
        numbers.push_back(value);
        p = result.ptr;
    }
    return numbers;
}

// Picks the number at position `which`, counted from 0: in "Audio size = 108000 KB (105 MB)", 0
// gives 108000 and 1 gives 105. A control without a write since the last ForgetWrites gives null,
// so text left from before is not taken for a result.
Json WrittenNumber(const RunControls &controls, Control control, std::size_t which = 0) {
    if (!controls.Written(control)) {
        return nullptr;
    }
    const std::vector<std::int64_t> numbers = NumbersIn(controls.Text(control));
    return which < numbers.size() ? Json(numbers[which]) : Json(nullptr);
}

}  // namespace

// A step value as JSON: a whole number when it is one, else the double itself.
Json Number(double value) {
    // 1500.0 becomes 1500, while 0.5 stays a double. Infinity equals its own rounding but fails
    // the size test, and NaN fails the first, so neither reaches the cast.
    if (std::nearbyint(value) == value && std::fabs(value) < 9007199254740992.0) {
        return static_cast<std::int64_t>(value);
    }
    return value;
}

namespace {

// Uses the converter that FailedOption uses, so text it rejects there shows up as null here.
Json ReadDecimal(const calc::TextControls &controls, Control control, const std::string &sep) {
    try {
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

Json Values(const RunControls &controls, const std::string &separator) {
    const calc::MediaType *media = calc::MediaTypeAt(controls.ItemIndex(Control::TypeBox));
    Json values;
    values["bitrate_kbps"] = WrittenNumber(controls, Control::BitrateEdit);
    values["bitrate_bps"] = WrittenNumber(controls, Control::BitrateBitsEdit);
    values["audio_kb"] = WrittenNumber(controls, Control::AudioFileSizeLbl, 0);
    values["audio_mb"] = WrittenNumber(controls, Control::AudioFileSizeLbl, 1);
    values["video_kb"] = WrittenNumber(controls, Control::DiskSpaceLbl, 0);
    values["video_mb"] = WrittenNumber(controls, Control::DiskSpaceLbl, 1);
    values["total_iso_mb"] = WrittenNumber(controls, Control::TotalISOSizeLbl);
    values["overhead_mb"] = WrittenNumber(controls, Control::OverheadEdit);
    values["free_mb_per_disc"] = ReadDecimal(controls, Control::FreeSpaceEdit, separator);
    // The label holding the maximum depends on the media type; with no type selected or no such
    // label there is no maximum.
    values["max_kbps"] = media != nullptr && media->maxLabel
                             ? WrittenNumber(controls, *media->maxLabel)
                             : Json(nullptr);
    values["duration_min"] = ReadDecimal(controls, Control::DurationEdit, separator);
    values["audio_kbps"] = ReadDecimal(controls, Control::AudioBox, separator);
    values["tracks"] = ReadWhole(controls, Control::NumTracksEdit);
    values["disc_size"] = ReadDecimal(controls, Control::SizeEdit, separator);
    // Stored as the unit's text, which the disc fit later compares with the names in kSizeUnits.
    values["disc_unit"] = controls.Text(Control::SizeBox);
    values["discs"] = ReadWhole(controls, Control::NumDisksEdit);
    values["bits_per_kilobit"] = ReadWhole(controls, Control::BitsPerKiloBox);
    return values;
}

}  // namespace discplan::calccmd
