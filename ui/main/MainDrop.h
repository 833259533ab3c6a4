#pragma once

// Video files dropped on the main window, or named when it starts, set its running time.

#include <string>
#include <vector>

class TMainForm;

namespace discplan {

// Reads the files; when every one is readable, writes their total running time into
// DurationEdit as minutes (its change handler recalculates once) and says in the status bar
// what was read. When one is not, shows the reader's sentence and changes nothing. Returns
// whether the files were read.
bool SetRunningTimeFromFiles(TMainForm &form, const std::vector<std::string> &paths);

// As SetRunningTimeFromFiles; more than one file read also opens them as a disc set.
bool TakeFiles(TMainForm &form, const std::vector<std::string> &paths);

// Lets the window take local files dropped anywhere on it, fields included.
void AcceptDroppedFiles(TMainForm &form);

}  // namespace discplan
