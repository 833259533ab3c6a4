#pragma once

// The program's two windows, created and wired as start-up does. The windows do not know each
// other; this is the one place that joins them.

#include <string>

class TAboutForm;

namespace discplan {

// Creates MainForm (which runs its first recalculation) and lets its About button open the
// About window modally. The About window is built when it is first opened (EnsureAboutForm).
void CreateWindows();
// The same, with the decimal separator given rather than the user's.
void CreateWindows(const std::string &decimalSeparator);
// Creates AboutForm, hidden, with its own copy of the main window's background picture, unless
// it exists already; returns it (null while there is no main window to copy the picture from).
// The window then lives on between showings until DestroyWindows.
TAboutForm *EnsureAboutForm();
// Deletes both windows, the About window first. Safe to call when they do not exist.
void DestroyWindows();

}  // namespace discplan
