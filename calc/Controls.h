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

// Every control above with its name in the window, in the order of the enum.
inline constexpr std::array<std::pair<Control, std::string_view>, 18> kControlNames{{
    {Control::TypeBox, "TypeBox"},
    {Control::DurationEdit, "DurationEdit"},
    {Control::AudioBox, "AudioBox"},
    {Control::NumTracksEdit, "NumTracksEdit"},
    {Control::SizeEdit, "SizeEdit"},
    {Control::SizeBox, "SizeBox"},
    {Control::NumDisksEdit, "NumDisksEdit"},
    {Control::BitsPerKiloBox, "BitsPerKiloBox"},
    {Control::FreeSpaceEdit, "FreeSpaceEdit"},
    {Control::DVDMaxLbl, "DVDMaxLbl"},
    {Control::cDVDMaxLbl, "cDVDMaxLbl"},
    {Control::SVCDMaxLbl, "SVCDMaxLbl"},
    {Control::OverheadEdit, "OverheadEdit"},
    {Control::BitrateEdit, "BitrateEdit"},
    {Control::BitrateBitsEdit, "BitrateBitsEdit"},
    {Control::AudioFileSizeLbl, "AudioFileSizeLbl"},
    {Control::DiskSpaceLbl, "DiskSpaceLbl"},
    {Control::TotalISOSizeLbl, "TotalISOSizeLbl"},
}};

static_assert(
    [] {
        for (std::size_t i = 0; i < kControlNames.size(); ++i) {
            if (static_cast<std::size_t>(kControlNames[i].first) != i) {
                return false;
            }
        }
        return true;
    }(),
    "kControlNames follows the order of Control");

constexpr std::string_view ControlName(Control control) {
    return kControlNames[static_cast<std::size_t>(control)].second;
}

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

    // The two boxes of an error report, shown one after the other.
    virtual void ShowErrorMessageBox(const std::string &message) = 0;
    virtual void ShowErrorDialog(const std::string &sentence) = 0;
};

}  // namespace calc
