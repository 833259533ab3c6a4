#pragma once

// One thing `discplan-calc --make` runs: an ffmpeg pass, a part of a disc's menu, a title's
// subtitles, the authoring of a disc or its image.
// A step says what to run and what it makes; the runner decides whether it still has to run.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "text/Message.h"

namespace handoff {

enum class StepKind { Pass1, Pass2, Author, Image, Menu, Subtitle };

// What a subtitle step does with its track, for its sentences.
enum class TrackStage { Extract, Clean, Draw };

// A subtitle step's track as its sentences name it.
struct StepTrack {
    int number = 0;             // among the source's subtitle tracks, from 1
    std::string language = {};  // its language code; empty when the source gives none
    TrackStage stage = TrackStage::Extract;
};

// Work done inside the program in place of a tool, given the run's folder: it makes the step's
// outputs there and answers what the user should know of it (e.g. what it had to leave out).
// It may throw: a RunError keeps its sentence, another exception becomes one naming the step.
using StepWork = std::function<std::vector<text::Message>(const std::filesystem::path &folder)>;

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
    // An output file counts among the step's outputs: removed when the step fails or is
    // cancelled.
    std::string standardInput = {};
    std::string standardOutput = {};
    // A file the tool adds to what it reads on its standard input (spumux's subtitles): when it
    // holds nothing but white space there is nothing to add, and the standard input is copied to
    // the standard output in place of running the tool. Empty: the tool always runs.
    std::string addsFrom = {};
    // Set: the step is done inside the program and `arguments` only stands for it in a printed
    // script (e.g. "cp -- from to").
    StepWork work = {};
    // Of a Subtitle step.
    StepTrack track = {};

    // A stable name for the step's record, e.g. "disc1-title2-pass2", "disc1-author",
    // "disc1-author-still-picture" or "disc1-title2-subtitle-s1-clean"; a menu's steps, several a
    // disc, are told apart by their first output: "disc1-menu-2-still".
    std::string Key() const;
};

}  // namespace handoff
