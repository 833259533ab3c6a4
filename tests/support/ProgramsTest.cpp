// The tests' one way of starting programs: what the program gets (arguments as they stand, its
// folder, input, environment) and what comes back (both streams, the status or the signal).

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/Programs.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunOptions;
using testsupport::RunProgram;
using testsupport::RunShell;

class Programs : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "programs-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path m_dir;
};

// Words a shell would read as more than text reach the program byte for byte.
TEST_F(Programs, ArgumentsReachTheProgramAsTheyStand) {
    const testsupport::Arguments words{"printf", "%s|", "$HOME", "a b", "`id`", "it's", ""};
    const auto ran = RunProgram(words);
    EXPECT_EQ(ran.code, 0) << ran.err;
    EXPECT_EQ(ran.out, "$HOME|a b|`id`|it's||");
}

TEST_F(Programs, StatusSignalAndBothStreamsComeBack) {
    const auto exited = RunShell("echo out; echo err >&2; exit 3");
    EXPECT_TRUE(exited.exited);
    EXPECT_EQ(exited.code, 3);
    EXPECT_EQ(exited.out, "out\n");
    EXPECT_EQ(exited.err, "err\n");

    const auto killed = RunShell("kill -TERM $$");
    EXPECT_FALSE(killed.exited);
    EXPECT_EQ(killed.signal, SIGTERM);
    EXPECT_EQ(killed.code, 128 + SIGTERM);
}

// Input larger than a pipe holds, given while the output is read, so neither side blocks.
TEST_F(Programs, InputIsGivenWholeAndOutputReadMeanwhile) {
    std::string input;
    for (int i = 0; input.size() < 300000; ++i) {
        input += std::to_string(i) + "\n";
    }
    RunOptions options;
    options.input = input;
    EXPECT_EQ(RunProgram({"cat"}, options).out, input);
    // No input: standard input is empty, not the test's.
    EXPECT_EQ(RunProgram({"cat"}).out, "");
}

TEST_F(Programs, FolderAndEnvironmentAreTheChildsOnly) {
    ::setenv("PROGRAMS_TEST_KEPT", "kept", 1);
    ::setenv("PROGRAMS_TEST_GONE", "gone", 1);
    const fs::path here = fs::current_path();
    RunOptions options;
    options.dir = m_dir;
    options.environment = {{"PROGRAMS_TEST_SET", "set"}, {"PROGRAMS_TEST_GONE", std::nullopt}};
    const auto ran =
        RunShell("pwd; echo \"$PROGRAMS_TEST_KEPT,$PROGRAMS_TEST_SET,${PROGRAMS_TEST_GONE-unset}\"",
                 options);
    EXPECT_EQ(ran.out, fs::canonical(m_dir).string() + "\nkept,set,unset\n");
    EXPECT_EQ(fs::current_path(), here);  // this process stays where it was

    options.clearEnvironment = true;
    options.environment = {{"ONLY", "1"}};
    EXPECT_EQ(RunProgram({"/usr/bin/env"}, options).out, "ONLY=1\n");
    ::unsetenv("PROGRAMS_TEST_KEPT");
    ::unsetenv("PROGRAMS_TEST_GONE");
}

// A bare name is looked up in the PATH the child gets, as execvp does; a missing program is a
// start error with the shell's 127, not a test that hangs or throws.
TEST_F(Programs, BareNamesFollowTheChildsPath) {
    const fs::path tool = m_dir / "only-here";
    std::ofstream(tool) << "#!/bin/sh\necho found\n";
    fs::permissions(tool, fs::perms::owner_all);
    RunOptions options;
    options.environment = {{"PATH", m_dir.string()}};
    EXPECT_EQ(RunProgram({"only-here"}, options).out, "found\n");

    const auto missing = RunProgram({"only-here"});
    EXPECT_EQ(missing.code, 127);
    EXPECT_EQ(missing.startError, ENOENT);
}

TEST_F(Programs, RunawaysAreStopped) {
    RunOptions bounded;
    bounded.bound = std::chrono::milliseconds(200);
    const auto slow = RunProgram({"sleep", "30"}, bounded);
    EXPECT_FALSE(slow.endedByItself);
    EXPECT_EQ(slow.signal, SIGKILL);

    RunOptions limited;
    limited.outputLimit = 1 << 20;
    const auto endless = RunProgram({"yes"}, limited);
    EXPECT_FALSE(endless.endedByItself);
    EXPECT_GT(endless.out.size(), std::size_t{1} << 20);
}

TEST_F(Programs, FileSizeLimitIsTheChildsOnly) {
    RunOptions options;
    options.dir = m_dir;
    options.fileSizeLimit = 4096;
    const auto ran = RunProgram({"dd", "if=/dev/zero", "of=big", "bs=1024", "count=64"}, options);
    EXPECT_NE(ran.code, 0);
    EXPECT_LE(fs::file_size(m_dir / "big"), 4096U);
    // This process writes past it afterwards.
    std::ofstream(m_dir / "mine") << std::string(65536, 'x');
    EXPECT_EQ(fs::file_size(m_dir / "mine"), 65536U);
}

// A program watched while it runs: its lines one by one, then the rest at its end.
TEST_F(Programs, RunningGivesLinesAsTheyCome) {
    testsupport::Running running({"/bin/sh", "-c", "echo one; echo two >&2; printf 'two\\nend'"},
                                 {});
    EXPECT_GT(running.Pid(), 0);
    EXPECT_EQ(running.NextLine(), "one\n");
    EXPECT_EQ(running.NextLine(), "two\n");
    EXPECT_EQ(running.NextLine(), "end");
    EXPECT_EQ(running.NextLine(), std::nullopt);
    const auto ran = running.Wait();
    EXPECT_EQ(ran.out, "one\ntwo\nend");
    EXPECT_EQ(ran.err, "two\n");
}

// Test tables keep a command line as one string; only blanks and '...' mean anything in it.
TEST(Words, SplitAtBlanksKeepingQuotedRunsWhole) {
    struct Case {
        const char *line;
        testsupport::Arguments words;
    };
    const Case cases[] = {
        {"", {}},
        {"  --media   DVD ", {"--media", "DVD"}},
        {"--source '/a b/film.mkv' --json", {"--source", "/a b/film.mkv", "--json"}},
        {"'' x", {"", "x"}},
        {"a'b c'd $HOME \\n", {"ab cd", "$HOME", "\\n"}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(testsupport::Words(c.line), c.words) << c.line;
    }
    const testsupport::Environment settings = testsupport::Settings("LANG=C LANGUAGE=de:fr EMPTY=");
    EXPECT_EQ(settings,
              (testsupport::Environment{{"EMPTY", ""}, {"LANG", "C"}, {"LANGUAGE", "de:fr"}}));
}

}  // namespace
