#include "handoff/run/Subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <system_error>
#include <utility>

#include "handoff/run/ExecCheck.h"

namespace handoff {

namespace {

// How often the watch looks whether the program has ended while its pipes stay quiet, and once
// it has closed them, when its end is all there is to wait for (each run would lose up to that).
constexpr int kPollMilliseconds = 100;
constexpr int kEndPollMilliseconds = 5;
// The signals a program starts with at their default action, whatever we ignore or handle.
constexpr int kDefaultSignals[] = {SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGPIPE, SIGXFSZ};

[[noreturn]] void ThrowSystem(const char *what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// A file descriptor closed when it goes.
class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() { Close(); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    Fd(Fd &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Fd &operator=(Fd &&other) noexcept {
        if (this != &other) {
            Close();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    int Get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }
    void Close() {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }

  private:
    int m_fd = -1;
};

// A pipe whose writing end, the child's, lies above the standard descriptors and 3, so that
// putting it in place on 1, 2 or 3 cannot overwrite another.
struct Pipe {
    Fd read;
    Fd write;
};

Pipe MakePipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        ThrowSystem("pipe");
    }
    Pipe pipe{Fd(fds[0]), Fd(fds[1])};
    Fd high(::fcntl(pipe.write.Get(), F_DUPFD_CLOEXEC, 10));
    if (!high) {
        ThrowSystem("fcntl");
    }
    pipe.write = std::move(high);
    ::fcntl(pipe.read.Get(), F_SETFL, ::fcntl(pipe.read.Get(), F_GETFL) | O_NONBLOCK);
    return pipe;
}

// A copy of the caller's descriptor above 3, closed on exec (none for -1).
Fd HighCopy(int fd) {
    if (fd < 0) {
        return Fd();
    }
    Fd high(::fcntl(fd, F_DUPFD_CLOEXEC, 10));
    if (!high) {
        ThrowSystem("fcntl");
    }
    return high;
}

struct Started {
    pid_t pid = -1;
    int error = 0;
};

// The descriptors the child gets, each above 3 (so that putting one in place cannot overwrite
// another): its standard input (-1: /dev/null), its standard output (-1: the message pipe), the
// message pipe on 2, and the progress pipe on 3 (-1: none).
struct ChildFds {
    int input = -1;
    int standardOutputFile = -1;
    int output = -1;
    int progress = -1;

    int standardOutput() const { return standardOutputFile >= 0 ? standardOutputFile : output; }
};

// posix_spawn() does the child's set-up itself and answers a failed exec with its errno.
class SpawnSetup {
  public:
    SpawnSetup(const char *dir, const ChildFds &fds) {
        ::posix_spawn_file_actions_init(&m_actions);
        ::posix_spawnattr_init(&m_attributes);
        if (fds.input >= 0) {
            ::posix_spawn_file_actions_adddup2(&m_actions, fds.input, 0);
        } else {
            ::posix_spawn_file_actions_addopen(&m_actions, 0, "/dev/null", O_RDONLY, 0);
        }
        ::posix_spawn_file_actions_adddup2(&m_actions, fds.standardOutput(), 1);
        ::posix_spawn_file_actions_adddup2(&m_actions, fds.output, 2);
        const int progress = fds.progress;
        if (progress >= 0) {
            ::posix_spawn_file_actions_adddup2(&m_actions, progress, 3);
        }
        // Whatever else the program holds open stays out of the tool.
        ::posix_spawn_file_actions_addclosefrom_np(&m_actions, progress >= 0 ? 4 : 3);
        ::posix_spawn_file_actions_addchdir_np(&m_actions, dir);
        sigset_t none;
        sigset_t defaults;
        ::sigemptyset(&none);
        ::sigemptyset(&defaults);
        for (const int signal : kDefaultSignals) {
            ::sigaddset(&defaults, signal);
        }
        ::posix_spawnattr_setsigmask(&m_attributes, &none);
        ::posix_spawnattr_setsigdefault(&m_attributes, &defaults);
        ::posix_spawnattr_setpgroup(&m_attributes, 0);
        ::posix_spawnattr_setflags(
            &m_attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSetup() {
        ::posix_spawn_file_actions_destroy(&m_actions);
        ::posix_spawnattr_destroy(&m_attributes);
    }
    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;

    Started Spawn(char *const argv[]) const {
        Started started;
        started.error =
            ::posix_spawnp(&started.pid, argv[0], &m_actions, &m_attributes, argv, environ);
        return started;
    }

  private:
    posix_spawn_file_actions_t m_actions{};
    posix_spawnattr_t m_attributes{};
};

[[noreturn]] void FailChild(int report) {
    const int error = errno;
    const ssize_t ignored = ::write(report, &error, sizeof error);
    (void)ignored;
    ::_exit(127);
}

// posix_spawn() cannot lower a resource limit in the child alone, and lowering it in this
// process around the spawn would hold for every thread of ours meanwhile. So a file size limit
// takes fork(): the child calls only async-signal-safe functions, all prepared before.
[[noreturn]] void LimitedChild(char *const argv[], const char *dir, const ChildFds &fds, int report,
                               rlim_t limit) {
    ::setpgid(0, 0);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const int signal : kDefaultSignals) {
        ::signal(signal, SIG_DFL);
    }
    const int progress = fds.progress;
    const int input = fds.input >= 0 ? fds.input : ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (input < 0 || ::dup2(input, 0) < 0 || ::dup2(fds.standardOutput(), 1) < 0 ||
        ::dup2(fds.output, 2) < 0 || (progress >= 0 && ::dup2(progress, 3) < 0)) {
        FailChild(report);
    }
    ::close_range(progress >= 0 ? 4 : 3, ~0U, CLOSE_RANGE_CLOEXEC);
    rlimit current{};
    if (::getrlimit(RLIMIT_FSIZE, &current) == 0) {
        current.rlim_cur =
            current.rlim_max == RLIM_INFINITY ? limit : std::min(limit, current.rlim_max);
        ::setrlimit(RLIMIT_FSIZE, &current);
    }
    if (::chdir(dir) != 0) {
        FailChild(report);
    }
    ::execvp(argv[0], argv);
    FailChild(report);
}

Started ForkLimited(char *const argv[], const char *dir, const ChildFds &fds, std::uint64_t limit) {
    Pipe report = MakePipe();  // close-on-exec: it closes unread when the exec succeeds
    Started started;
    started.pid = ::fork();
    if (started.pid < 0) {
        started.error = errno;
        return started;
    }
    if (started.pid == 0) {
        LimitedChild(argv, dir, fds, report.write.Get(), static_cast<rlim_t>(limit));
    }
    ::setpgid(started.pid, started.pid);  // the child does the same; whichever is first
    report.write.Close();
    ::fcntl(report.read.Get(), F_SETFL, ::fcntl(report.read.Get(), F_GETFL) & ~O_NONBLOCK);
    int error = 0;
    ssize_t got = 0;
    do {
        got = ::read(report.read.Get(), &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    if (got == static_cast<ssize_t>(sizeof error)) {
        int status = 0;
        while (::waitpid(started.pid, &status, 0) < 0 && errno == EINTR) {
        }
        started = Started{-1, error};
    }
    return started;
}

// A started program; one that is still running when this goes (an exception on the way) has
// its whole process group killed and is reaped.
struct RunningChild {
    pid_t pid = -1;
    bool reaped = false;
    bool known = false;
    int status = 0;
    Fd output;
    Fd progress;

    RunningChild() = default;
    RunningChild(const RunningChild &) = delete;
    RunningChild &operator=(const RunningChild &) = delete;
    ~RunningChild() {
        if (pid > 0 && !reaped) {
            ::killpg(pid, SIGKILL);
            Reap();
        }
    }
    void Reap() {
        int result = 0;
        do {
            result = ::waitpid(pid, &status, 0);
        } while (result < 0 && errno == EINTR);
        reaped = true;
        known = result == pid;
    }
    // Ended, but not yet reaped: its process group still exists while the leader is a zombie,
    // so killpg() cannot reach a stranger.
    bool HasEnded() const {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
            return errno != EINTR;  // ECHILD: reaped already by the system; Reap() tells
        }
        return info.si_pid != 0;
    }
};

// The last lines of a program's messages. ffmpeg ends its status lines with a carriage return.
class TailLines {
  public:
    void Feed(std::string_view bytes) {
        for (const char c : bytes) {
            if (c == '\n' || c == '\r') {
                Push();
            } else if (m_partial.size() < kLongestTailLine) {
                m_partial += c;
            }
        }
    }
    std::vector<std::string> Lines() {
        Push();
        return {m_lines.begin(), m_lines.end()};
    }

  private:
    void Push() {
        if (m_partial.find_first_not_of(" \t") != std::string::npos) {
            m_lines.push_back(std::move(m_partial));
            if (m_lines.size() > kTailLines) {
                m_lines.pop_front();
            }
        }
        m_partial.clear();
    }

    std::deque<std::string> m_lines;
    std::string m_partial;
};

// Follows a running program to its end: its messages, its progress, and a cancel.
class ChildWatch {
  public:
    ChildWatch(RunningChild &child, const CancelToken &cancel, double graceSeconds,
               const std::function<void(std::string_view)> &onProgress)
        : m_child(child),
          m_wakeFd(cancel.WakeFd()),
          m_grace(std::chrono::duration_cast<Clock::duration>(
              std::chrono::duration<double>(graceSeconds))),
          m_onProgress(onProgress) {}

    // Answers true when the program was stopped by a cancel.
    bool Run() {
        while (!m_child.HasEnded()) {
            PollOnce();
        }
        ::killpg(m_child.pid, SIGKILL);  // whatever it left running would write on
        Drain(m_child.output, false);
        Drain(m_child.progress, true);
        m_child.Reap();
        return m_cancelling;
    }

    std::vector<std::string> LastLines() { return m_tail.Lines(); }

  private:
    using Clock = std::chrono::steady_clock;

    void PollOnce();
    bool ReadFrom(Fd &fd, bool isProgress);
    void Drain(Fd &fd, bool isProgress) {
        while (fd && ReadFrom(fd, isProgress)) {
        }
    }

    RunningChild &m_child;
    int m_wakeFd;
    Clock::duration m_grace;
    const std::function<void(std::string_view)> &m_onProgress;
    Clock::time_point m_killAt;
    bool m_cancelling = false;
    bool m_killed = false;
    TailLines m_tail;
};

void ChildWatch::PollOnce() {
    pollfd fds[3];
    nfds_t count = 0;
    const auto add = [&](int fd) {
        fds[count] = pollfd{fd, POLLIN, 0};
        return static_cast<int>(count++);
    };
    const int outputIndex = m_child.output ? add(m_child.output.Get()) : -1;
    const int progressIndex = m_child.progress ? add(m_child.progress.Get()) : -1;
    const int wakeIndex = m_cancelling ? -1 : add(m_wakeFd);
    const bool piped = m_child.output || m_child.progress;
    if (::poll(fds, count, piped ? kPollMilliseconds : kEndPollMilliseconds) < 0 &&
        errno != EINTR) {
        ThrowSystem("poll");
    }
    const auto ready = [&](int index) { return index >= 0 && fds[index].revents != 0; };
    if (ready(outputIndex)) {
        ReadFrom(m_child.output, false);
    }
    if (ready(progressIndex)) {
        ReadFrom(m_child.progress, true);
    }
    if (ready(wakeIndex)) {
        m_cancelling = true;
        m_killAt = Clock::now() + m_grace;
        ::killpg(m_child.pid, SIGTERM);
    }
    if (m_cancelling && !m_killed && Clock::now() >= m_killAt) {
        m_killed = true;
        ::killpg(m_child.pid, SIGKILL);
    }
}

// One read; answers whether there may be more to read at once.
bool ChildWatch::ReadFrom(Fd &fd, bool isProgress) {
    char buffer[16384];
    const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
    if (got < 0) {
        const int error = errno;
        if (error != EAGAIN && error != EINTR) {
            fd.Close();
        }
        return error == EINTR;
    }
    if (got == 0) {
        fd.Close();
        return false;
    }
    const std::string_view bytes(buffer, static_cast<std::size_t>(got));
    if (!isProgress) {
        m_tail.Feed(bytes);
    } else if (!m_cancelling && m_onProgress) {
        m_onProgress(bytes);
    }
    return true;
}

}  // namespace

CancelToken::CancelToken() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        ThrowSystem("pipe");
    }
    m_wakeRead = fds[0];
    m_wakeWrite = fds[1];
}

CancelToken::~CancelToken() {
    ::close(m_wakeRead);
    ::close(m_wakeWrite);
}

void CancelToken::Cancel() noexcept {
    const int savedErrno = errno;
    m_cancelled.store(true);
    const char byte = 1;
    const ssize_t ignored = ::write(m_wakeWrite, &byte, 1);  // full already is as good
    (void)ignored;
    errno = savedErrno;
}

bool SubprocessResult::Succeeded() const {
    return startError == 0 && !cancelled && statusKnown && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

SubprocessResult RunSubprocess(const SubprocessOptions &options, const CancelToken &cancel,
                               const std::function<void(std::string_view)> &onProgress) {
    if (options.argv.empty() || options.argv.front().empty()) {
        throw std::invalid_argument("a subprocess needs a program to run");
    }
    std::vector<std::string> words = options.argv;
    std::vector<char *> argv;
    for (std::string &word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const std::string dir = options.dir.string();
    SubprocessResult result;
    const char *path = std::getenv("PATH");
    result.startError = ExecError(words.front(), path != nullptr ? path : "/bin:/usr/bin", dir);
    if (result.startError != 0) {
        return result;
    }
    Pipe output = MakePipe();
    std::optional<Pipe> progress;
    if (options.progressPipe) {
        progress = MakePipe();
    }
    const Fd input = HighCopy(options.standardInput);
    const Fd standardOutput = HighCopy(options.standardOutput);
    const ChildFds fds{input.Get(), standardOutput.Get(), output.write.Get(),
                       progress ? progress->write.Get() : -1};
    const Started started = options.fileSizeLimit
                                ? ForkLimited(argv.data(), dir.c_str(), fds, *options.fileSizeLimit)
                                : SpawnSetup(dir.c_str(), fds).Spawn(argv.data());
    if (started.error != 0) {
        result.startError = started.error;
        return result;
    }
    RunningChild child;
    child.pid = started.pid;
    child.output = std::move(output.read);
    output.write.Close();
    if (progress) {
        child.progress = std::move(progress->read);
        progress->write.Close();
    }
    ChildWatch watch(child, cancel, options.killGraceSeconds, onProgress);
    result.cancelled = watch.Run();
    result.statusKnown = child.known;
    result.status = child.status;
    result.lastLines = watch.LastLines();
    return result;
}

}  // namespace handoff
