// A program in a process of its own, against real processes: small shell commands stand in for
// the tools (the tests may use a shell; the subprocess never does).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "handoff/run/Subprocess.h"

namespace {

namespace fs = std::filesystem;
using handoff::CancelToken;
using handoff::RunSubprocess;
using handoff::SubprocessOptions;
using handoff::SubprocessResult;

// Each test runs real commands through RunSubprocess in a temporary folder of its own. Shell
// builds the options, Run passes them on with the fixture's cancel token and gathers the progress
// bytes, and Read fetches what a command left in the folder. Googletest makes a new fixture object
// for each test, so token and progress start fresh there, but both carry over between runs within
// one test.
class SubprocessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "subprocesstest-XXXXXX").string();
        // mkdtemp writes the real name over the X's in place, so it needs a writable string, and
        // m_dir can be set only afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // `command` run by sh in the folder.
    SubprocessOptions Shell(const std::string &command) const {
        SubprocessOptions options;
        options.argv = {"sh", "-c", command};
        options.dir = m_dir;
        return options;
    }

    SubprocessResult Run(const SubprocessOptions &options) {
        return RunSubprocess(options, m_cancel,
                             [this](std::string_view bytes) { m_progress.append(bytes); });
    }

    // A file that is missing reads as an empty string, the same as one with nothing in it.
    std::string Read(const std::string &name) const {
        std::ifstream in(m_dir / name);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path m_dir;
    CancelToken m_cancel;
    std::string m_progress;
};

TEST_F(SubprocessTest, TellsHowTheProgramEnded) {
    struct Case {
        const char *command;
        bool succeeded;
        bool exited;
        int code;  // the exit status, or the signal
    };
    const Case cases[] = {
        {"exit 0", true, true, 0},
        {"exit 3", false, true, 3},
        {"kill -KILL $$", false, false, SIGKILL},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        const SubprocessResult result = Run(Shell(c.command));
        EXPECT_EQ(result.startError, 0);
        EXPECT_FALSE(result.cancelled);
        ASSERT_TRUE(result.statusKnown);
        EXPECT_EQ(result.Succeeded(), c.succeeded);
        // The status macros mean something only for a known status, and how the program ended
        // decides which of them holds the code: "exit 3" gives WEXITSTATUS 3, while a shell that
        // kills itself gives WTERMSIG SIGKILL.
        ASSERT_EQ(WIFEXITED(result.status), c.exited);
        EXPECT_EQ(c.exited ? WEXITSTATUS(result.status) : WTERMSIG(result.status), c.code);
    }
}

TEST_F(SubprocessTest, StartFailureIsTheErrnoOfTheExec) {
    const fs::path plain = m_dir / "not-executable";
    // The temporary stream closes at the end of the statement. The file is created without execute
    // permission, so starting it fails with EACCES although it exists.
    std::ofstream(plain) << "#!/bin/sh\n";
    struct Case {
        const char *name;
        std::vector<std::string> argv;
        fs::path dir;
        bool limited;
        int error;
    };
    const std::vector<Case> cases{
        {"missing on PATH", {"discplan-no-such-tool"}, m_dir, false, ENOENT},
        {"missing path", {(m_dir / "nothing").string()}, m_dir, false, ENOENT},
        {"not executable", {plain.string()}, m_dir, false, EACCES},
        {"folder missing", {"true"}, m_dir / "gone", false, ENOENT},
        // A file size limit takes another way to start; it tells the same.
        {"missing, limited", {"discplan-no-such-tool"}, m_dir, true, ENOENT},
        {"folder missing, limited", {"true"}, m_dir / "gone", true, ENOENT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SubprocessOptions options;
        options.argv = c.argv;
        options.dir = c.dir;
        if (c.limited) {
            // The size itself does not matter here, as none of these programs gets to write;
            // setting it only picks the other way to start.
            options.fileSizeLimit = 1 << 20;
        }
        const SubprocessResult result = Run(options);
        EXPECT_EQ(result.startError, c.error);
        EXPECT_FALSE(result.Succeeded());
        EXPECT_FALSE(result.statusKnown);
    }
    // Options without any argv are a caller's mistake and throw, instead of coming back as a
    // startError.
    EXPECT_THROW(Run(SubprocessOptions{}), std::invalid_argument);
}

TEST_F(SubprocessTest, RunsInTheFolderInItsOwnGroupWithNothingElseOpen) {
    // A descriptor of ours that is not close-on-exec must not reach the program all the same.
    const int leaked = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 0);
    // dup2 leaves close-on-exec off on the copy, so descriptor 50 would survive an exec unless the
    // subprocess closes it.
    ASSERT_EQ(::dup2(leaked, 50), 50);
    ::close(leaked);
    for (const bool limited : {false, true}) {
        SCOPED_TRACE(limited ? "limited" : "spawned");
        // The first redirection truncates "out", so the second pass does not see the lines of the
        // first. Field 5 of /proc/PID/stat is the process group, equal to the shell's own pid when
        // it leads the group. The closing "exit 0" is needed because a failed last test would
        // otherwise become the shell's status.
        SubprocessOptions options = Shell(
            "pwd > out\n"
            "cat >> out\n"  // ends at once: nothing to read
            "set -- $(cat /proc/$$/stat)\n"
            "[ \"$5\" = $$ ] && echo own group >> out\n"
            "[ -e /proc/$$/fd/50 ] && echo leaked >> out\n"
            "[ -e /proc/$$/fd/3 ] && echo fd 3 open >> out\n"
            "exit 0");
        if (limited) {
            options.fileSizeLimit = 1 << 20;
        }
        EXPECT_TRUE(Run(options).Succeeded());
        // Comparing the whole file also proves that neither descriptor line was written. The path
        // is made canonical since the temporary folder may be reached through a symlink.
        EXPECT_EQ(Read("out"), fs::canonical(m_dir).string() + "\nown group\n");
    }
    ::close(50);
}

TEST_F(SubprocessTest, ProgressComesThroughDescriptor3AndMessagesAreKeptAsLastLines) {
    SubprocessOptions options = Shell(
        "printf 'out_time=00:00:01.000000\\nprogress=continue\\n' >&3\n"
        "for i in 1 2 3 4 5 6 7 8 9 10 11; do echo \"line $i\" >&2; done\n"
        "printf 'frame= 1\\rframe= 2\\r' >&2\n"  // ffmpeg's status lines
        "echo out\n"
        "head -c 1000 /dev/zero | tr '\\0' x\n"
        "printf 'progress=end\\n' >&3");
    options.progressPipe = true;
    const SubprocessResult result = Run(options);
    EXPECT_TRUE(result.Succeeded());
    EXPECT_EQ(m_progress, "out_time=00:00:01.000000\nprogress=continue\nprogress=end\n");
    // Fifteen lines arrive and the last ten stay: six numbered ones, two status lines ended by a
    // carriage return, "out", and the 1000 x's cut to kLongestTailLine. The last counts even
    // without a newline, and nothing sent through descriptor 3 is among them.
    const std::vector<std::string> expected{
        "line 6",  "line 7",   "line 8",   "line 9", "line 10",
        "line 11", "frame= 1", "frame= 2", "out",    std::string(handoff::kLongestTailLine, 'x')};
    EXPECT_EQ(result.lastLines, expected);
}

// Ignored signals and the signal mask both survive an exec. If they were passed on, the kill would
// have no effect and the shell would go on to "exit 0", so death by signal shows that both were
// reset.
TEST_F(SubprocessTest, StartsWithDefaultSignalsWhateverWeIgnoreOrBlock) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction saved {};
    ::sigaction(SIGINT, &ignore, &saved);
    sigset_t blocked;
    sigset_t savedMask;
    ::sigemptyset(&blocked);
    ::sigaddset(&blocked, SIGTERM);
    ::pthread_sigmask(SIG_BLOCK, &blocked, &savedMask);
    for (const char *signal : {"INT", "TERM"}) {
        SCOPED_TRACE(signal);
        const SubprocessResult result = Run(Shell(std::string("kill -") + signal + " $$; exit 0"));
        ASSERT_TRUE(result.statusKnown);
        EXPECT_TRUE(WIFSIGNALED(result.status));
    }
    ::pthread_sigmask(SIG_SETMASK, &savedMask, nullptr);
    ::sigaction(SIGINT, &saved, nullptr);
}

TEST_F(SubprocessTest, FileSizeLimitHoldsForTheProgramOnly) {
    // With exec, head takes the shell's place and its death by signal is the status seen; a shell
    // waiting for it could turn that into an ordinary exit code.
    SubprocessOptions options = Shell("exec head -c 100000 /dev/zero > big");
    options.fileSizeLimit = 4096;
    const SubprocessResult result = Run(options);
    ASSERT_TRUE(result.statusKnown);
    ASSERT_TRUE(WIFSIGNALED(result.status));
    EXPECT_EQ(WTERMSIG(result.status), SIGXFSZ);
    // The write that crosses the limit is cut short at 4096 bytes, and the next one, which could
    // add nothing, raises SIGXFSZ.
    EXPECT_EQ(fs::file_size(m_dir / "big"), 4096U);
    // Ours is as it was.
    std::ofstream(m_dir / "ours", std::ios::binary) << std::string(100000, 'x');
    // 100000 bytes are far over the 4096 given to the program, so this write would fail if the
    // limit had been set on the test process too.
    EXPECT_EQ(fs::file_size(m_dir / "ours"), 100000U);
}

TEST_F(SubprocessTest, CancelEndsTheWholeGroupEvenWhenItIgnoresSigterm) {
    // The grandchild holds the output pipe open: until the group is killed the watch would wait.
    SubprocessOptions options = Shell(
        "trap '' TERM\n"
        "sleep 30 &\n"
        "echo started > started\n"
        "wait");
    options.killGraceSeconds = 0.2;
    // Cancelling waits for the file, which is made after the trap is set. Any earlier, SIGTERM
    // could still end the shell and the status would not be SIGKILL.
    std::thread canceller([this] {
        while (!fs::exists(m_dir / "started")) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_cancel.Cancel();
    });
    const SubprocessResult result = Run(options);
    canceller.join();
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(result.Succeeded());
    ASSERT_TRUE(result.statusKnown);
    EXPECT_TRUE(WIFSIGNALED(result.status));
    EXPECT_EQ(WTERMSIG(result.status), SIGKILL);

    // It stays cancelled: a program started now is ended at once.
    const SubprocessResult next = Run(Shell("sleep 30"));
    EXPECT_TRUE(next.cancelled);
}

}  // namespace
