#pragma once

// The one way tests start programs: posix_spawn with an argument list, never a shell (a test of
// a shell line runs "/bin/sh -c LINE" through the same function). No Qt.

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

using Arguments = std::vector<std::string>;
// Names set to a value, or removed with std::nullopt, on top of the inherited environment.
using Environment = std::map<std::string, std::optional<std::string>>;

struct RunOptions {
    std::filesystem::path dir;  // where the program runs; empty: here
    std::string input;          // its whole standard input; empty: /dev/null
    Environment environment;
    bool clearEnvironment = false;        // start from an empty environment, not this process's
    std::optional<rlim_t> fileSizeLimit;  // RLIMIT_FSIZE, inherited by whatever it runs
    // A run that outlives this, or writes more than outputLimit, is killed; zero: no bound.
    std::chrono::milliseconds bound{0};
    std::size_t outputLimit = std::size_t{64} << 20;
};

struct Ran {
    int code = -1;   // the exit status, or 128 and the signal that ended the program
    int signal = 0;  // the signal that ended it, 0 if it exited
    bool exited = false;
    bool endedByItself = false;  // false: killed at the time bound or for runaway output
    int startError = 0;          // errno when it could not be started (code is then 127)
    std::string out;
    std::string err;
};

// Runs arguments[0] (looked up in PATH, as the child's environment gives it, when it holds no
// '/') with the rest as its arguments, and waits for its end.
Ran RunProgram(const Arguments &arguments, const RunOptions &options = {});

// A test's command line kept as one string, split as a shell would split it at blanks, a '...'
// run kept whole; nothing else of a shell's syntax means anything.
Arguments Words(const std::string &line);
// "NAME=VALUE NAME=VALUE", split as Words does.
Environment Settings(const std::string &line);

// "/bin/sh -c LINE": only for tests of what a shell makes of a line.
Ran RunShell(const std::string &line, const RunOptions &options = {});

// A program left running while the test watches it: its standard output is a pipe the test
// reads line by line (NextLine()); its standard error is kept for Wait(). Killed and reaped if
// never waited for.
class Running {
  public:
    Running(const Arguments &arguments, const RunOptions &options);
    Running(const Running &) = delete;
    Running &operator=(const Running &) = delete;
    ~Running();

    pid_t Pid() const { return m_pid; }
    int StartError() const { return m_startError; }
    // The next line of its standard output, newline kept (the last may lack it); nothing once
    // the output has ended.
    std::optional<std::string> NextLine();
    // Reads what is left of both streams and waits for the end; out holds all it wrote.
    Ran Wait();

  private:
    bool Pump();
    void Kill();

    RunOptions m_options;
    std::chrono::steady_clock::time_point m_deadline;
    pid_t m_pid = -1;
    int m_startError = 0;
    int m_in = -1;
    int m_out = -1;
    int m_err = -1;
    std::size_t m_written = 0;
    std::size_t m_lineStart = 0;
    bool m_killed = false;
    std::string m_outText;
    std::string m_errText;
};

}  // namespace testsupport
