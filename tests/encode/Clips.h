#pragma once

// Short sources for the discs the encode tests make through the hand-off's own steps: a test
// picture of a given size and pixel shape with tones in tagged (or untagged) audio tracks, read
// back as titles by the video reader, planned onto one disc and made by the runner.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "handoff/Make.h"
#include "handoff/SetPlan.h"
#include "handoff/SourceTitle.h"
#include "media/Reader.h"
#include "tests/encode/Programs.h"

namespace encodetest {

struct Clip {
    std::string file;  // made in the work folder
    std::string size;  // "320x180"
    std::string sar;   // the pixels' shape, "1:1"
    // One tone a track; a track's language as ffmpeg tags it ("eng"), or "" for none. No
    // tracks: a silent clip.
    std::vector<std::string> languages;
    int seconds = 5;
};

// Makes the clip in `dir` unless it is there; false when ffmpeg failed (its words in `error`).
inline bool MakeClip(const fs::path &dir, const Clip &clip, std::string &error) {
    if (fs::exists(dir / clip.file)) {
        return true;
    }
    const std::string length = std::to_string(clip.seconds);
    Arguments command = {
        "ffmpeg", "-nostdin", "-v",
        "error",  "-y",       "-f",
        "lavfi",  "-i",       "testsrc=size=" + clip.size + ":rate=25:duration=" + length};
    for (std::size_t i = 0; i < clip.languages.size(); ++i) {
        command.insert(command.end(), {"-f", "lavfi", "-i",
                                       "sine=frequency=" + std::to_string(330 + 110 * i) +
                                           ":sample_rate=48000:duration=" + length});
    }
    command.insert(command.end(),
                   {"-map", "0:v", "-vf", "setsar=" + clip.sar, "-c:v", "mpeg4", "-q:v", "4"});
    for (std::size_t i = 0; i < clip.languages.size(); ++i) {
        command.insert(command.end(), {"-map", std::to_string(i + 1) + ":a"});
        if (!clip.languages[i].empty()) {
            command.insert(command.end(),
                           {"-metadata:s:a:" + std::to_string(i), "language=" + clip.languages[i]});
        }
    }
    if (!clip.languages.empty()) {
        command.insert(command.end(), {"-c:a", "ac3", "-b:a", "128k"});
    }
    command.push_back("part-" + clip.file);
    const Ran ran = RunProgram(command, dir, dir);
    if (ran.code != 0) {
        error = ran.err;
        return false;
    }
    fs::rename(dir / ("part-" + clip.file), dir / clip.file);
    return true;
}

// The clips as titles, read by the video reader as --set reads them.
inline std::vector<handoff::Title> TitlesOf(const fs::path &dir, const std::vector<Clip> &clips) {
    std::vector<handoff::Title> titles;
    for (const Clip &clip : clips) {
        const std::string path = (dir / clip.file).string();
        titles.push_back(handoff::TitleOf(media::ReadFile(path), path));
    }
    return titles;
}

// A PAL disc of `media` with its preset's size, every clip on it, chapters every 3 seconds.
inline handoff::SetInputs PlayInputs(calc::MediaId media, std::optional<bool> menu) {
    handoff::SetInputs inputs;
    inputs.media = media;
    inputs.controls.LoadPreset(static_cast<int>(media));
    inputs.tv = handoff::TvStandard::Pal;
    inputs.menu = menu;
    inputs.chapterMinutes = 0.05;
    return inputs;
}

// One disc of the titles made by the runner in `dir` (the steps --make runs).
inline handoff::DiscJob MakeOneDisc(const fs::path &dir, const handoff::SetInputs &inputs,
                                    const std::vector<handoff::Title> &titles, bool make) {
    handoff::DiscJob job = handoff::JobOf(inputs, handoff::Codec::Mpeg4, titles,
                                          handoff::PlanOnDiscs(titles, inputs, 1));
    if (make) {
        handoff::Runner runner(dir);
        handoff::MakeSink quiet;
        handoff::MakeDiscs(job, runner, quiet);
    }
    return job;
}

// ctest runs each test in a process of its own, several at once: the first to come makes what
// they share under a lock on `dir` and leaves a mark of the test program that made it, which the
// others (and later runs of the same build) find and reuse.
class SharedWork {
  public:
    explicit SharedWork(const fs::path &dir) : m_dir(dir) {
        fs::create_directories(dir);
        m_lock = ::open((dir / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_lock >= 0) {
            ::flock(m_lock, LOCK_EX);
        }
    }
    ~SharedWork() {
        if (m_lock >= 0) {
            ::close(m_lock);
        }
    }
    SharedWork(const SharedWork &) = delete;
    SharedWork &operator=(const SharedWork &) = delete;

    // Whether this build of the test program made what is there.
    bool Made() const { return ReadAll(m_dir / ".made-by") == Maker(); }
    void MarkMade() const { std::ofstream(m_dir / ".made-by") << Maker(); }

  private:
    static std::string Maker() {
        const fs::path self = fs::read_symlink("/proc/self/exe");
        return std::to_string(fs::file_size(self)) + " " +
               std::to_string(fs::last_write_time(self).time_since_epoch().count());
    }

    fs::path m_dir;
    int m_lock = -1;
};

}  // namespace encodetest
