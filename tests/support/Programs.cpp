/*
 * Starts child programs with posix_spawn, feeds their input and collects both output streams
 * through pipes, then reports how they ended. The constructor of Running does the start, and its
 * Pump() is the one place where bytes move. NextLine() and Wait() both call Pump(), so input goes
 * in while output comes out and neither side waits on a full pipe. Kill() stops a child that
 * passes the time bound or the output limit; Wait() or the destructor then reaps it. RunProgram()
 * and RunShell() put the whole sequence into one call.
 */
#include "tests/support/Programs.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "handoff/run/ExecCheck.h"

extern char **environ;

namespace testsupport {

namespace {

namespace fs = std::filesystem;

// The reset to -1 makes a second call harmless, and the rest of the code reads -1 as "this stream
// has ended".
void CloseFd(int &fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// A program may stop reading long before its input ends; writing the rest must then fail with
// EPIPE instead of killing the test.
void IgnoreSigpipe() {
    static const bool done = [] {
        ::signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)done;
}

// Inherited variables go in first and the overrides after them, so an override replaces a value
// and std::nullopt removes the name. The map leaves one entry per name, sorted.
std::vector<std::string> EnvironmentOf(const RunOptions &options) {
    std::map<std::string, std::string> merged;
    for (char **entry = environ; !options.clearEnvironment && *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::size_t equals = text.find('=');
        if (equals != std::string::npos) {
            // The split is at the first '=', so "A=b=c" gives the name "A" and the value "b=c".
            merged.emplace(text.substr(0, equals), text.substr(equals + 1));
        }
    }
    for (const auto &[name, value] : options.environment) {
        if (value) {
            merged[name] = *value;
        } else {
            merged.erase(name);
        }
    }
    std::vector<std::string> entries;
    for (const auto &[name, value] : merged) {
        entries.push_back(name + "=" + value);
    }
    return entries;
}

// The program a bare name stands for, searched in the child's PATH as execvp would; a PATH
// entry that is relative is taken from the folder the program runs in.
// The child's search path, as execvp takes it.
std::string SearchPath(const std::vector<std::string> &environment) {
    // This default holds only when there is no PATH entry at all; "PATH=" gives an empty path
    // instead.
    std::string path = "/bin:/usr/bin";
    for (const std::string &entry : environment) {
        if (entry.starts_with("PATH=")) {
            path = entry.substr(5);
        }
    }
    return path;
}

std::string ProgramPath(const std::string &name, const std::vector<std::string> &environment,
                        const fs::path &dir) {
    if (name.find('/') != std::string::npos) {
        return name;
    }
    const std::string path = SearchPath(environment);
    // An empty piece means the current folder: "/a::/b" tries "/a", then ".", then "/b".
    for (std::size_t start = 0;;) {
        const std::size_t end = std::min(path.find(':', start), path.size());
        const std::string folder = start == end ? "." : path.substr(start, end - start);
        const fs::path candidate = fs::path(folder) / name;
        // The child changes to dir before it executes the program, but this process does not. A
        // relative candidate is therefore tested under dir and still returned relative, to be
        // resolved again in the child.
        const fs::path seen = candidate.is_relative() && !dir.empty() ? dir / candidate : candidate;
        // Folders can pass the X_OK test too, so they are ruled out separately.
        if (::access(seen.c_str(), X_OK) == 0 && !fs::is_directory(seen)) {
            return candidate.string();
        }
        if (end == path.size()) {
            return name;  // not found: ExecError says so
        }
        start = end + 1;
    }
}

// Lowers this process's soft file size limit while a child is started, which inherits it.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(std::optional<rlim_t> limit) {
        if (limit && ::getrlimit(RLIMIT_FSIZE, &m_saved) == 0) {
            rlimit lowered = m_saved;
            // A soft limit above the hard one would be refused, hence the minimum. The hard limit
            // stays as it was, which lets the destructor raise the soft one again.
            lowered.rlim_cur = std::min(*limit, m_saved.rlim_max);
            m_set = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
        }
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    ~FileSizeLimit() {
        if (m_set) {
            ::setrlimit(RLIMIT_FSIZE, &m_saved);
        }
    }

  private:
    rlimit m_saved{};
    bool m_set = false;
};

[[noreturn]] void ThrowErrno(const char *what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// With O_CLOEXEC the child keeps only the copies made by dup2 on 0, 1 and 2. If it also inherited
// the write end of its own input pipe, it would never see the end of its input.
void Pipe(int fds[2]) {
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        ThrowErrno("pipe2");
    }
}

}  // namespace

// The time bound counts from here, not from Wait(). The options are kept as a copy because Pump()
// needs the input and the limits after this constructor returns.
Running::Running(const Arguments &arguments, const RunOptions &options)
    : m_options(options), m_deadline(std::chrono::steady_clock::now() + options.bound) {
    IgnoreSigpipe();
    if (arguments.empty()) {
        throw std::invalid_argument("RunProgram: no program");
    }
    // Both ends stay -1 when there is no input, and the later steps skip them.
    int in[2] = {-1, -1};
    int out[2];
    int err[2];
    if (!options.input.empty()) {
        Pipe(in);
    }
    Pipe(out);
    Pipe(err);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (in[0] >= 0) {
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    if (!options.dir.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, options.dir.c_str());
    }
    // The child starts with default signal handling and nothing blocked, whatever the test does.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    // An ignored signal stays ignored across exec, so without this the child would inherit the
    // SIG_IGN set by IgnoreSigpipe().
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    const std::vector<std::string> environment = EnvironmentOf(options);
    // These pointers borrow from environment and arguments, which must stay unchanged until the
    // spawn is done. Both lists end with a null pointer.
    std::vector<char *> envp;
    for (const std::string &entry : environment) {
        envp.push_back(const_cast<char *>(entry.c_str()));
    }
    envp.push_back(nullptr);
    std::vector<char *> argv;
    for (const std::string &argument : arguments) {
        argv.push_back(const_cast<char *>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const std::string program = ProgramPath(arguments.front(), environment, options.dir);
    m_startError = handoff::ExecError(program, SearchPath(environment), options.dir.string());
    if (m_startError == 0) {
        // Lives just for the spawn, so the old limit is back before this process writes anything
        // else.
        const FileSizeLimit limit(options.fileSizeLimit);
        m_startError =
            ::posix_spawn(&m_pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The child's ends must be closed here: while this process held a write end, reading the
    // outputs would never reach their end.
    CloseFd(in[0]);
    CloseFd(out[1]);
    CloseFd(err[1]);
    m_in = in[1];
    m_out = out[0];
    m_err = err[0];
    if (m_startError != 0) {
        // The value of m_pid is unspecified after a failed spawn; -1 tells Wait() and the
        // destructor that there is no child.
        m_pid = -1;
        CloseFd(m_in);
        CloseFd(m_out);
        CloseFd(m_err);
        return;
    }
    // poll() reports room for some bytes, not for a whole chunk. A blocking write could then hang
    // while the child itself waits for its output to be read.
    for (const int fd : {m_in, m_out, m_err}) {
        if (fd >= 0) {
            ::fcntl(fd, F_SETFL, O_NONBLOCK);
        }
    }
}

// Wait() sets m_pid to -1 after reaping, so a finished child is neither signalled nor waited for
// again.
Running::~Running() {
    if (m_pid > 0) {
        Kill();
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    CloseFd(m_in);
    CloseFd(m_out);
    CloseFd(m_err);
}

// Closing the pipes also makes the next Pump() return false. Text already read is kept, and
// m_killed later tells Wait() that the program did not end by itself.
void Running::Kill() {
    if (m_pid > 0 && !m_killed) {
        ::kill(m_pid, SIGKILL);
        m_killed = true;
    }
    CloseFd(m_in);
    CloseFd(m_out);
    CloseFd(m_err);
}

// Waits for one of the streams and moves what it can; false once both outputs have ended.
bool Running::Pump() {
    // Input not yet written is dropped here, and a program still reading sees its end.
    if (m_out < 0 && m_err < 0) {
        CloseFd(m_in);
        return false;
    }
    int timeout = -1;
    if (m_options.bound.count() > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            m_deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            Kill();
            return false;
        }
        // The cast drops fractions: with 1.9 ms left, count() is 1 and poll() waits 2, so it wakes
        // after the deadline rather than just before it.
        timeout = static_cast<int>(left.count()) + 1;
    }
    // poll() skips negative descriptors and leaves their revents at 0, so ended streams can keep
    // their places.
    pollfd fds[3] = {{m_out, POLLIN, 0}, {m_err, POLLIN, 0}, {m_in, POLLOUT, 0}};
    if (::poll(fds, 3, timeout) < 0) {
        if (errno == EINTR) {
            return true;
        }
        ThrowErrno("poll");
    }
    // POLLERR means the reading end is gone; the write then fails with EPIPE and the branch below
    // closes m_in.
    if (m_in >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
        const std::string &input = m_options.input;
        const std::size_t chunk = std::min<std::size_t>(input.size() - m_written, 65536);
        const ssize_t n = ::write(m_in, input.data() + m_written, chunk);
        if (n > 0) {
            m_written += static_cast<std::size_t>(n);
            if (m_written == input.size()) {
                // Closing is what gives the program its end of input; cat, for one, would
                // otherwise never finish.
                CloseFd(m_in);
            }
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            CloseFd(m_in);  // the program has stopped reading
        }
    }
    // Must keep the order of the first two entries of fds, since the loop uses one index for both.
    const std::pair<int *, std::string *> streams[] = {{&m_out, &m_outText}, {&m_err, &m_errText}};
    for (std::size_t i = 0; i < 2; ++i) {
        auto [fd, text] = streams[i];
        if (*fd < 0 || (fds[i].revents & (POLLIN | POLLERR | POLLHUP)) == 0) {
            continue;
        }
        char buffer[65536];
        const ssize_t n = ::read(*fd, buffer, sizeof buffer);
        if (n > 0) {
            text->append(buffer, static_cast<std::size_t>(n));
            // The limit covers both streams together and is checked after appending, so the kept
            // text can exceed it by up to one buffer, 65536 bytes.
            if (m_outText.size() + m_errText.size() > m_options.outputLimit) {
                Kill();
                return false;
            }
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            CloseFd(*fd);
        }
    }
    return true;
}

// Lines are not removed from m_outText; m_lineStart just moves past them, so Wait() can still
// return the whole output.
std::optional<std::string> Running::NextLine() {
    for (;;) {
        const std::size_t end = m_outText.find('\n', m_lineStart);
        // Text without a newline counts as a line only once the stream has ended. After "two\nend"
        // the caller gets "two\n" at once, but "end" only at the close.
        if (end != std::string::npos || (m_out < 0 && m_lineStart < m_outText.size())) {
            const std::size_t next = end == std::string::npos ? m_outText.size() : end + 1;
            std::string line = m_outText.substr(m_lineStart, next - m_lineStart);
            m_lineStart = next;
            return line;
        }
        if (m_out < 0 || !Pump()) {
            // Pump() may have killed the program with text still unread. m_out is -1 by then, so
            // the next pass hands out that remainder.
            if (m_lineStart < m_outText.size()) {
                continue;
            }
            return std::nullopt;
        }
    }
}

Ran Running::Wait() {
    Ran ran;
    ran.startError = m_startError;
    if (m_pid <= 0) {
        ran.code = 127;
        return ran;
    }
    while (Pump()) {
    }
    // Both outputs are closed; the program should be gone or about to be.
    int status = 0;
    for (;;) {
        // A program can close both outputs and run on. Under a time bound it is therefore checked
        // about every millisecond until the deadline; after a kill, or without a bound, a blocking
        // wait will do.
        const int flags = m_killed || m_options.bound.count() == 0 ? 0 : WNOHANG;
        const pid_t done = ::waitpid(m_pid, &status, flags);
        if (done == m_pid) {
            break;
        }
        if (done < 0 && errno != EINTR) {
            ThrowErrno("waitpid");
        }
        if (done == 0) {
            if (std::chrono::steady_clock::now() >= m_deadline) {
                Kill();
            } else {
                ::usleep(1000);
            }
        }
    }
    m_pid = -1;
    ran.endedByItself = !m_killed;
    if (WIFEXITED(status)) {
        ran.exited = true;
        ran.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        ran.signal = WTERMSIG(status);
        // SIGKILL is 9, so a killed program gives 137, as a shell would report it.
        ran.code = 128 + ran.signal;
    }
    ran.out = std::move(m_outText);
    ran.err = std::move(m_errText);
    return ran;
}

Ran RunProgram(const Arguments &arguments, const RunOptions &options) {
    Running running(arguments, options);
    return running.Wait();
}

// Quotes toggle a state and are dropped, without ending the word: "a'b c'd" becomes "ab cd". An
// unclosed quote runs to the end of the line.
std::vector<std::string> Words(const std::string &line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (const char c : line) {
        if (c == '\'') {
            quoted = !quoted;
            // Set even if nothing follows, so that '' yields an empty word.
            inWord = true;
        } else if (c == ' ' && !quoted) {
            if (inWord) {
                words.push_back(word);
            }
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) {
        words.push_back(word);
    }
    return words;
}

Environment Settings(const std::string &line) {
    Environment settings;
    for (const std::string &setting : Words(line)) {
        // Without '=' the whole word is the name and its value is empty. When a name comes twice,
        // the later value wins.
        const std::size_t equals = setting.find('=');
        settings[setting.substr(0, equals)] =
            equals == std::string::npos ? "" : setting.substr(equals + 1);
    }
    return settings;
}

Ran RunShell(const std::string &line, const RunOptions &options) {
    return RunProgram({"/bin/sh", "-c", line}, options);
}

}  // namespace testsupport
