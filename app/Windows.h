#pragma once

// The program's windows, created and wired as start-up does. The windows do not know each
// other; this is the one place that joins them.

#include <string>

class TAboutForm;

namespace discplan {
class DiscSetWindow;
}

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
// Creates the "Disc set" window, hidden, unless it exists; it plans from the main window's
// inputs and plans again whenever the main window calculates. Opened by the main window with
// more than one file, or from its background menu.
DiscSetWindow *EnsureDiscSetWindow();
// The disc set window, or null while it was never opened.
DiscSetWindow *ExistingDiscSetWindow();
// Deletes the windows, the main window last. Safe to call when they do not exist.
void DestroyWindows();

}  // namespace discplan
