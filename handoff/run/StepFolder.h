#pragma once

// The folder a run of steps makes its files in, and its records: a step counts as finished only
// by its record, written once its tool exited 0 and all it should make exists (and reached the
// disk); whatever an unfinished step left behind is removed before it runs again. All a step
// makes lies inside the folder, which held nothing of the user's.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "handoff/run/Step.h"

namespace handoff {

// The name of the run's own folder inside the folder it runs into.
inline constexpr const char *kRecordFolder = ".discplan-make";

class StepFolder {
  public:
    explicit StepFolder(std::filesystem::path dir) : m_dir(std::move(dir)) {}

    const std::filesystem::path &Dir() const { return m_dir; }

    // Makes the folder ready: creates it when missing, accepts it empty or made by an earlier
    // run, and otherwise throws a RunError.
    void Prepare();

    // Every name of the step is a plain name inside the folder (RunError), and it has a
    // program to run (std::invalid_argument).
    static void CheckNames(const Step &step);
    // CheckNames() of each step, and no two steps share a record (std::invalid_argument) or
    // make the same name (RunError).
    static void CheckAllSteps(const std::vector<Step> &steps);

    // The step's record exists, matches the step, and its outputs are still there.
    bool IsFinished(const Step &step) const;
    // Removes the step's record, then what it made.
    void Forget(const Step &step) const;
    // Before the step's tool runs, once Forget() removed what it left: the folders around its
    // files exist, and the files it reads are written.
    void MakeReady(const Step &step) const;
    // Where an output is missing (or an empty file), its name.
    std::optional<std::string> MissingOutput(const Step &step) const;
    // After the tool succeeded: its outputs reach the disk, then its record.
    void Finish(const Step &step) const;
    // What the step made or wrote, removed as far as it goes; for an unfinished step.
    void RemoveLeftovers(const Step &step) const noexcept;

    // A record of the run's own at `name` inside the folder, written whole under another name
    // first and synced, so that a run stopped at any point leaves the old record or the new.
    void WriteRecord(const std::string &name, std::string_view text) const;
    // The record at `name`; none when there is none (a record torn on its way never counts).
    std::optional<std::string> ReadRecord(const std::string &name) const;

  private:
    void CheckOwnFolder() const;
    std::string RecordName(const Step &step) const;

    std::filesystem::path m_dir;
};

// Removes what an unfinished step made or wrote unless dismissed: nothing half-made may stay.
class LeftoverGuard {
  public:
    LeftoverGuard(const StepFolder &folder, const Step &step) : m_folder(folder), m_step(step) {}
    ~LeftoverGuard() {
        if (m_armed) {
            m_folder.RemoveLeftovers(m_step);
        }
    }
    LeftoverGuard(const LeftoverGuard &) = delete;
    LeftoverGuard &operator=(const LeftoverGuard &) = delete;
    void Dismiss() { m_armed = false; }

  private:
    const StepFolder &m_folder;
    const Step &m_step;
    bool m_armed = true;
};

}  // namespace handoff
