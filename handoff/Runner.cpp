#include "handoff/Runner.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <set>
#include <tuple>
#include <utility>

#include "text/Translate.h"

namespace handoff {

namespace fs = std::filesystem;
using text::Substitute;
using text::Tr;

std::string Step::Key() const {
    static constexpr const char *kKindNames[] = {"pass1", "pass2", "author", "image"};
    std::string key;
    if (disc > 0) {
        key += "disc" + std::to_string(disc) + "-";
    }
    if (title > 0) {
        key += "title" + std::to_string(title) + "-";
    }
    key += kKindNames[static_cast<int>(kind)];
    return part.empty() ? key : key + "-" + part;
}

namespace {

// How many lines of a tool's messages a failure quotes, and how long one may be.
constexpr std::size_t kTailLines = 10;
constexpr std::size_t kLongestTailLine = 400;
// How often the watch looks whether the tool has ended while its pipes stay quiet, and once it
// has closed them, when its end is all there is to wait for (each step would lose up to that).
constexpr int kPollMilliseconds = 100;
constexpr int kEndPollMilliseconds = 5;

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

struct Pipe {
    Fd read;
    Fd write;
};

std::string ErrnoText(int error) {
    return std::strerror(error);
}

Pipe MakePipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        // TRANSLATORS: A tool: a program such as ffmpeg that --make runs; %1 is the system's
        // reason.
        throw RunError(Substitute(Tr("Could not make a pipe for a tool: %1"), {ErrnoText(errno)}));
    }
    return Pipe{Fd(fds[0]), Fd(fds[1])};
}

std::string ProgramName(const Step &step) {
    return fs::path(step.arguments.front()).filename().string();
}

// The step as a sentence names it, e.g. "pass 2 of 'film.mkv'".
std::string Describe(const Step &step) {
    const std::string disc = std::to_string(step.disc);
    switch (step.kind) {
        case StepKind::Pass1:
            // TRANSLATORS: Names a step of --make inside the sentences "Could not run %1: ..." and
            // the like; %1 is a title's name.
            return Substitute(Tr("pass 1 of '%1'"), {step.titleName});
        case StepKind::Pass2:
            // TRANSLATORS: Names a step of --make inside the sentences "Could not run %1: ..." and
            // the like; %1 is a title's name.
            return Substitute(Tr("pass 2 of '%1'"), {step.titleName});
        case StepKind::Author:
            // TRANSLATORS: Names a step of --make inside the sentences "Could not run %1: ..." and
            // the like; %1 is the disc's number.
            return Substitute(Tr("the authoring of disc %1"), {disc});
        case StepKind::Image:
            // TRANSLATORS: Names a step of --make inside the sentences "Could not run %1: ..." and
            // the like; %1 is the disc's number.
            return Substitute(Tr("the image of disc %1"), {disc});
    }
    return step.Key();
}

// The names a step makes or writes, each relative to the folder.
std::vector<std::string> NamesOf(const Step &step) {
    std::vector<std::string> names = step.outputs;
    for (const FileToWrite &file : step.writes) {
        names.push_back(file.name);
    }
    return names;
}

// A name is a plain relative path below the folder: no "..", ".", empty part or root, and
// never the runner's own folder.
bool IsPlainName(const std::string &name) {
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos) {
        return false;
    }
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t slash = std::min(name.find('/', start), name.size());
        const std::string_view part(name.data() + start, slash - start);
        if (part.empty() || part == "." || part == ".." || (start == 0 && part == kRecordFolder)) {
            return false;
        }
        start = slash + 1;
    }
    return true;
}

void CheckNames(const Step &step) {
    if (step.arguments.empty() || step.arguments.front().empty()) {
        throw std::invalid_argument("a step needs a program to run: " + step.Key());
    }
    for (const std::string &name : NamesOf(step)) {
        if (!IsPlainName(name)) {
            throw RunError(Substitute(
                // TRANSLATORS: %1 names a step ("pass 1 of 'film'"), %2 is a file name that would
                // lead out of the folder.
                Tr("Cannot run %1: '%2' is not a name inside the folder (no leading '/', no "
                   "'..')."),
                {Describe(step), name}));
        }
    }
}

// One of the two names is the other or lies inside it.
bool Overlap(const std::string &a, const std::string &b) {
    const auto &[shorter, longer] = a.size() <= b.size() ? std::tie(a, b) : std::tie(b, a);
    return longer == shorter || (longer.starts_with(shorter) && longer[shorter.size()] == '/');
}

void CheckAllSteps(const std::vector<Step> &steps) {
    std::set<std::string> keys;
    std::vector<std::string> claimed;
    for (const Step &step : steps) {
        CheckNames(step);
        if (!keys.insert(step.Key()).second) {
            throw std::invalid_argument("two steps share the record " + step.Key());
        }
        for (const std::string &name : NamesOf(step)) {
            for (const std::string &other : claimed) {
                if (Overlap(name, other)) {
                    throw RunError(Substitute(
                        // TRANSLATORS: %1 is a file's name; two titles of the same name would give
                        // the same file.
                        Tr("Two steps would both make '%1'; give the titles different names."),
                        {name.size() <= other.size() ? name : other}));
                }
            }
        }
        const auto names = NamesOf(step);
        claimed.insert(claimed.end(), names.begin(), names.end());
    }
}

// Removes what lies at `name` inside `dir` (a file or a whole folder), without following a
// symbolic link out of the folder on the way there. Answers the failure, or 0.
int RemoveInside(const fs::path &dir, const std::string &name) {
    std::error_code error;
    fs::path path = dir;
    const fs::path relative(name);
    for (auto part = relative.begin(); part != relative.end(); ++part) {
        path /= *part;
        const auto status = fs::symlink_status(path, error);
        if (error || status.type() == fs::file_type::not_found) {
            return error && error != std::errc::no_such_file_or_directory ? error.value() : 0;
        }
        if (std::next(part) != relative.end() && status.type() != fs::file_type::directory) {
            return ENOTDIR;  // a link or a file on the way: what lies beyond is not ours
        }
    }
    fs::remove_all(path, error);
    return error ? error.value() : 0;
}

void RemoveAllOf(const fs::path &dir, const Step &step) {
    for (const std::string &name : NamesOf(step)) {
        if (const int error = RemoveInside(dir, name); error != 0) {
            // TRANSLATORS: %1 is a file's name, %2 names the step that left it ("pass 1 of
            // 'film'"), %3 is the system's reason.
            throw RunError(Substitute(Tr("Could not remove '%1', left over from %2: %3"),
                                      {name, Describe(step), ErrnoText(error)}));
        }
    }
}

// Removes what an unfinished step made or wrote unless dismissed: nothing half-made may stay.
class LeftoverGuard {
  public:
    LeftoverGuard(const fs::path &dir, const Step &step) : m_dir(dir), m_step(step) {}
    ~LeftoverGuard() {
        if (m_armed) {
            for (const std::string &name : NamesOf(m_step)) {
                RemoveInside(m_dir, name);
            }
        }
    }
    LeftoverGuard(const LeftoverGuard &) = delete;
    LeftoverGuard &operator=(const LeftoverGuard &) = delete;
    void Dismiss() { m_armed = false; }

  private:
    const fs::path &m_dir;
    const Step &m_step;
    bool m_armed = true;
};

void WriteAll(int fd, std::string_view bytes, const std::string &name) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            // TRANSLATORS: %1 is a file's name, %2 the system's reason.
            throw RunError(Substitute(Tr("Could not write '%1': %2"), {name, ErrnoText(errno)}));
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void SyncPath(const fs::path &path, int flags) {
    Fd fd(::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW));
    if (!fd || ::fsync(fd.Get()) != 0) {
        // TRANSLATORS: %1 is a file's name, %2 the system's reason: the file could not be flushed
        // to the disk.
        throw RunError(Substitute(Tr("Could not make sure '%1' is on the disk: %2"),
                                  {path.string(), ErrnoText(errno)}));
    }
}

// The folders a step's files go into: tools make files, not the folders around them. Made
// after RemoveAllOf() found no link on the way.
void MakeParents(const fs::path &dir, const Step &step) {
    for (const std::string &name : NamesOf(step)) {
        const fs::path parent = (dir / name).parent_path();
        std::error_code error;
        fs::create_directories(parent, error);
        if (error) {
            // TRANSLATORS: %1 is a folder's name, %2 the system's reason.
            throw RunError(Substitute(Tr("Could not make the folder '%1': %2"),
                                      {parent.string(), error.message()}));
        }
    }
}

// A new file inside the folder; a file of that name left over was removed before.
void WriteNewFile(const fs::path &dir, const FileToWrite &file) {
    const fs::path path = dir / file.name;
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (!fd) {
        throw RunError(
            Substitute(Tr("Could not write '%1': %2"), {path.string(), ErrnoText(errno)}));
    }
    WriteAll(fd.Get(), file.text, path.string());
}

// Every file an output holds (the output itself, or the files of a folder) reaches the disk
// before the record says the step is finished.
void SyncOutput(const fs::path &path) {
    if (!fs::is_directory(fs::symlink_status(path))) {
        SyncPath(path, O_RDONLY);
        return;
    }
    for (const auto &entry : fs::recursive_directory_iterator(path)) {
        if (entry.is_regular_file() || entry.is_directory()) {
            SyncPath(entry.path(), O_RDONLY);
        }
    }
    SyncPath(path, O_RDONLY | O_DIRECTORY);
}

// Where an output is missing (or an empty file), its name; else none.
std::optional<std::string> MissingOutput(const fs::path &dir, const Step &step) {
    for (const std::string &name : step.outputs) {
        std::error_code error;
        const auto status = fs::symlink_status(dir / name, error);
        if (error || status.type() == fs::file_type::not_found) {
            return name;
        }
        if (fs::is_regular_file(status) && fs::file_size(dir / name, error) == 0) {
            return name;
        }
    }
    return std::nullopt;
}

void AppendField(std::string &out, std::string_view tag, std::string_view value) {
    out += std::string(tag) + " " + std::to_string(value.size()) + "\n";
    out += value;
    out += "\n";
}

// What the record holds: all that makes the step what it is, so that a step whose command
// changed since (another bitrate) counts as not finished.
std::string Fingerprint(const Step &step) {
    std::string out = "discplan-make record 1\n";
    for (const std::string &argument : step.arguments) {
        AppendField(out, "argument", argument);
    }
    for (const std::string &output : step.outputs) {
        AppendField(out, "output", output);
    }
    for (const FileToWrite &file : step.writes) {
        AppendField(out, "write", file.name);
        AppendField(out, "text", file.text);
    }
    AppendField(out, "progress", step.progress ? "yes" : "no");
    return out;
}

// The last lines of a tool's messages. ffmpeg ends its status lines with a carriage return.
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
    std::string Text() {
        Push();
        std::string out;
        for (const std::string &line : m_lines) {
            out += "  " + line + "\n";
        }
        return out;
    }
    bool Contains(std::string_view needle) {
        Push();
        for (const std::string &line : m_lines) {
            if (line.find(needle) != std::string::npos) {
                return true;
            }
        }
        return false;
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

// What the child needs, all made before fork(): after it the child calls only functions that
// are safe there (the program may have other threads).
struct ChildSetup {
    std::vector<char *> argv;
    const char *dir = nullptr;
    int output = -1;    // standard output and error
    int progress = -1;  // becomes fd 3, or none
    int report = -1;    // close-on-exec: carries the failure of the child's set-up or of exec
    std::optional<std::uint64_t> fileSizeLimit;
};

enum class ChildStage : int { Setup = 1, Folder = 2, Exec = 3 };

struct ChildReport {
    int stage = 0;
    int error = 0;
};

[[noreturn]] void ReportAndExit(int report, ChildStage stage) {
    const ChildReport message{static_cast<int>(stage), errno};
    const ssize_t ignored = ::write(report, &message, sizeof message);
    (void)ignored;
    ::_exit(127);
}

// A copy of `fd` above the standard ones and 3, so that the dup2() calls cannot overwrite it.
int MoveHigh(int fd) {
    return fd < 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
}

void LimitFileSize(std::uint64_t limit) {
    rlimit current{};
    if (::getrlimit(RLIMIT_FSIZE, &current) == 0) {
        const auto wanted = static_cast<rlim_t>(limit);
        current.rlim_cur =
            current.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, current.rlim_max);
        ::setrlimit(RLIMIT_FSIZE, &current);
    }
}

[[noreturn]] void ChildMain(const ChildSetup &setup) {
    ::setpgid(0, 0);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const int signal : {SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGPIPE, SIGXFSZ}) {
        ::signal(signal, SIG_DFL);
    }
    const int report = MoveHigh(setup.report);
    const int output = MoveHigh(setup.output);
    const int progress = MoveHigh(setup.progress);
    const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (report < 0 || output < 0 || null < 0 || (setup.progress >= 0 && progress < 0)) {
        ReportAndExit(report < 0 ? setup.report : report, ChildStage::Setup);
    }
    if (::dup2(null, 0) < 0 || ::dup2(output, 1) < 0 || ::dup2(output, 2) < 0 ||
        (progress >= 0 && ::dup2(progress, 3) < 0)) {
        ReportAndExit(report, ChildStage::Setup);
    }
#if defined(CLOSE_RANGE_CLOEXEC)
    // Whatever else the program holds open stays out of the tool.
    ::close_range(progress >= 0 ? 4 : 3, ~0U, CLOSE_RANGE_CLOEXEC);
#endif
    if (setup.fileSizeLimit) {
        LimitFileSize(*setup.fileSizeLimit);
    }
    if (::chdir(setup.dir) != 0) {
        ReportAndExit(report, ChildStage::Folder);
    }
    ::execvp(setup.argv[0], setup.argv.data());
    ReportAndExit(report, ChildStage::Exec);
}

// A started tool; one that is still running when this goes (an exception on the way) has its
// whole process group killed and is reaped.
struct RunningChild {
    pid_t pid = -1;
    bool reaped = false;
    bool known = false;  // status holds how it ended (not so when the program ignores SIGCHLD)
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

std::string StartFailure(const Step &step, const fs::path &dir, const ChildReport &report) {
    const std::string program = ProgramName(step);
    const std::string reason = ErrnoText(report.error);
    if (report.stage == static_cast<int>(ChildStage::Exec) && report.error == ENOENT) {
        return Substitute(
            // TRANSLATORS: %1 names a step ("pass 1 of 'film'"), %2 is a program's name (ffmpeg,
            // dvdauthor, ...). PATH is the name of the environment variable: keep it.
            Tr("Could not run %1: %2 was not found; install it, or make it reachable through "
               "PATH."),
            {Describe(step), program});
    }
    if (report.stage == static_cast<int>(ChildStage::Exec)) {
        // TRANSLATORS: %1 names a step, %2 is a program's name, %3 the system's reason.
        return Substitute(Tr("Could not run %1: %2 could not be started: %3."),
                          {Describe(step), program, reason});
    }
    if (report.stage == static_cast<int>(ChildStage::Folder)) {
        // TRANSLATORS: %1 names a step ("pass 1 of 'film'"), %2 is a folder's name, %3 the system's
        // reason.
        return Substitute(Tr("Could not run %1: could not enter the folder '%2': %3."),
                          {Describe(step), dir.string(), reason});
    }
    // TRANSLATORS: %1 names a step ("pass 1 of 'film'"), %2 says why.
    return Substitute(Tr("Could not run %1: %2."), {Describe(step), reason});
}

// Waits for exec() in the child: the report pipe closes on success, or carries why not.
void AwaitExec(RunningChild &child, const Step &step, const fs::path &dir, Fd &report) {
    ChildReport message;
    ssize_t got = 0;
    do {
        got = ::read(report.Get(), &message, sizeof message);
    } while (got < 0 && errno == EINTR);
    if (got == static_cast<ssize_t>(sizeof message)) {
        child.Reap();
        throw RunError(StartFailure(step, dir, message));
    }
}

std::vector<std::string> ToolArguments(const Step &step) {
    std::vector<std::string> words = step.arguments;
    if (step.progress) {
        words.insert(words.begin() + 1, {"-progress", "pipe:3"});
    }
    return words;
}

void MakeNonBlocking(const Fd &fd) {
    ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) | O_NONBLOCK);
}

void StartChild(RunningChild &child, const Step &step, const fs::path &dir,
                const RunnerOptions &options) {
    std::vector<std::string> words = ToolArguments(step);
    const std::string dirName = dir.string();
    Pipe output = MakePipe();
    Pipe report = MakePipe();
    std::optional<Pipe> progress;
    if (step.progress) {
        progress = MakePipe();
    }
    ChildSetup setup;
    for (std::string &word : words) {
        setup.argv.push_back(word.data());
    }
    setup.argv.push_back(nullptr);
    setup.dir = dirName.c_str();
    setup.output = output.write.Get();
    setup.progress = progress ? progress->write.Get() : -1;
    setup.report = report.write.Get();
    setup.fileSizeLimit = options.fileSizeLimit;
    const pid_t pid = ::fork();
    if (pid < 0) {
        throw RunError(Substitute(Tr("Could not run %1: %2."), {Describe(step), ErrnoText(errno)}));
    }
    if (pid == 0) {
        ChildMain(setup);
    }
    child.pid = pid;
    ::setpgid(pid, pid);  // the child does the same; whichever is first, killpg() finds it
    output.write.Close();
    report.write.Close();
    child.output = std::move(output.read);
    MakeNonBlocking(child.output);
    if (progress) {
        progress->write.Close();
        child.progress = std::move(progress->read);
        MakeNonBlocking(child.progress);
    }
    AwaitExec(child, step, dir, report.read);
}

// Follows a running tool to its end: its messages, its progress, and a cancel.
class ChildWatch {
  public:
    ChildWatch(RunningChild &child, const Step &step, ProgressSink &sink, int wakeFd,
               double graceSeconds)
        : m_child(child),
          m_step(step),
          m_sink(sink),
          m_wakeFd(wakeFd),
          m_grace(std::chrono::duration_cast<Clock::duration>(
              std::chrono::duration<double>(graceSeconds))),
          m_start(Clock::now()) {}

    // Answers true when the tool was stopped by a cancel.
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

    TailLines &Tail() { return m_tail; }

  private:
    using Clock = std::chrono::steady_clock;

    void PollOnce();
    bool ReadFrom(Fd &fd, bool isProgress);
    void Drain(Fd &fd, bool isProgress) {
        while (fd && ReadFrom(fd, isProgress)) {
        }
    }
    void ReportProgress();

    RunningChild &m_child;
    const Step &m_step;
    ProgressSink &m_sink;
    int m_wakeFd;
    Clock::duration m_grace;
    Clock::time_point m_start;
    Clock::time_point m_killAt;
    bool m_cancelling = false;
    bool m_killed = false;
    TailLines m_tail;
    ProgressParser m_parser;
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
        throw RunError(
            // TRANSLATORS: %1 names a step, %2 is the system's reason: its progress could not be
            // read.
            Substitute(Tr("Could not follow %1: %2."), {Describe(m_step), ErrnoText(errno)}));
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
    } else if (m_parser.Feed(bytes)) {
        ReportProgress();
    }
    return true;
}

void ChildWatch::ReportProgress() {
    if (m_cancelling) {
        return;
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - m_start).count();
    ProgressEstimate estimate = EstimateProgress(m_parser.SecondsDone(), m_step.seconds, elapsed);
    if (m_parser.Ended() && m_step.seconds > 0) {
        estimate = ProgressEstimate{1.0, 0.0};
    }
    m_sink.StepProgress(m_step, estimate);
}

std::string FailureReason(int status, TailLines &tail, const std::string &program) {
    const std::string tooLarge =
        // TRANSLATORS: Why a step failed, in "Could not finish %1: %2.": a file reached the size
        // limit the system sets.
        Tr("a file grew past the largest size allowed here (the file size limit)");
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        if (signal == SIGXFSZ) {
            return tooLarge;
        }
        // TRANSLATORS: %1 is a program's name, %2 the signal's number, %3 its description from the
        // system.
        return Substitute(Tr("%1 was ended by signal %2 (%3)"),
                          {program, std::to_string(signal), ::strsignal(signal)});
    }
    if (tail.Contains("No space left")) {
        // TRANSLATORS: Why a step failed, in "Could not finish %1: %2.": the disk the files are
        // written to is full.
        return Tr("the disk is full");
    }
    if (tail.Contains("File too large")) {
        return tooLarge;
    }
    // TRANSLATORS: %1 is a program's name, %2 its exit status, a number.
    return Substitute(Tr("%1 ended with status %2"),
                      {program, std::to_string(WEXITSTATUS(status))});
}

std::string FailureSentence(const Step &step, const std::string &reason, TailLines &tail) {
    // TRANSLATORS: %1 names a step, %2 says why (one of the sentences "%1 ended with status %2" and
    // the like).
    std::string sentence = Substitute(Tr("Could not finish %1: %2."), {Describe(step), reason});
    std::string lines = tail.Text();
    if (!lines.empty()) {
        lines.pop_back();
        // TRANSLATORS: %1 is a program's name; its last lines of output follow.
        sentence += "\n" + Substitute(Tr("The last messages of %1:"), {ProgramName(step)});
        sentence += "\n" + lines;
    }
    return sentence;
}

// Throws unless the tool exited 0 and made all it should.
void CheckOutcome(const Step &step, const fs::path &dir, const RunningChild &child,
                  TailLines &tail) {
    if (!child.known) {
        throw RunError(FailureSentence(
            // TRANSLATORS: %1 is a program's name.
            step, Substitute(Tr("how %1 ended could not be learnt"), {ProgramName(step)}), tail));
    }
    const int status = child.status;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw RunError(FailureSentence(step, FailureReason(status, tail, ProgramName(step)), tail));
    }
    if (const auto missing = MissingOutput(dir, step)) {
        throw RunError(FailureSentence(
            // TRANSLATORS: %1 is a program's name, %2 the file it should have made.
            step, Substitute(Tr("%1 ended without making '%2'"), {ProgramName(step), *missing}),
            tail));
    }
}

std::string CancelSentence() {
    // TRANSLATORS: Said when --make is interrupted: the steps done are kept, and running the same
    // command again goes on from there.
    return Tr("Cancelled. The finished steps are kept; the same command continues with the rest.");
}

std::atomic<Runner *> g_signalRunner{nullptr};

void CancelOnSignal(int) {
    if (Runner *runner = g_signalRunner.load()) {
        runner->Cancel();
    }
}

}  // namespace

Runner::Runner(fs::path dir, RunnerOptions options)
    : m_dir(std::move(dir)), m_options(std::move(options)) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw RunError(Substitute(Tr("Could not make a pipe for a tool: %1"), {ErrnoText(errno)}));
    }
    m_wakeRead = fds[0];
    m_wakeWrite = fds[1];
}

Runner::~Runner() {
    ::close(m_wakeRead);
    ::close(m_wakeWrite);
}

void Runner::Cancel() noexcept {
    const int savedErrno = errno;
    m_cancelled.store(true);
    const char byte = 1;
    const ssize_t ignored = ::write(m_wakeWrite, &byte, 1);  // full already is as good
    (void)ignored;
    errno = savedErrno;
}

void Runner::Prepare() {
    if (m_prepared) {
        return;
    }
    std::error_code error;
    const auto status = fs::status(m_dir, error);
    if (status.type() == fs::file_type::not_found) {
        fs::create_directories(m_dir, error);
        if (error) {
            throw RunError(Substitute(Tr("Could not make the folder '%1': %2"),
                                      {m_dir.string(), error.message()}));
        }
    } else if (error) {
        // TRANSLATORS: %1 is a folder's name, %2 the system's reason.
        throw RunError(Substitute(Tr("Could not look into the folder '%1': %2"),
                                  {m_dir.string(), error.message()}));
    } else if (!fs::is_directory(status)) {
        throw RunError(
            // TRANSLATORS: %1 is the name given to --make: the folder the discs are made in.
            Substitute(Tr("'%1' is not a folder; choose an empty folder."), {m_dir.string()}));
    } else {
        CheckOwnFolder();
    }
    fs::create_directory(m_dir / kRecordFolder, error);
    if (error) {
        throw RunError(Substitute(Tr("Could not make the folder '%1': %2"),
                                  {(m_dir / kRecordFolder).string(), error.message()}));
    }
    m_prepared = true;
}

// A folder holding our record folder is one we made: what else it holds is ours too.
void Runner::CheckOwnFolder() const {
    std::error_code error;
    if (fs::is_directory(fs::symlink_status(m_dir / kRecordFolder, error))) {
        return;
    }
    const bool empty = fs::is_empty(m_dir, error);
    if (error) {
        throw RunError(Substitute(Tr("Could not look into the folder '%1': %2"),
                                  {m_dir.string(), error.message()}));
    }
    if (!empty) {
        // TRANSLATORS: %1 is the folder given to --make.
        throw RunError(Substitute(Tr("'%1' holds files that were not made by discplan-calc --make; "
                                     "choose an empty folder."),
                                  {m_dir.string()}));
    }
}

void Runner::RunAll(const std::vector<Step> &steps, ProgressSink &sink) {
    CheckAllSteps(steps);
    Prepare();
    for (const Step &step : steps) {
        Run(step, sink);
    }
}

bool Runner::Run(const Step &step, ProgressSink &sink) {
    CheckNames(step);
    Prepare();
    if (IsFinished(step)) {
        sink.StepSkipped(step);
        return false;
    }
    RunUnfinished(step, sink);
    return true;
}

bool Runner::IsFinished(const Step &step) const {
    CheckNames(step);
    std::ifstream in(RecordPath(step), std::ios::binary);
    if (!in) {
        return false;
    }
    const std::string record((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    return record == Fingerprint(step) && !MissingOutput(m_dir, step);
}

void Runner::Forget(const Step &step) {
    CheckNames(step);
    std::error_code error;
    if (fs::remove(RecordPath(step), error)) {
        SyncPath(m_dir / kRecordFolder, O_RDONLY | O_DIRECTORY);
    }
    if (error) {
        // TRANSLATORS: %1 names a step; the record is the file by which a later run knows the step
        // is done. %2 is the system's reason.
        throw RunError(Substitute(Tr("Could not remove the record of %1: %2"),
                                  {Describe(step), error.message()}));
    }
    RemoveAllOf(m_dir, step);
}

void Runner::RunUnfinished(const Step &step, ProgressSink &sink) {
    if (Cancelled()) {
        throw RunCancelled(CancelSentence());
    }
    Forget(step);  // a record that no longer matches, and what the step left half-made
    LeftoverGuard leftovers(m_dir, step);
    MakeParents(m_dir, step);
    for (const FileToWrite &file : step.writes) {
        WriteNewFile(m_dir, file);
    }
    sink.StepStarted(step);
    RunningChild child;
    StartChild(child, step, m_dir, m_options);
    ChildWatch watch(child, step, sink, m_wakeRead, m_options.killGraceSeconds);
    if (watch.Run()) {
        throw RunCancelled(CancelSentence());
    }
    CheckOutcome(step, m_dir, child, watch.Tail());
    for (const std::string &output : step.outputs) {
        SyncOutput(m_dir / output);
    }
    SyncPath(m_dir, O_RDONLY | O_DIRECTORY);
    WriteRecord(step);
    leftovers.Dismiss();
    sink.StepFinished(step);
}

fs::path Runner::RecordPath(const Step &step) const {
    return m_dir / kRecordFolder / (step.Key() + ".done");
}

void Runner::WriteRecord(const Step &step) const {
    const fs::path path = RecordPath(step);
    fs::path temporary = path;
    temporary += ".new";
    Fd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (!fd) {
        throw RunError(
            Substitute(Tr("Could not write '%1': %2"), {temporary.string(), ErrnoText(errno)}));
    }
    WriteAll(fd.Get(), Fingerprint(step), temporary.string());
    if (::fsync(fd.Get()) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
        throw RunError(
            Substitute(Tr("Could not write '%1': %2"), {path.string(), ErrnoText(errno)}));
    }
    SyncPath(m_dir / kRecordFolder, O_RDONLY | O_DIRECTORY);
}

SignalHandlerScope::SignalHandlerScope(Runner &runner) {
    Runner *none = nullptr;
    if (!g_signalRunner.compare_exchange_strong(none, &runner)) {
        throw std::logic_error("the signal handlers of a runner are installed already");
    }
    struct sigaction action {};
    action.sa_handler = CancelOnSignal;
    ::sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &m_oldInterrupt);
    ::sigaction(SIGTERM, &action, &m_oldTerminate);
}

SignalHandlerScope::~SignalHandlerScope() {
    ::sigaction(SIGINT, &m_oldInterrupt, nullptr);
    ::sigaction(SIGTERM, &m_oldTerminate, nullptr);
    g_signalRunner.store(nullptr);
}

}  // namespace handoff
