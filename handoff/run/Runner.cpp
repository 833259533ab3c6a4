/*
 * Runs steps one after another in a folder, skipping those the folder already records as finished.
 * For the others the old record is forgotten, the step is performed, its outputs are looked for,
 * and only then is it recorded as finished. Performing means the step's own work, a plain copy of
 * its input, or a tool run as a subprocess whose progress goes to the sink. Failures leave as
 * RunError and cancellation as RunCancelled. A signal reaches the runner through one global
 * pointer, which SignalHandlerScope sets and clears.
 */
#include "handoff/run/Runner.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "handoff/run/StepFiles.h"
#include "handoff/run/StepWords.h"

namespace handoff {

namespace {

// The tool's words: the program, and for ffmpeg where it writes its progress.
std::vector<std::string> ToolArguments(const Step &step) {
    std::vector<std::string> words = step.arguments;
    if (step.progress) {
        // Inserted right after the program's name, ahead of the step's own options, so the
        // arguments must hold at least the program.
        words.insert(words.begin() + 1, {"-progress", "pipe:3"});
    }
    return words;
}

// The runner that a signal cancels, null while no scope is installed. It is atomic because the
// handler may read it at any moment.
std::atomic<Runner *> g_signalRunner{nullptr};

void CancelOnSignal(int) {
    if (Runner *runner = g_signalRunner.load()) {
        runner->Cancel();
    }
}

}  // namespace

// The try covers the member initializers too, so a system error while the members are built also
// becomes a RunError.
Runner::Runner(std::filesystem::path dir, RunnerOptions options) try
    : m_folder(std::move(dir)), m_options(options) {
} catch (const std::system_error &error) {
    // TRANSLATORS: A tool: a program such as ffmpeg that --make runs; %1 is the system's reason.
    throw RunError(text::Say("Could not make a pipe for a tool: %1",
                             {text::Verbatim(error.code().message())}));
}

void Runner::Prepare() {
    if (!m_prepared) {
        m_folder.Prepare();
        m_prepared = true;
    }
}

void Runner::RunAll(const std::vector<Step> &steps, ProgressSink &sink) {
    // The whole list is checked before the first step runs, so a bad step late in it does not cost
    // the work of those before.
    StepFolder::CheckAllSteps(steps);
    Prepare();
    for (const Step &step : steps) {
        Run(step, sink);
    }
}

// Answers false when the step was finished already and nothing ran. Names are checked here as
// well, since Run does not rely on RunAll having done so.
bool Runner::Run(const Step &step, ProgressSink &sink) {
    StepFolder::CheckNames(step);
    Prepare();
    if (m_folder.IsFinished(step)) {
        sink.StepSkipped(step);
        return false;
    }
    RunUnfinished(step, sink);
    return true;
}

void Runner::RunUnfinished(const Step &step, ProgressSink &sink) {
    if (Cancelled()) {
        throw RunCancelled(CancelSentence());
    }
    m_folder.Forget(step);  // a record that no longer matches, and what the step left half-made
    // The guard stays armed until Dismiss, which comes after Finish, so a throw from any line
    // between leaves it to deal with what the step made.
    LeftoverGuard leftovers(m_folder, step);
    m_folder.MakeReady(step);
    sink.StepStarted(step);
    const std::vector<std::string> lastLines = Perform(step, sink);
    // RunWork does not look at cancellation itself; a cancel that came during the work is caught
    // here, before the step can be recorded as finished.
    if (Cancelled()) {
        throw RunCancelled(CancelSentence());
    }
    // A tool may end with success and still not have written everything, so its last lines go into
    // the message.
    if (const auto missing = m_folder.MissingOutput(step)) {
        throw RunError(OutputMissing(step, *missing, lastLines));
    }
    m_folder.Finish(step);
    leftovers.Dismiss();
    sink.StepFinished(step);
}

// What the step does: its tool, its own work, or its input passed through when the tool has
// nothing to add. Answers the tool's last lines.
std::vector<std::string> Runner::Perform(const Step &step, ProgressSink &sink) {
    if (step.work) {
        RunWork(step, sink);
        return {};
    }
    const StandardFiles files(Dir(), step);
    // The copy needs both ends: a step without a standard input and a standard output file goes to
    // its tool.
    if (files.Input() >= 0 && files.Output() >= 0 && NothingToAdd(Dir(), step)) {
        CopyThrough(step, files, m_cancel, m_options.fileSizeLimit);
        return {};
    }
    const SubprocessResult result = RunTool(step, files, sink);
    if (result.startError != 0) {
        // The start error alone does not tell a missing program from a missing folder, so the
        // folder is tried again to name the right one.
        const bool folderGone = ::access(Dir().c_str(), X_OK) != 0;
        throw RunError(
            StartFailure(step, Dir(), folderGone ? errno : result.startError, folderGone));
    }
    if (result.cancelled) {
        throw RunCancelled(CancelSentence());
    }
    if (!result.Succeeded()) {
        throw RunError(EndFailure(step, result));
    }
    return result.lastLines;
}

// The program's own work in place of a tool; what it tells goes to the sink.
void Runner::RunWork(const Step &step, ProgressSink &sink) {
    std::vector<text::Message> told;
    try {
        told = step.work(Dir());
    } catch (const RunError &) {
        // RunError is itself a std::exception; without this clause the next one would wrap its
        // sentence again and turn a RunCancelled into a plain failure.
        throw;
    } catch (const std::exception &error) {
        throw RunError(WorkFailure(step, error.what()));
    }
    for (const text::Message &sentence : told) {
        sink.Told(sentence);
    }
}

// The step's tool to its end, its progress told to the sink as it comes.
SubprocessResult Runner::RunTool(const Step &step, const StandardFiles &files, ProgressSink &sink) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    ProgressParser parser;
    const auto onProgress = [&](std::string_view bytes) {
        if (!parser.Feed(bytes)) {
            return;
        }
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        ProgressEstimate estimate = EstimateProgress(parser.SecondsDone(), step.seconds, elapsed);
        // The last position may fall short of the expected length, so the end is shown as 1.0 with
        // nothing left. A step of unknown length keeps its empty estimate.
        if (parser.Ended() && step.seconds > 0) {
            estimate = ProgressEstimate{1.0, 0.0};
        }
        sink.StepProgress(step, estimate);
    };
    SubprocessOptions options;
    options.argv = ToolArguments(step);
    options.dir = Dir();
    options.progressPipe = step.progress;
    options.standardInput = files.Input();
    options.standardOutput = files.Output();
    options.fileSizeLimit = m_options.fileSizeLimit;
    options.killGraceSeconds = m_options.killGraceSeconds;
    try {
        return RunSubprocess(options, m_cancel, onProgress);
    } catch (const std::system_error &error) {
        throw RunError(RunSystemFailure(step, error));
    }
}

SignalHandlerScope::SignalHandlerScope(Runner &runner) {
    Runner *none = nullptr;
    // Takes the slot only if it is empty, and before the handlers go in, so a second scope throws
    // without touching the signals. The runner must outlive the scope.
    if (!g_signalRunner.compare_exchange_strong(none, &runner)) {
        throw std::logic_error("the signal handlers of a runner are installed already");
    }
    struct sigaction action {};
    action.sa_handler = CancelOnSignal;
    ::sigemptyset(&action.sa_mask);
    // With SA_RESTART many interrupted system calls carry on after the handler instead of failing
    // with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &m_oldInterrupt);
    ::sigaction(SIGTERM, &action, &m_oldTerminate);
}

SignalHandlerScope::~SignalHandlerScope() {
    ::sigaction(SIGINT, &m_oldInterrupt, nullptr);
    ::sigaction(SIGTERM, &m_oldTerminate, nullptr);
    // Cleared last: with the pointer gone first, a signal arriving before the old handlers are
    // back would be swallowed.
    g_signalRunner.store(nullptr);
}

}  // namespace handoff
