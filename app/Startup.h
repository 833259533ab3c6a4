#pragma once

// Discplan's start-up after the application object exists.

#include <string>
#include <vector>

namespace discplan {

// Initialises the application, creates the two windows, shows the main one and runs until
// Exit, all inside one handler: an exception that escapes (the engine's family or any standard
// one, a picture the decoder rejects among them) is shown in a message box. Deletes the
// windows and returns 0 either way.
int RunDiscplan();
// The same, with the running time then read from video files (those named on the command line).
int RunDiscplan(const std::vector<std::string> &files);

}  // namespace discplan
