#pragma once

// A set plan as the steps that make its discs: for every title its two ffmpeg passes at its
// disc's bitrate, for every disc its authoring (with the description the tool reads) and its
// image. All that a step makes lies in one folder, under names of our own; the user's names
// reach the tools only as arguments (the inputs) and never as part of a path we make.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "handoff/DvdNavigation.h"
#include "handoff/Ffmpeg.h"
#include "handoff/SetPlan.h"
#include "handoff/Xml.h"
#include "handoff/run/Step.h"

namespace handoff {

struct DiscJob {
    calc::MediaId media = calc::MediaId::DVD;
    TvStandard tv = TvStandard::Pal;
    Codec codec = Codec::Mpeg4;
    std::vector<Title> titles;
    SetPlan plan;
    // The titles' files as ffmpeg is to open them: absolute, since the steps run in the folder.
    std::vector<std::string> inputs;
    // What the set's inputs say of menus, chapters, tracks and subtitles (SetInputs).
    std::optional<bool> menu;
    std::optional<double> chapterMinutes;
    std::optional<int> tracksAsked;
    SubtitleLanguages subtitles;
    std::optional<std::string> burn;
    // The steps are for a script a shell runs, not for the program: a DVD's ASS tracks keep
    // their text only, and picture subtitles it would draw again are left out, since both are
    // drawn through pictures that only the program reduces to a DVD's four colours.
    bool printed = false;
};

// The job of a planned set: its titles' files made absolute (as the system names them, where
// that can be told), since the steps run in the job's folder.
DiscJob JobOf(const SetInputs &inputs, Codec codec, std::vector<Title> titles, SetPlan plan);

// Whether disc `disc` (1-based) gets a title menu (DVD) or a selection list (SVCD).
bool DiscHasMenu(const DiscJob &job, int disc);

// A title's chapter starts on its disc (1-based in the set as Step counts, or 0-based index).
std::vector<std::chrono::milliseconds> TitleChapters(const DiscJob &job, std::size_t title);

// The audio tracks a title's encode keeps, with their languages (two letters or empty).
std::vector<TitleAudio> KeptAudio(const DiscJob &job, std::size_t title);

// Every warning the job's subtitle choices give (a track left out, a language missing), title
// by title, for the command line and the window to show before anything runs.
std::vector<text::Message> SubtitleWarnings(const DiscJob &job);

// A DVD disc (1-based) as the authoring describes it: its titles in order with their shapes,
// audio streams and chapters, and its menu when it has one; what a player reading the image
// back must find.
DvdDisc DvdDiscOf(const DiscJob &job, int disc);

// The folder of a disc's files, relative to the job's folder: "disc-1".
std::string DiscFolder(int disc);

// The encoded file of a title (1-based in the set) on its disc: "disc-1/01-episode_one.mpg".
std::string TitleFile(const DiscJob &job, int disc, std::size_t title);

// What a disc's image is called: "disc-1.iso", or for SVCD the pair "disc-1.bin"/"disc-1.cue".
std::vector<std::string> ImageFiles(calc::MediaId media, int disc);

// A title's pass (1 or 2) as MakeSteps() makes it, at another video bitrate.
Step PassAtBitrate(const DiscJob &job, const Step &pass, std::int64_t bitrateBps);

// Every step, in the order they run: a disc's titles, then its authoring and its image.
std::vector<Step> MakeSteps(const DiscJob &job);

// The steps as one POSIX shell script that makes everything inside `folder`: descriptions as
// quoted here-documents, every word quoted, nothing replaced that exists.
std::string ShellScript(const std::vector<Step> &steps, const DiscJob &job,
                        const std::string &folder);

}  // namespace handoff
