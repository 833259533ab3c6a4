#pragma once

// The sentences that say what a step is and why it could not run or finish, each kept as a
// text::Message: the runner throws them, the command line and the window show them.

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "handoff/run/Step.h"
#include "handoff/run/Subprocess.h"
#include "text/Message.h"

namespace handoff {

// The step as a sentence names it: "pass 1 of 'film.mkv'", "the image of disc 2".
text::Message StepName(const Step &step);

// A step in words for a person, as a progress line names it: "Disc 1 of 2, title 3 of 5
// (ep3.mkv), pass 2".
text::Message DescribeStep(const Step &step, int discs, int titles);

// A name of the step would lead out of the folder.
text::Message NameOutsideFolder(const Step &step, const std::string &name);
// Two steps would make the same file.
text::Message NameMadeTwice(const std::string &name);

// The step's program could not be started (`error`: its errno); `folderGone`: the folder it
// runs in could not be entered.
text::Message StartFailure(const Step &step, const std::filesystem::path &dir, int error,
                           bool folderGone);
// The program ran but did not succeed: how it ended, with its last messages.
text::Message EndFailure(const Step &step, const SubprocessResult &result);
// The program succeeded but one of the step's outputs is missing or empty.
text::Message OutputMissing(const Step &step, const std::string &name,
                            const std::vector<std::string> &lastLines);
// The step's program could not be started or followed for a reason of the system's.
text::Message RunSystemFailure(const Step &step, const std::system_error &error);
// A file the step's tool reads or writes as its standard input or output could not be opened.
text::Message StandardFileFailure(const Step &step, const std::string &name, int error);
// The program's own work in place of a tool failed (`what`: the reason as the failure gives
// it), or its copy of the standard input to the output (`error`: its errno).
text::Message WorkFailure(const Step &step, const std::string &what);
text::Message CopyFailure(const Step &step, int error);

text::Message CancelSentence();

// The folder and its files: each sentence with the system's reason after it.
enum class FileAction { Write, Sync, MakeFolder, LookInto };
text::Message FileFailure(FileAction action, const std::filesystem::path &path,
                          const std::string &reason);
text::Message LeftoverFailure(const Step &step, const std::string &name, int error);
text::Message RecordRemoveFailure(const Step &step, const std::string &reason);
text::Message NotAFolder(const std::filesystem::path &dir);
text::Message NotOurFolder(const std::filesystem::path &dir);

// The system's reason for an errno.
std::string ErrnoText(int error);

}  // namespace handoff
