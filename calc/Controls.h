#pragma once

#include <string>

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
