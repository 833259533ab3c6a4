#pragma once

#include <map>
#include <string>
#include <vector>

#include "calc/Controls.h"

namespace calc {

// One error report as the user would see it: the first box's text and the sentence.
struct Report {
    std::string message;
    std::string sentence;
};

// The main window's controls as plain texts, starting from the window's stored texts with
// the first item of each list chosen. Error reports are collected instead of shown. The
// decimal numbers among those texts, and in the presets, are written with `decimalSeparator`,
// the one the engine reads with.
class TextControls : public MainWindowControls {
  public:
    explicit TextControls(std::string decimalSeparator = ".");

    std::string Text(Control control) const override;
    int ItemIndex(Control control) const override;
    bool IgnoreMaxChecked() const override { return ignoreMax; }
    void SetText(Control control, const std::string &text) override;
    void ShowErrorMessageBox(const std::string &message) override;
    void ShowErrorDialog(const std::string &sentence) override;

    void SetItemIndex(Control control, int index) override;
    // Loads the inputs of a media type as they stand once it has been chosen.
    void LoadPreset(int mediaType);

    bool ignoreMax = false;
    std::vector<Report> reports;

  private:
    std::string m_separator;
    std::map<Control, std::string> m_texts;
    std::map<Control, int> m_indices;
};

}  // namespace calc
