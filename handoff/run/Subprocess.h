#pragma once

// One program in a process of its own, never through a shell: started in a folder, in a process
// group of its own, with nothing to read unless given a file, its messages collected and, when
// asked, a pipe on descriptor 3 for its progress. It knows nothing of what the program is for.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace handoff {

// A cancel that a signal handler or another thread may give: a flag, and a pipe that wakes the
// watch of a running program. Once given it stays given.
class CancelToken {
  public:
    CancelToken();  // throws std::system_error
    ~CancelToken();
    CancelToken(const CancelToken &) = delete;
    CancelToken &operator=(const CancelToken &) = delete;

    // Async-signal-safe.
    void Cancel() noexcept;
    bool Cancelled() const noexcept { return m_cancelled.load(); }
    // Readable once cancelled.
    int WakeFd() const { return m_wakeRead; }

  private:
    std::atomic<bool> m_cancelled{false};
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
};

struct SubprocessOptions {
    // The program first: a name without '/' is looked for through PATH.
    std::vector<std::string> argv;
    // Where it runs.
    std::filesystem::path dir;
    // A pipe on its descriptor 3, read through `onProgress`.
    bool progressPipe = false;
    // Open descriptors (of the caller's, left open) the program gets as its standard input and
    // output; -1: /dev/null, and the pipe its messages are collected from.
    int standardInput = -1;
    int standardOutput = -1;
    // RLIMIT_FSIZE of the program, in bytes: none leaves the limit as it is.
    std::optional<std::uint64_t> fileSizeLimit;
    // How long a cancelled program may take to end after SIGTERM before it gets SIGKILL.
    double killGraceSeconds = 5;
};

struct SubprocessResult {
    // The errno of a start that failed: nothing ran. 0 once the program was started.
    int startError = 0;
    // Ended by the cancel, its whole process group with it.
    bool cancelled = false;
    // `status` holds how it ended, as waitpid() tells it; not so when the program ignores
    // SIGCHLD and the system reaped the child unasked.
    bool statusKnown = false;
    int status = 0;
    // The last lines it wrote to its standard output and error, the newest last.
    std::vector<std::string> lastLines;

    bool Succeeded() const;
};

// How many lines `lastLines` keeps, and how long one may be.
inline constexpr std::size_t kTailLines = 10;
inline constexpr std::size_t kLongestTailLine = 400;

// Runs the program to its end, or until `cancel` is given: then its process group gets SIGTERM
// and, after the grace time, SIGKILL. `onProgress` receives the bytes of the progress pipe as
// they come, on the calling thread. Throws std::system_error when its pipes cannot be made or
// watched; a program that cannot be started is a result (`startError`), not an exception.
SubprocessResult RunSubprocess(const SubprocessOptions &options, const CancelToken &cancel,
                               const std::function<void(std::string_view)> &onProgress);

}  // namespace handoff
