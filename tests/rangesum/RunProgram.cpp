#include "RunProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <system_error>
#include <thread>

extern char **environ;

const char *RangesumProgram() {
    return RANGESUM_PROGRAM;
}

namespace {

constexpr std::size_t kOutputLimit = std::size_t{64} << 20;

[[noreturn]] void ThrowErrno(const char *what) {
    throw std::system_error(errno, std::generic_category(), what);
}

void CloseFd(int &fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// The program may stop reading long before the input ends; writing the rest must then fail
// with EPIPE instead of killing the test.
void IgnoreSigpipe() {
    static const bool done = [] {
        ::signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)done;
}

}  // namespace

RunResult RunProgram(const char *program, std::string_view input, std::chrono::milliseconds bound) {
    IgnoreSigpipe();
    const auto deadline = std::chrono::steady_clock::now() + bound;

    int toChild[2];
    int fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0) {
        ThrowErrno("pipe2");
    }
    if (::pipe2(fromChild, O_CLOEXEC) != 0) {
        ThrowErrno("pipe2");
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    // The child starts with the default SIGPIPE, whatever this process does with it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    char *argv[] = {const_cast<char *>(program), nullptr};
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program, &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    int in = toChild[1];
    int out = fromChild[0];
    if (spawned != 0) {
        CloseFd(in);
        CloseFd(out);
        throw std::system_error(spawned, std::generic_category(), "posix_spawn");
    }
    ::fcntl(in, F_SETFL, O_NONBLOCK);
    ::fcntl(out, F_SETFL, O_NONBLOCK);

    RunResult result;
    std::size_t written = 0;
    if (input.empty()) {
        CloseFd(in);
    }
    bool timedOut = false;
    bool runaway = false;
    while (out >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd fds[2] = {{out, POLLIN, 0}, {in, POLLOUT, 0}};
        const int ready = ::poll(fds, in >= 0 ? 2 : 1, static_cast<int>(left.count()) + 1);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowErrno("poll");
        }
        if (in >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
            const std::size_t chunk = std::min<std::size_t>(input.size() - written, 65536);
            const ssize_t n = ::write(in, input.data() + written, chunk);
            if (n > 0) {
                written += static_cast<std::size_t>(n);
                if (written == input.size()) {
                    CloseFd(in);
                }
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                CloseFd(in);  // the program has stopped reading
            }
        }
        if ((fds[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
            char buffer[65536];
            const ssize_t n = ::read(out, buffer, sizeof buffer);
            if (n > 0) {
                result.output.append(buffer, static_cast<std::size_t>(n));
                if (result.output.size() > kOutputLimit) {
                    runaway = true;
                    break;
                }
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                CloseFd(out);
            }
        }
    }
    CloseFd(in);
    CloseFd(out);

    // Standard output is closed; the program should be gone or about to be.
    if (timedOut || runaway) {
        timedOut = true;
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, timedOut ? 0 : WNOHANG);
        if (done == pid) {
            break;
        }
        if (done < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowErrno("waitpid");
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            timedOut = true;
            ::kill(pid, SIGKILL);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    result.endedByItself = !timedOut;
    if (WIFEXITED(status)) {
        result.exited = true;
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

std::string Printable(std::string_view text, std::size_t limit) {
    std::string shown;
    for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            shown += "\\n";
        } else if (c == '\\') {
            shown += "\\\\";
        } else if (c < 0x20 || c >= 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            shown += escaped;
        } else {
            shown += static_cast<char>(c);
        }
    }
    if (text.size() > limit) {
        shown += "... (" + std::to_string(text.size()) + " bytes in all)";
    }
    return shown;
}
