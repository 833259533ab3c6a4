#pragma once

// Discplan's start-up after the application object exists.

namespace discplan {

// Initialises the application, creates the two windows, shows the main one and runs until
// Exit, all inside one handler: an exception that escapes (the engine's family or any standard
// one, a picture the decoder rejects among them) is shown in a message box. Deletes the
// windows and returns 0 either way.
int RunDiscplan();

}  // namespace discplan
