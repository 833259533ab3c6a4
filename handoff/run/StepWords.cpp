#include "handoff/run/StepWords.h"

#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace handoff {

namespace fs = std::filesystem;
using text::Fixed;
using text::Message;
using text::Say;
using text::Verbatim;

namespace {

Message Number(long long value) {
    return Verbatim(std::to_string(value));
}

Message ProgramName(const Step &step) {
    return Verbatim(fs::path(step.arguments.front()).filename().string());
}

bool Mentions(const std::vector<std::string> &lines, const char *needle) {
    return std::any_of(lines.begin(), lines.end(), [needle](const std::string &line) {
        return line.find(needle) != std::string::npos;
    });
}

Message TooLarge() {
    // TRANSLATORS: Why a step failed, in "Could not finish %1: %2.": a file reached the size
    // limit the system sets.
    return Say("a file grew past the largest size allowed here (the file size limit)");
}

Message DiskFull() {
    // TRANSLATORS: Why a step failed, in "Could not finish %1: %2.": the disk the files are
    // written to is full.
    return Say("the disk is full");
}

// A subtitle step's track: its number and its language code, or a question mark.
std::vector<Message> TrackWords(const Step &step) {
    return {Number(step.track.number),
            Verbatim(step.track.language.empty() ? "?" : step.track.language)};
}

Message SubtitleStepName(const Step &step) {
    const std::vector<Message> track = TrackWords(step);
    const Message title = Verbatim(step.titleName);
    switch (step.track.stage) {
        case TrackStage::Extract:
            // TRANSLATORS: Names a step of --make inside the sentences "Could not run %1: ..." and
            // the like; %1 is a title's name, %2 the number of its subtitle track, %3 the track's
            // language code (or a question mark).
            return Say("the extraction of subtitle track %2 (%3) of '%1'",
                       {title, track[0], track[1]});
        case TrackStage::Clean:
            // TRANSLATORS: As "the extraction of subtitle track %2 (%3) of '%1'": the step that
            // makes the extracted subtitles fit for the disc (timing, markup, line length).
            return Say("the cleaning of subtitle track %2 (%3) of '%1'",
                       {title, track[0], track[1]});
        case TrackStage::Draw:
            // TRANSLATORS: As "the extraction of subtitle track %2 (%3) of '%1'": the step that
            // draws the subtitles into the disc's subtitle pictures.
            return Say("the drawing of subtitle track %2 (%3) of '%1'",
                       {title, track[0], track[1]});
    }
    return Verbatim(step.Key());
}

Message DescribeSubtitleStep(const Step &step, const Message &disc, int titles) {
    const std::vector<Message> track = TrackWords(step);
    const std::vector<Message> words{
        disc, Number(step.title), Number(titles), Verbatim(step.titleName), track[0], track[1]};
    switch (step.track.stage) {
        case TrackStage::Extract:
            // TRANSLATORS: %1 is "Disc %1 of %2"; %2 the title's number, %3 the number of titles,
            // %4 the title's name, %5 the number of its subtitle track, %6 the track's language
            // code (or a question mark).
            return Say("%1, title %2 of %3 (%4): extracting subtitle track %5 (%6)", words);
        case TrackStage::Clean:
            // TRANSLATORS: As "%1, title %2 of %3 (%4): extracting subtitle track %5 (%6)": the
            // subtitles are made fit for the disc (timing, markup, line length).
            return Say("%1, title %2 of %3 (%4): cleaning subtitle track %5 (%6)", words);
        case TrackStage::Draw:
            // TRANSLATORS: As "%1, title %2 of %3 (%4): extracting subtitle track %5 (%6)": the
            // subtitles are drawn into the disc's subtitle pictures.
            return Say("%1, title %2 of %3 (%4): drawing subtitle track %5 (%6)", words);
    }
    return disc;
}

// Why a program that ran did not succeed.
Message EndReason(const Step &step, const SubprocessResult &result) {
    if (!result.statusKnown) {
        // TRANSLATORS: %1 is a program's name.
        return Say("how %1 ended could not be learnt", {ProgramName(step)});
    }
    const int status = result.status;
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        if (signal == SIGXFSZ) {
            return TooLarge();
        }
        // TRANSLATORS: %1 is a program's name, %2 the signal's number, %3 its description from the
        // system.
        return Say("%1 was ended by signal %2 (%3)",
                   {ProgramName(step), Number(signal), Verbatim(::strsignal(signal))});
    }
    if (Mentions(result.lastLines, "No space left")) {
        return DiskFull();
    }
    if (Mentions(result.lastLines, "File too large")) {
        return TooLarge();
    }
    // TRANSLATORS: %1 is a program's name, %2 its exit status, a number.
    return Say("%1 ended with status %2", {ProgramName(step), Number(WEXITSTATUS(status))});
}

// "Could not finish …", then the program's last lines when it wrote any.
Message FinishFailure(const Step &step, Message reason, const std::vector<std::string> &lastLines) {
    // TRANSLATORS: %1 names a step, %2 says why (one of the sentences "%1 ended with status %2" and
    // the like).
    Message sentence = Say("Could not finish %1: %2.", {StepName(step), std::move(reason)});
    if (lastLines.empty()) {
        return sentence;
    }
    std::string lines;
    for (const std::string &line : lastLines) {
        lines += (lines.empty() ? "  " : "\n  ") + line;
    }
    return Fixed("%1\n%2\n%3",
                 {sentence,
                  // TRANSLATORS: %1 is a program's name; its last lines of output follow.
                  Say("The last messages of %1:", {ProgramName(step)}), Verbatim(lines)});
}

}  // namespace

std::string ErrnoText(int error) {
    return std::strerror(error);
}

Message StepName(const Step &step) {
    const Message disc = Number(step.disc);
    switch (step.kind) {
        case StepKind::Pass1:
            // TRANSLATORS: Names a step of --make inside the sentences "Could not run %1: ..." and
            // the like; %1 is a title's name.
            return Say("pass 1 of '%1'", {Verbatim(step.titleName)});
        case StepKind::Pass2:
            // TRANSLATORS: Names a step of --make inside the sentences "Could not run %1: ..." and
            // the like; %1 is a title's name.
            return Say("pass 2 of '%1'", {Verbatim(step.titleName)});
        case StepKind::Author:
            // TRANSLATORS: Names a step of --make inside the sentences "Could not run %1: ..." and
            // the like; %1 is the disc's number.
            return Say("the authoring of disc %1", {disc});
        case StepKind::Image:
            // TRANSLATORS: Names a step of --make inside the sentences "Could not run %1: ..." and
            // the like; %1 is the disc's number.
            return Say("the image of disc %1", {disc});
        case StepKind::Menu:
            // TRANSLATORS: Names a step of --make inside the sentences "Could not run %1: ..." and
            // the like; %1 is the disc's number.
            return Say("the title menu of disc %1", {disc});
        case StepKind::Subtitle:
            return SubtitleStepName(step);
    }
    return Verbatim(step.Key());
}

Message DescribeStep(const Step &step, int discs, int titles) {
    const Message disc = Say(
        // TRANSLATORS: A step of making the discs as its progress line names it: %1 is the disc's
        // number, %2 the number of discs.
        "Disc %1 of %2", {Number(step.disc), Number(discs)});
    switch (step.kind) {
        case StepKind::Pass1:
        case StepKind::Pass2:
            return Say(
                // TRANSLATORS: %1 is "Disc %1 of %2"; %2 the title's number, %3 the number of
                // titles, %4 the title's name, %5 the pass (1 or 2) of the encode.
                "%1, title %2 of %3 (%4), pass %5",
                {disc, Number(step.title), Number(titles), Verbatim(step.titleName),
                 Verbatim(step.kind == StepKind::Pass1 ? "1" : "2")});
        case StepKind::Author:
            // TRANSLATORS: %1 is "Disc %1 of %2"; the step that authors the disc (writes its DVD or
            // SVCD structure).
            return Say("%1: authoring", {disc});
        case StepKind::Image:
            // TRANSLATORS: %1 is "Disc %1 of %2"; the step that writes the disc's image file.
            return Say("%1: the image", {disc});
        case StepKind::Menu:
            // TRANSLATORS: %1 is "Disc %1 of %2"; a step that draws the disc's title menu.
            return Say("%1: the title menu", {disc});
        case StepKind::Subtitle:
            return DescribeSubtitleStep(step, disc, titles);
    }
    return disc;
}

Message NameOutsideFolder(const Step &step, const std::string &name) {
    return Say(
        // TRANSLATORS: %1 names a step ("pass 1 of 'film'"), %2 is a file name that would
        // lead out of the folder.
        "Cannot run %1: '%2' is not a name inside the folder (no leading '/', no '..').",
        {StepName(step), Verbatim(name)});
}

Message NameMadeTwice(const std::string &name) {
    // TRANSLATORS: %1 is a file's name; two titles of the same name would give the same file.
    return Say("Two steps would both make '%1'; give the titles different names.",
               {Verbatim(name)});
}

Message StartFailure(const Step &step, const fs::path &dir, int error, bool folderGone) {
    if (folderGone) {
        // TRANSLATORS: %1 names a step ("pass 1 of 'film'"), %2 is a folder's name, %3 the system's
        // reason.
        return Say("Could not run %1: could not enter the folder '%2': %3.",
                   {StepName(step), Verbatim(dir.string()), Verbatim(ErrnoText(error))});
    }
    if (error == ENOENT) {
        return Say(
            // TRANSLATORS: %1 names a step ("pass 1 of 'film'"), %2 is a program's name (ffmpeg,
            // dvdauthor, ...). PATH is the name of the environment variable: keep it.
            "Could not run %1: %2 was not found; install it, or make it reachable through PATH.",
            {StepName(step), ProgramName(step)});
    }
    // TRANSLATORS: %1 names a step, %2 is a program's name, %3 the system's reason.
    return Say("Could not run %1: %2 could not be started: %3.",
               {StepName(step), ProgramName(step), Verbatim(ErrnoText(error))});
}

Message EndFailure(const Step &step, const SubprocessResult &result) {
    return FinishFailure(step, EndReason(step, result), result.lastLines);
}

Message OutputMissing(const Step &step, const std::string &name,
                      const std::vector<std::string> &lastLines) {
    if (step.work) {
        // TRANSLATORS: Why a step failed, in "Could not finish %1: %2.": %1 is the file the step
        // should have made.
        return FinishFailure(step, Say("'%1' was not made", {Verbatim(name)}), lastLines);
    }
    // TRANSLATORS: %1 is a program's name, %2 the file it should have made.
    return FinishFailure(
        step, Say("%1 ended without making '%2'", {ProgramName(step), Verbatim(name)}), lastLines);
}

Message RunSystemFailure(const Step &step, const std::system_error &error) {
    // TRANSLATORS: %1 names a step ("pass 1 of 'film'"), %2 says why.
    return Say("Could not run %1: %2.", {StepName(step), Verbatim(error.code().message())});
}

Message StandardFileFailure(const Step &step, const std::string &name, int error) {
    // TRANSLATORS: %1 names a step ("pass 1 of 'film'"), %2 is a file's name, %3 the system's
    // reason.
    return Say("Could not run %1: could not open '%2': %3.",
               {StepName(step), Verbatim(name), Verbatim(ErrnoText(error))});
}

Message WorkFailure(const Step &step, const std::string &what) {
    return FinishFailure(step, Verbatim(what), {});
}

Message CopyFailure(const Step &step, int error) {
    if (error == ENOSPC) {
        return FinishFailure(step, DiskFull(), {});
    }
    if (error == EFBIG) {
        return FinishFailure(step, TooLarge(), {});
    }
    return FinishFailure(step, Verbatim(ErrnoText(error)), {});
}

Message CancelSentence() {
    // TRANSLATORS: Said when --make is interrupted: the steps done are kept, and running the same
    // command again goes on from there.
    return Say("Cancelled. The finished steps are kept; the same command continues with the rest.");
}

Message FileFailure(FileAction action, const fs::path &path, const std::string &reason) {
    const Message name = Verbatim(path.string());
    const Message why = Verbatim(reason);
    switch (action) {
        case FileAction::Write:
            // TRANSLATORS: %1 is a file's name, %2 the system's reason.
            return Say("Could not write '%1': %2", {name, why});
        case FileAction::Sync:
            // TRANSLATORS: %1 is a file's name, %2 the system's reason: the file could not be
            // flushed to the disk.
            return Say("Could not make sure '%1' is on the disk: %2", {name, why});
        case FileAction::MakeFolder:
            // TRANSLATORS: %1 is a folder's name, %2 the system's reason.
            return Say("Could not make the folder '%1': %2", {name, why});
        case FileAction::LookInto:
            // TRANSLATORS: %1 is a folder's name, %2 the system's reason.
            return Say("Could not look into the folder '%1': %2", {name, why});
    }
    return Fixed("%1: %2", {name, why});
}

Message LeftoverFailure(const Step &step, const std::string &name, int error) {
    // TRANSLATORS: %1 is a file's name, %2 names the step that left it ("pass 1 of 'film'"), %3 is
    // the system's reason.
    return Say("Could not remove '%1', left over from %2: %3",
               {Verbatim(name), StepName(step), Verbatim(ErrnoText(error))});
}

Message RecordRemoveFailure(const Step &step, const std::string &reason) {
    // TRANSLATORS: %1 names a step; the record is the file by which a later run knows the step is
    // done. %2 is the system's reason.
    return Say("Could not remove the record of %1: %2", {StepName(step), Verbatim(reason)});
}

Message NotAFolder(const fs::path &dir) {
    // TRANSLATORS: %1 is the name given to --make: the folder the discs are made in.
    return Say("'%1' is not a folder; choose an empty folder.", {Verbatim(dir.string())});
}

Message NotOurFolder(const fs::path &dir) {
    // TRANSLATORS: %1 is the folder given to --make.
    return Say(
        "'%1' holds files that were not made by discplan-calc --make; choose an empty "
        "folder.",
        {Verbatim(dir.string())});
}

}  // namespace handoff
