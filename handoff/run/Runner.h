#pragma once

// Runs the steps of `discplan-calc --make` into one folder, each tool in a process of its own
// (never through a shell) and a step done in the program on the calling thread, so that a run
// that stops for any reason can be started again and continues with the first step not finished
// (see StepFolder for the records).

#include <signal.h>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "handoff/run/Progress.h"
#include "handoff/run/RunError.h"
#include "handoff/run/Step.h"
#include "handoff/run/StepFiles.h"
#include "handoff/run/StepFolder.h"
#include "handoff/run/Subprocess.h"

namespace handoff {

// What the runner tells about the steps, on the thread that runs them.
class ProgressSink {
  public:
    virtual ~ProgressSink() = default;
    virtual void StepStarted(const Step &step) { (void)step; }
    virtual void StepProgress(const Step &step, const ProgressEstimate &estimate) {
        (void)step;
        (void)estimate;
    }
    virtual void StepFinished(const Step &step) { (void)step; }
    // Finished by an earlier run.
    virtual void StepSkipped(const Step &step) { (void)step; }
    // A sentence for the user beyond the steps': what a step done in the program had to leave
    // out, or one of the run's own.
    virtual void Told(const text::Message &sentence) { (void)sentence; }
};

struct RunnerOptions {
    // RLIMIT_FSIZE of the tools, in bytes: none leaves the limit as it is.
    std::optional<std::uint64_t> fileSizeLimit;
    // How long a cancelled tool may take to end after SIGTERM before it gets SIGKILL.
    double killGraceSeconds = 5;
};

class Runner {
  public:
    explicit Runner(std::filesystem::path dir, RunnerOptions options = {});
    Runner(const Runner &) = delete;
    Runner &operator=(const Runner &) = delete;

    // Makes the folder ready: creates it when missing, accepts it empty or made by an earlier
    // run, and otherwise throws a RunError before anything runs. Run() and RunAll() call it.
    void Prepare();

    // Checks all steps first (output names, no name claimed twice; RunError), then runs each
    // unfinished one in order. Throws RunError for a failure, RunCancelled when cancelled.
    void RunAll(const std::vector<Step> &steps, ProgressSink &sink);

    // One step: false when it was finished already (skipped), true when it ran now.
    bool Run(const Step &step, ProgressSink &sink);

    // The step's record exists, matches the step, and its outputs are still there.
    bool IsFinished(const Step &step) const { return m_folder.IsFinished(step); }

    // Removes the step's record, then what it made, so that it runs again.
    void Forget(const Step &step) { m_folder.Forget(step); }

    // Stops the run: the running tool's process group is ended and no further step starts.
    // Async-signal-safe, for a SIGINT or SIGTERM handler or another thread. It stays cancelled.
    void Cancel() noexcept { m_cancel.Cancel(); }
    bool Cancelled() const noexcept { return m_cancel.Cancelled(); }

    const std::filesystem::path &Dir() const { return m_folder.Dir(); }
    const StepFolder &Folder() const { return m_folder; }

  private:
    void RunUnfinished(const Step &step, ProgressSink &sink);
    std::vector<std::string> Perform(const Step &step, ProgressSink &sink);
    void RunWork(const Step &step, ProgressSink &sink);
    SubprocessResult RunTool(const Step &step, const StandardFiles &files, ProgressSink &sink);

    StepFolder m_folder;
    RunnerOptions m_options;
    bool m_prepared = false;
    CancelToken m_cancel;
};

// While it lives, SIGINT and SIGTERM cancel the runner; it puts back the handlers it found.
// One at a time.
class SignalHandlerScope {
  public:
    explicit SignalHandlerScope(Runner &runner);
    ~SignalHandlerScope();
    SignalHandlerScope(const SignalHandlerScope &) = delete;
    SignalHandlerScope &operator=(const SignalHandlerScope &) = delete;

  private:
    struct sigaction m_oldInterrupt {};
    struct sigaction m_oldTerminate {};
};

[[nodiscard]] inline SignalHandlerScope InstallSignalHandlers(Runner &runner) {
    return SignalHandlerScope(runner);
}

}  // namespace handoff
