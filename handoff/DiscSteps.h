#pragma once

// A set plan as the steps that make its discs: for every title its two ffmpeg passes at its
// disc's bitrate, for every disc its authoring (with the description the tool reads) and its
// image. All that a step makes lies in one folder, under names of our own; the user's names
// reach the tools only as arguments (the inputs) and never as part of a path we make.

#include <cstdint>
#include <string>
#include <vector>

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
};

// The job of a planned set: its titles' files made absolute (as the system names them, where
// that can be told), since the steps run in the job's folder.
DiscJob JobOf(calc::MediaId media, TvStandard tv, Codec codec, std::vector<Title> titles,
              SetPlan plan);

// The folder of a disc's files, relative to the job's folder: "disc-1".
std::string DiscFolder(int disc);

// The encoded file of a title (1-based in the set) on its disc: "disc-1/01-episode_one.mpg".
std::string TitleFile(const DiscJob &job, int disc, std::size_t title);

// What a disc's image is called: "disc-1.iso", or for SVCD the pair "disc-1.bin"/"disc-1.cue".
std::vector<std::string> ImageFiles(calc::MediaId media, int disc);

// The dvdauthor description of a disc: one title per file, in order; every name escaped.
std::string DvdAuthorXml(const DiscJob &job, int disc);

// A title's pass (1 or 2) as MakeSteps() makes it, at another video bitrate.
Step PassAtBitrate(const DiscJob &job, const Step &pass, std::int64_t bitrateBps);

// Every step, in the order they run: a disc's titles, then its authoring and its image.
std::vector<Step> MakeSteps(const DiscJob &job);

// The steps as one POSIX shell script that makes everything inside `folder`: descriptions as
// quoted here-documents, every word quoted, nothing replaced that exists.
std::string ShellScript(const std::vector<Step> &steps, const DiscJob &job,
                        const std::string &folder);

}  // namespace handoff
