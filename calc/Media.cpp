/*
 * Fills the inputs from one media type's preset, whose numbers are stored with a point, so those
 * that may carry a fraction are converted to the caller's separator on the way.
 */
#include "calc/Media.h"

#include <string>

#include "calc/Conversions.h"

namespace calc {

void LoadPreset(MainWindowControls &window, const MediaType &media,
                std::string_view decimalSeparator) {
    const MediaPreset &preset = media.preset;
    // With "," as the separator, the DVD size "4.375" is written as "4,375".
    const auto decimal = [&](const char *pointText) {
        return WithDecimalSeparator(pointText, decimalSeparator);
    };
    window.SetText(Control::DurationEdit, decimal(preset.duration));
    window.SetText(Control::AudioBox, decimal(preset.audio));
    window.SetText(Control::NumTracksEdit, preset.tracks);
    window.SetItemIndex(Control::SizeBox, preset.sizeUnit);
    window.SetText(Control::SizeEdit, decimal(preset.size));
    window.SetText(Control::NumDisksEdit, preset.discs);
    window.SetItemIndex(Control::BitsPerKiloBox, preset.bitsPerKilobit);
    window.SetText(Control::FreeSpaceEdit, decimal(preset.freeSpace));
}

}  // namespace calc
