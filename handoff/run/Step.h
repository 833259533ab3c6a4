#pragma once

// One thing `discplan-calc --make` runs: an ffmpeg pass, a part of a disc's menu, the authoring
// of a disc or its image.
// A step says what to run and what it makes; the runner decides whether it still has to run.

#include <cstdint>
#include <string>
#include <vector>

namespace handoff {

enum class StepKind { Pass1, Pass2, Author, Image, Menu };

// A file the tool reads that the plan makes (e.g. the dvdauthor XML), written as a new file
// inside the folder before the tool runs.
struct FileToWrite {
    std::string name;  // relative to the folder
    std::string text;
};

struct Step {
    StepKind kind = StepKind::Pass1;
    int disc = 0;                        // 1-based
    int title = 0;                       // 1-based index in the whole set; 0 for a disc's own steps
    std::string titleName;               // the title's file as the user named it, for sentences
    std::vector<std::string> arguments;  // program first; run with execvp, never a shell
    std::vector<std::string> outputs;    // files or folders the step makes, relative to the folder
    std::vector<FileToWrite> writes;     // written inside the folder before the tool runs
    // The running time the tool works through, against which ffmpeg's out_time is a fraction;
    // 0: no fraction.
    double seconds = 0;
    // The tool is ffmpeg: it gets "-progress pipe:3" after the program name, and the runner
    // reads its progress from that pipe.
    bool progress = false;
    // A pass's video bitrate in bits per second, from which its "-b:v" argument was made; 0 for
    // the steps that encode nothing.
    std::int64_t bitrateBps = 0;
    // Which of a disc's several steps of one kind, e.g. "still-picture"; empty for the only one.
    std::string part = {};
    // Files, relative to the folder, that the tool reads as its standard input and writes as
    // its standard output (spumux works as a filter); empty: /dev/null and the runner's own
    // pipe.
    std::string standardInput = {};
    std::string standardOutput = {};

    // A stable name for the step's record, e.g. "disc1-title2-pass2", "disc1-author" or
    // "disc1-author-still-picture"; a menu's steps, several a disc, are told apart by their first
    // output: "disc1-menu-2-still".
    std::string Key() const;
};

}  // namespace handoff
