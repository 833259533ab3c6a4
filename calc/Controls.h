#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace calc {

// The main window's controls that the calculation reads or writes.
enum class Control {
    TypeBox,
    DurationEdit,
    AudioBox,
    NumTracksEdit,
    SizeEdit,
    SizeBox,
    NumDisksEdit,
    BitsPerKiloBox,
    FreeSpaceEdit,
    DVDMaxLbl,
    cDVDMaxLbl,
    SVCDMaxLbl,
    OverheadEdit,
    BitrateEdit,
    BitrateBitsEdit,
    AudioFileSizeLbl,
    DiskSpaceLbl,
    TotalISOSizeLbl,
};

// Every control above with its name in the window, in the order of the enum, and whether the
// calculation writes it (an output) or only reads it.
struct ControlInfo {
    Control control;
    std::string_view name;
    bool output;
};

inline constexpr auto kControlNames = std::to_array<ControlInfo>({
    {Control::TypeBox, "TypeBox", false},
    {Control::DurationEdit, "DurationEdit", false},
    {Control::AudioBox, "AudioBox", false},
    {Control::NumTracksEdit, "NumTracksEdit", false},
    {Control::SizeEdit, "SizeEdit", false},
    {Control::SizeBox, "SizeBox", false},
    {Control::NumDisksEdit, "NumDisksEdit", false},
    {Control::BitsPerKiloBox, "BitsPerKiloBox", false},
    {Control::FreeSpaceEdit, "FreeSpaceEdit", false},
    {Control::DVDMaxLbl, "DVDMaxLbl", true},
    {Control::cDVDMaxLbl, "cDVDMaxLbl", true},
    {Control::SVCDMaxLbl, "SVCDMaxLbl", true},
    {Control::OverheadEdit, "OverheadEdit", true},
    {Control::BitrateEdit, "BitrateEdit", true},
    {Control::BitrateBitsEdit, "BitrateBitsEdit", true},
    {Control::AudioFileSizeLbl, "AudioFileSizeLbl", true},
    {Control::DiskSpaceLbl, "DiskSpaceLbl", true},
    {Control::TotalISOSizeLbl, "TotalISOSizeLbl", true},
});

static_assert(
    [] {
        for (std::size_t i = 0; i < kControlNames.size(); ++i) {
            if (static_cast<std::size_t>(kControlNames[i].control) != i) {
                return false;
            }
        }
        return static_cast<std::size_t>(Control::TotalISOSizeLbl) + 1 == kControlNames.size();
    }(),
    "kControlNames follows the order of Control, one row each");

// What the calculation needs of the main window. The window implements it over its widgets;
// the command-line tool and the tests implement it over plain texts.
class MainWindowControls {
  public:
    virtual ~MainWindowControls() = default;

    virtual std::string Text(Control control) const = 0;
    // The chosen item of a pick-only list, or -1 when none is chosen.
    virtual int ItemIndex(Control control) const = 0;
    virtual bool IgnoreMaxChecked() const = 0;
    virtual void SetText(Control control, const std::string &text) = 0;
    // Chooses an item of a pick-only list by program; its text follows the item.
    virtual void SetItemIndex(Control control, int index) = 0;

    // The two boxes of an error report, shown one after the other.
    virtual void ShowErrorMessageBox(const std::string &message) = 0;
    virtual void ShowErrorDialog(const std::string &sentence) = 0;
};

}  // namespace calc
