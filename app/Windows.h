#pragma once

// The program's two windows, created and wired as start-up does. The windows do not know each
// other; this is the one place that joins them.

#include <string>

namespace discplan {

// Creates MainForm (which runs its first recalculation), then AboutForm, hidden, with its own
// copy of the main window's background picture, and lets the About button open it modally.
void CreateWindows();
// The same, with the decimal separator given rather than the user's.
void CreateWindows(const std::string &decimalSeparator);
// Deletes both windows, the About window first. Safe to call when they do not exist.
void DestroyWindows();

}  // namespace discplan
