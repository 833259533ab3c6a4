// The runner against real processes: small shell scripts stand in for ffmpeg, dvdauthor and the
// rest (the tests may use a shell; the runner never does).

#include <gtest/gtest.h>

#include <chrono>

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "handoff/run/Runner.h"
#include "handoff/run/StepWords.h"
#include "text/Translate.h"

namespace {

namespace fs = std::filesystem;
using handoff::FileToWrite;
using handoff::ProgressEstimate;
using handoff::ProgressSink;
using handoff::RunCancelled;
using handoff::RunError;
using handoff::Runner;
using handoff::RunnerOptions;
using handoff::Step;
using handoff::StepKind;

// A file that is missing reads as an empty string, which lets RunCount answer 0 for a tool that
// never ran.
std::string ReadFile(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Replaces what was there; the folder must exist already. The stream is a temporary, so the file
// is closed when the statement ends and can be read or run straight after.
void WriteFile(const fs::path &path, const std::string &text) {
    std::ofstream(path, std::ios::binary) << text;
}

// How many times a script that appends a line to `path` ran.
int RunCount(const fs::path &path) {
    const std::string text = ReadFile(path);
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Keeps what the runner tells in the order it came, for the tests to compare afterwards. Through
// onProgress a test can also act in the middle of a run.
struct RecordingSink : ProgressSink {
    void StepStarted(const Step &step) override { events.push_back("started " + step.Key()); }
    void StepProgress(const Step &step, const ProgressEstimate &estimate) override {
        (void)step;
        estimates.push_back(estimate);
        // Calling an empty std::function would throw, and most tests set none.
        if (onProgress) {
            onProgress();
        }
    }
    void StepFinished(const Step &step) override { events.push_back("finished " + step.Key()); }
    void StepSkipped(const Step &step) override { events.push_back("skipped " + step.Key()); }

    // One entry a call, such as "started disc1-author", so the order across steps can be checked
    // too.
    std::vector<std::string> events;
    std::vector<ProgressEstimate> estimates;
    // Runs inside StepProgress, so the runner waits until it returns.
    std::function<void()> onProgress;
};

// Each test has a temporary folder of its own. The runner works in "out" below it, while scripts,
// run counters and other helpers lie beside "out": the runner refuses a folder holding things it
// did not make, and the tests wipe "out" between cases without losing the scripts.
class RunnerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp puts the real name in place of the six X's, so it needs a string it may write
        // to.
        std::string pattern = (fs::temp_directory_path() / "runnertest-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        // Only named here, not created, so that the runner meets a missing folder unless a test
        // makes it.
        m_dir = m_root / "out";
    }
    void TearDown() override { fs::remove_all(m_root); }

    // An executable script outside the folder; `body` follows "#!/bin/sh".
    std::string Script(const std::string &name, const std::string &body) const {
        const fs::path path = m_root / name;
        WriteFile(path, "#!/bin/sh\n" + body + "\n");
        // The file must be executable, because the runner starts it directly by its path.
        fs::permissions(path, fs::perms::owner_all);
        return path.string();
    }

    // A title's step whose tool appends a line to runs-<name> and then does `body`.
    Step TitleStep(StepKind kind, int title, const std::string &name, const std::string &body,
                   std::vector<std::string> outputs) const {
        // Title 0 stands for a step of the whole disc, such as authoring; its key then has no
        // title part.
        Step step;
        step.kind = kind;
        step.disc = 1;
        step.title = title;
        step.titleName = "film" + std::to_string(title) + ".mkv";
        // The run is counted before `body` does anything, so a tool that fails or is killed is
        // counted as well.
        step.arguments = {Script(name, "echo run >> '" + RunsFile(name) + "'\n" + body)};
        step.outputs = std::move(outputs);
        return step;
    }

    // An absolute path, because the tools run inside "out" and the counter must not land there.
    std::string RunsFile(const std::string &name) const {
        return (m_root / ("runs-" + name)).string();
    }
    // The place where the runner notes a finished step. It is built from the key, which is why two
    // steps may not share one.
    fs::path Record(const Step &step) const {
        return m_dir / handoff::kRecordFolder / (step.Key() + ".done");
    }

    fs::path m_root;
    fs::path m_dir;
};

TEST(StepTest, KeysNameDiscTitleKindAndPart) {
    // The values are given by position: kind, disc, title and title name first, and the part last.
    // Moving a field of Step would change what these cases mean.
    const std::vector<std::pair<Step, std::string>> cases{
        {Step{StepKind::Pass1, 1, 2, "a.mkv", {}, {}, {}, 0, false, 0, {}}, "disc1-title2-pass1"},
        {Step{StepKind::Pass2, 2, 12, "a.mkv", {}, {}, {}, 0, false, 0, {}}, "disc2-title12-pass2"},
        {Step{StepKind::Author, 3, 0, "", {}, {}, {}, 0, false, 0, {}}, "disc3-author"},
        {Step{StepKind::Image, 1, 0, "", {}, {}, {}, 0, false, 0, {}}, "disc1-image"},
        {Step{StepKind::Author, 1, 0, "", {}, {}, {}, 0, false, 0, "still"}, "disc1-author-still"},
    };
    for (const auto &[step, key] : cases) {
        EXPECT_EQ(step.Key(), key);
    }
}

TEST_F(RunnerTest, FinishedStepIsRecordedAndSkippedNextTime) {
    // The folders around the files are made for the tool.
    Step author =
        TitleStep(StepKind::Author, 0, "author", "cat disc-1/dvdauthor.xml > disc-1/dvd/disc.iso",
                  {"disc-1/dvd/disc.iso"});
    // The runner writes this file before the tool starts, and the tool copies it, so the output
    // proves that it was there in time.
    author.writes = {FileToWrite{"disc-1/dvdauthor.xml", "<dvdauthor/>\n"}};
    {
        Runner runner(m_dir);  // the folder is missing: made
        RecordingSink sink;
        runner.RunAll({author}, sink);
        EXPECT_EQ(sink.events,
                  (std::vector<std::string>{"started disc1-author", "finished disc1-author"}));
    }
    EXPECT_EQ(ReadFile(m_dir / "disc-1/dvd/disc.iso"), "<dvdauthor/>\n");
    EXPECT_TRUE(fs::exists(Record(author)));

    // A new runner has nothing in memory, so the skip can only come from the record on disk.
    Runner again(m_dir);
    RecordingSink sink;
    again.RunAll({author}, sink);
    EXPECT_EQ(sink.events, std::vector<std::string>{"skipped disc1-author"});
    EXPECT_EQ(RunCount(RunsFile("author")), 1);

    // Another command (say, another bitrate) is another step: its old result is not reused.
    author.arguments.push_back("--changed");
    // The key is unchanged by the new argument, so the record must also depend on the command.
    EXPECT_FALSE(again.IsFinished(author));
    again.RunAll({author}, sink);
    EXPECT_EQ(RunCount(RunsFile("author")), 2);
}

// Every case leaves a reason in the error and no half file behind. Exit status, signal and a full
// disk are told apart, and a tool that ends with 0 but did not make its output has failed too.
TEST_F(RunnerTest, FailureNamesTheStepQuotesTheToolAndLeavesNothing) {
    struct Case {
        const char *name;
        std::string body;
        std::string reason;
    };
    const std::string noisy =
        "for i in 1 2 3 4 5 6 7 8 9 10 11 12; do echo \"line $i\" >&2; done\n";
    const std::vector<Case> cases{
        {"exit status", noisy + "echo half > film1.mpg\nexit 3", "ended with status 3"},
        {"killed", noisy + "echo half > film1.mpg\nkill -KILL $$", "ended by signal 9"},
        {"disk full",
         "echo half > film1.mpg\necho 'film1.mpg: No space left on device' >&2\nexit 1",
         "the disk is full"},
        {"nothing made", "echo 'made nothing' >&2\nexit 0", "ended without making 'film1.mpg'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so that nothing from the one before can affect it.
        fs::remove_all(m_dir);
        const Step pass2 = TitleStep(StepKind::Pass2, 1, "pass2", c.body, {"film1.mpg"});
        Runner runner(m_dir);
        RecordingSink sink;
        try {
            runner.RunAll({pass2}, sink);
            ADD_FAILURE() << "no RunError";
        } catch (const RunError &error) {
            const std::string message = error.what();
            EXPECT_NE(message.find("pass 2 of 'film1.mkv'"), std::string::npos) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
            // Only the first two cases write the twelve lines.
            if (c.body.starts_with(noisy)) {
                EXPECT_NE(message.find("line 12"), std::string::npos) << message;
                EXPECT_NE(message.find("line 3\n"), std::string::npos) << message;
                EXPECT_EQ(message.find("line 2\n"), std::string::npos) << message;  // only the last
            }
        }
        EXPECT_FALSE(fs::exists(m_dir / "film1.mpg"));
        EXPECT_FALSE(fs::exists(Record(pass2)));
        // Without a record the step runs again next time.
        EXPECT_FALSE(runner.IsFinished(pass2));
    }
}

TEST_F(RunnerTest, ToolRunsInTheFolderInItsOwnGroupWithNothingToRead) {
    // The fifth field of /proc/PID/stat is the process group. If it equals the shell's own pid,
    // the tool leads a group of its own, which is what lets a cancel reach its children as well.
    // The script's name has no space, so splitting the line into words keeps the fields in place.
    const Step step = TitleStep(StepKind::Pass1, 1, "pass1",
                                "pwd > film1-0.log\n"
                                "cat >> film1-0.log\n"  // ends at once: no terminal to wait on
                                "set -- $(cat /proc/$$/stat)\n"
                                "[ \"$5\" = $$ ] && echo own group >> film1-0.log",
                                {"film1-0.log"});
    Runner runner(m_dir);
    RecordingSink sink;
    runner.RunAll({step}, sink);
    // pwd may print the path with links resolved, hence canonical. The cat between the two lines
    // must have added nothing.
    EXPECT_EQ(ReadFile(m_dir / "film1-0.log"), fs::canonical(m_dir).string() + "\nown group\n");
}

TEST_F(RunnerTest, MissingProgramIsNamed) {
    Step pass1 = TitleStep(StepKind::Pass1, 2, "unused", "", {"film2-0.log"});
    // A name without a slash is looked up through PATH.
    pass1.arguments = {"discplan-no-such-tool", "-i", "film2.mkv"};
    Runner runner(m_dir);
    RecordingSink sink;
    try {
        runner.RunAll({pass1}, sink);
        ADD_FAILURE() << "no RunError";
    } catch (const RunError &error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("pass 1 of 'film2.mkv'"), std::string::npos) << message;
        EXPECT_NE(message.find("discplan-no-such-tool was not found"), std::string::npos)
            << message;
    }
    EXPECT_FALSE(fs::exists(Record(pass1)));
}

// A language of the tests' own: a few of the runner's sentences, marked so that a test sees
// which came through the translation.
std::string_view Translated(std::string_view english) {
    // The keys must match the runner's English sentences to the letter, placeholders included.
    static const std::map<std::string_view, std::string_view> kWords{
        {"pass 1 of '%1'", "Durchgang 1 von '%1'"},
        {"pass 2 of '%1'", "Durchgang 2 von '%1'"},
        {"Could not run %1: %2 was not found; install it, or make it reachable through PATH.",
         "%1 ging nicht: %2 fehlt."},
        {"Could not finish %1: %2.", "%1 blieb unfertig: %2."},
        {"%1 ended with status %2", "%1 endete mit %2"},
        {"The last messages of %1:", "Zuletzt sagte %1:"},
    };
    // A sentence not listed comes back in English, so a test fails visibly where the wording has
    // changed.
    const auto found = kWords.find(english);
    return found == kWords.end() ? english : found->second;
}

// Chooses between the forms but leaves the words in English.
std::string_view TranslatedPlural(std::string_view singular, std::string_view plural,
                                  std::uint64_t n) {
    return n == 1 ? singular : plural;
}

// The hooks hold for the whole process. Clearing them in the destructor keeps the other tests in
// English, even when an assertion leaves the test early.
class TranslatedScope {
  public:
    TranslatedScope() { text::SetTranslateHooks(Translated, TranslatedPlural); }
    ~TranslatedScope() { text::SetTranslateHooks(nullptr, nullptr); }
};

// One error carries both languages. The step's name is translated on its own and then put into the
// translated sentence, and what() stays English.
TEST_F(RunnerTest, FailureIsASentenceInEnglishAndInTheUsersLanguage) {
    const TranslatedScope german;
    struct Case {
        const char *name;
        // A function, so that each case makes its step, and the script with it, only when its turn
        // comes.
        std::function<Step()> step;
        std::string english;
        std::string local;
    };
    const std::vector<Case> cases{
        {"missing program",
         [&] {
             Step step = TitleStep(StepKind::Pass1, 2, "unused", "", {"film2-0.log"});
             step.arguments = {"discplan-no-such-tool"};
             return step;
         },
         "Could not run pass 1 of 'film2.mkv': discplan-no-such-tool was not found; install it, "
         "or make it reachable through PATH.",
         "Durchgang 1 von 'film2.mkv' ging nicht: discplan-no-such-tool fehlt."},
        // The tool's own words stay as it wrote them.
        {"exit status",
         [&] {
             // The message calls the tool "pass2", the last part of the script's path and not the
             // whole of it.
             return TitleStep(StepKind::Pass2, 1, "pass2", "echo 'Fehler: x' >&2\nexit 4",
                              {"film1.mpg"});
         },
         "Could not finish pass 2 of 'film1.mkv': pass2 ended with status 4.\n"
         "The last messages of pass2:\n  Fehler: x",
         "Durchgang 2 von 'film1.mkv' blieb unfertig: pass2 endete mit 4.\n"
         "Zuletzt sagte pass2:\n  Fehler: x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_dir);
        Runner runner(m_dir);
        RecordingSink sink;
        try {
            runner.RunAll({c.step()}, sink);
            ADD_FAILURE() << "no RunError";
        } catch (const RunError &error) {
            EXPECT_EQ(error.Sentence().English(), c.english);
            EXPECT_EQ(error.Sentence().Local(), c.local);
            EXPECT_EQ(std::string(error.what()), c.english);
        }
    }
}

// A tool can meet the limit in two ways, and both must be reported as the limit and not as a plain
// failure.
TEST_F(RunnerTest, FileSizeLimitIsReported) {
    // With exec, head takes the shell's place, so the signal ends the very process the runner
    // waits for. In the second case the signal is ignored, the write fails instead, and head
    // reports the error and exits by itself.
    const std::vector<std::pair<const char *, std::string>> cases{
        {"dies of SIGXFSZ", "exec head -c 100000 /dev/zero > film1.mpg"},
        {"reports EFBIG", "trap '' XFSZ\nhead -c 100000 /dev/zero > film1.mpg"},
    };
    for (const auto &[name, body] : cases) {
        SCOPED_TRACE(name);
        fs::remove_all(m_dir);
        const Step pass2 = TitleStep(StepKind::Pass2, 1, "pass2", body, {"film1.mpg"});
        // Far below the 100000 bytes that the tool tries to write.
        Runner runner(m_dir, RunnerOptions{.fileSizeLimit = 4096});
        RecordingSink sink;
        try {
            runner.RunAll({pass2}, sink);
            ADD_FAILURE() << "no RunError";
        } catch (const RunError &error) {
            const std::string message = error.what();
            EXPECT_NE(message.find("pass 2 of 'film1.mkv'"), std::string::npos) << message;
            EXPECT_NE(message.find("file size limit"), std::string::npos) << message;
        }
        EXPECT_FALSE(fs::exists(m_dir / "film1.mpg"));
    }
}

TEST_F(RunnerTest, FolderWithSomethingElseIsRefusedBeforeAnythingRuns) {
    const Step step = TitleStep(StepKind::Pass1, 1, "pass1", "echo x > a.log", {"a.log"});
    // The refusal has to come before the first step: no tool has run and the sink has heard
    // nothing.
    const auto expectRefused = [&] {
        Runner runner(m_dir);
        RecordingSink sink;
        try {
            runner.RunAll({step}, sink);
            ADD_FAILURE() << "not refused";
        } catch (const RunError &error) {
            EXPECT_NE(std::string(error.what()).find("choose an empty folder"), std::string::npos)
                << error.what();
        }
        EXPECT_FALSE(fs::exists(RunsFile("pass1")));
        EXPECT_TRUE(sink.events.empty());
    };
    // The last is a file where our folder would be: not one we made.
    for (const char *name : {"notes.txt", ".hidden", handoff::kRecordFolder}) {
        SCOPED_TRACE(name);
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        WriteFile(m_dir / name, "mine");
        expectRefused();
        // What was in the folder must be left as it was.
        EXPECT_EQ(ReadFile(m_dir / name), "mine");
    }
    // Here the chosen folder is itself a file.
    fs::remove_all(m_dir);
    WriteFile(m_dir, "a file");
    expectRefused();
    EXPECT_EQ(ReadFile(m_dir), "a file");
}

TEST_F(RunnerTest, NamesOutsideTheFolderAreRefused) {
    // A name must be relative, in its simplest form, below the folder and outside the runner's own
    // record folder. "sub/../../escape.mpg" starts inside but ends outside. The last name holds a
    // zero byte and so needs its length, 15, given; otherwise the string would end after "x".
    const std::vector<std::string> names{"../escape.mpg",
                                         "/tmp/escape.mpg",
                                         "sub/../../escape.mpg",
                                         ".",
                                         "",
                                         "a//b",
                                         "sub/",
                                         "./x",
                                         ".discplan-make/disc1-author.done",
                                         std::string("x\0/../../escape", 15)};
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        // The same rule holds for the files the runner writes itself and for those the tool makes.
        for (const bool asWrite : {false, true}) {
            Step step = TitleStep(StepKind::Pass2, 1, "pass2", "echo x > ok.mpg", {"ok.mpg"});
            if (asWrite) {
                step.writes = {FileToWrite{name, "text"}};
            } else {
                // Added after a good name, so every output has to be checked and not just the
                // first.
                step.outputs.push_back(name);
            }
            Runner runner(m_dir);
            RecordingSink sink;
            EXPECT_THROW(runner.RunAll({step}, sink), RunError);
            // Forget deletes the outputs, so a name that leads outside would be just as harmful
            // there.
            EXPECT_THROW(runner.Forget(step), RunError);
            EXPECT_FALSE(fs::exists(RunsFile("pass2")));
        }
    }
    EXPECT_FALSE(fs::exists(m_root / "escape.mpg"));
}

// Names clash when they are equal or when one is a folder holding the other, whichever step comes
// first. Running both would let one step delete or overwrite what the other made.
TEST_F(RunnerTest, TwoStepsMakingOneNameAreRefused) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"film.mpg", "film.mpg"}, {"disc1", "disc1/VIDEO_TS"}, {"disc1/VIDEO_TS", "disc1"}};
    for (const auto &[first, second] : cases) {
        const Step a = TitleStep(StepKind::Pass2, 1, "a", "", {first});
        const Step b = TitleStep(StepKind::Pass2, 2, "b", "", {second});
        Runner runner(m_dir);
        RecordingSink sink;
        EXPECT_THROW(runner.RunAll({a, b}, sink), RunError);
    }
    // One step twice would share its record.
    const Step twice = TitleStep(StepKind::Pass1, 1, "twice", "", {"one.log"});
    // Only the key is the same; the outputs differ, so it is not the clash of names that is
    // refused here.
    Step again = twice;
    again.outputs = {"two.log"};
    Runner runner(m_dir);
    RecordingSink sink;
    EXPECT_THROW(runner.RunAll({twice, again}, sink), std::invalid_argument);

    // A name that merely starts alike is another name.
    const Step author = TitleStep(StepKind::Author, 0, "author", "mkdir disc1", {"disc1"});
    // "disc1.iso" begins with "disc1" but does not lie in it. The comparison has to go by whole
    // parts of the path, not by letters.
    Step image = TitleStep(StepKind::Image, 0, "image", "echo iso > disc1.iso", {"disc1.iso"});
    EXPECT_NO_THROW(runner.RunAll({author, image}, sink));
}

TEST_F(RunnerTest, LeftoversOfAnUnfinishedStepAreReplaced) {
    // With the record folder present, the folder counts as the runner's own and is accepted
    // although it holds files. No record exists for this step, so film1.mpg is taken for a
    // leftover.
    fs::create_directories(m_dir / handoff::kRecordFolder);
    WriteFile(m_dir / "film1.mpg", "half");
    WriteFile(m_dir / "disc1.xml", "old");
    // noclobber: the tool fails if the half file is still there.
    Step step =
        TitleStep(StepKind::Pass2, 1, "pass2", "set -C\ncat disc1.xml > film1.mpg", {"film1.mpg"});
    // The old text must be replaced before the tool reads it; the copy in film1.mpg shows which
    // one it met.
    step.writes = {FileToWrite{"disc1.xml", "new"}};
    Runner runner(m_dir);
    RecordingSink sink;
    runner.RunAll({step}, sink);
    EXPECT_EQ(ReadFile(m_dir / "film1.mpg"), "new");
}

TEST_F(RunnerTest, LeftoverBehindALinkIsNotFollowedOutOfTheFolder) {
    fs::create_directories(m_dir / handoff::kRecordFolder);
    fs::create_directories(m_root / "elsewhere");
    WriteFile(m_root / "elsewhere" / "film1.mpg", "the user's");
    // "sub/film1.mpg" looks harmless as a name. Only following the link on disk shows that it
    // leads out of the folder.
    fs::create_directory_symlink(m_root / "elsewhere", m_dir / "sub");
    const Step step = TitleStep(StepKind::Pass2, 1, "pass2", "", {"sub/film1.mpg"});
    Runner runner(m_dir);
    RecordingSink sink;
    // Clearing leftovers comes before the tool starts, so without this refusal the file behind the
    // link would be deleted.
    EXPECT_THROW(runner.RunAll({step}, sink), RunError);
    EXPECT_EQ(ReadFile(m_root / "elsewhere" / "film1.mpg"), "the user's");
    EXPECT_FALSE(fs::exists(RunsFile("pass2")));
}

// Run returns true when the step was carried out and false when its record let it be skipped.
TEST_F(RunnerTest, ForgetMakesAStepRunAgain) {
    const Step step =
        TitleStep(StepKind::Pass2, 1, "pass2", "echo full > film1.mpg", {"film1.mpg"});
    Runner runner(m_dir);
    RecordingSink sink;
    EXPECT_TRUE(runner.Run(step, sink));
    EXPECT_FALSE(runner.Run(step, sink));
    // Removes the outputs together with the record, so the next run starts from nothing.
    runner.Forget(step);
    EXPECT_FALSE(fs::exists(m_dir / "film1.mpg"));
    EXPECT_FALSE(runner.IsFinished(step));
    EXPECT_TRUE(runner.Run(step, sink));
    EXPECT_EQ(RunCount(RunsFile("pass2")), 2);
}

TEST_F(RunnerTest, ExitStatusLostToAnIgnoredSigchldIsNoSuccess) {
    // With SIGCHLD ignored the system reaps the tool itself, and how it ended is unknown.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    // The setting belongs to the whole process, so the old one is kept here and put back before
    // the last checks.
    struct sigaction saved {};
    ::sigaction(SIGCHLD, &ignore, &saved);
    const Step step = TitleStep(StepKind::Pass2, 1, "pass2", "echo x > film1.mpg", {"film1.mpg"});
    Runner runner(m_dir);
    RecordingSink sink;
    // The script itself succeeds and makes its file. An unknown ending must still count as a
    // failure, or a broken output could be recorded as finished.
    EXPECT_THROW(runner.RunAll({step}, sink), RunError);
    ::sigaction(SIGCHLD, &saved, nullptr);
    EXPECT_FALSE(runner.IsFinished(step));
    EXPECT_FALSE(fs::exists(m_dir / "film1.mpg"));
}

TEST_F(RunnerTest, FakeFfmpegReportsProgressThroughItsPipe) {
    // Writes to the descriptor it is told in "-progress pipe:N", as ffmpeg does, and after each
    // block waits for the sink to answer through a FIFO, so that every block is read apart.
    const fs::path answer = m_root / "answer";
    // Opening a FIFO waits for the other side, which keeps script and sink in step.
    ASSERT_EQ(::mkfifo(answer.c_str(), 0600), 0);
    // printf takes its two values from the words that follow: first the time, then "continue" or
    // "end".
    const std::string block = "printf 'out_time_us=%s\\nout_time=N/A\\nprogress=%s\\n' ";
    // A read may meet the end of the previous answer's writer and find nothing: read again.
    const std::string wait = "until read x < '" + answer.string() + "'; do :; done\n";
    // The script ends with status 9 unless "-progress" is its first argument. ${2#pipe:} cuts
    // "pipe:3" down to 3, and /dev/fd/3 is the pipe to the runner. The "frame=" lines on stderr
    // are ordinary messages and must not disturb the progress.
    const std::string ffmpeg =
        Script("ffmpeg", "echo \"$@\" > '" + (m_root / "arguments").string() + "'\n" +
                             "[ \"$1\" = -progress ] || exit 9\n"
                             "p=/dev/fd/${2#pipe:}\n"
                             "for t in N/A 1000000 2500000 6000000 9000000; do\n" +
                             "  " + block + "$t continue > $p\n  " + wait +
                             "  echo \"frame= $t\" >&2\n"
                             "done\n"
                             "echo data > film1.mpg\n" +
                             block + "9960000 end > $p\n" + wait);
    Step pass2 = TitleStep(StepKind::Pass2, 1, "unused", "", {"film1.mpg"});
    pass2.arguments = {ffmpeg, "-i", "film 1.mkv", "-y", "film1.mpg"};
    // Makes the runner put "-progress pipe:N" in front of the step's own arguments.
    pass2.progress = true;
    // The planned length: 2.5 seconds done gives 0.25.
    pass2.seconds = 10;
    Runner runner(m_dir);
    RecordingSink sink;
    // Lets the script go on to its next block. std::endl is followed by the stream closing, so the
    // waiting read gets a whole line.
    sink.onProgress = [&] { std::ofstream(answer) << "next" << std::endl; };
    runner.RunAll({pass2}, sink);

    // The file name with a space arrives as one argument, since no shell takes the command apart;
    // echo merely joins the words again.
    EXPECT_EQ(ReadFile(m_root / "arguments"), "-progress pipe:3 -i film 1.mkv -y film1.mpg\n");
    std::vector<double> fractions;
    for (const ProgressEstimate &estimate : sink.estimates) {
        // The first block says N/A and gives no fraction.
        if (estimate.fraction) {
            fractions.push_back(*estimate.fraction);
        }
    }
    // The last is the end, though it stopped short of 10 seconds.
    EXPECT_EQ(fractions, (std::vector<double>{0.1, 0.25, 0.6, 0.9, 1.0}));
    // Once the tool says "end", the estimate is complete: 9.96 of 10 seconds counts as 1.0 with
    // nothing left.
    EXPECT_EQ(sink.estimates.back().secondsLeft, 0.0);
    EXPECT_FALSE(sink.estimates.front().fraction);  // N/A
}

// Collects the processes the tools leave behind, so that a test can wait for one of them.
class SubreaperScope {
  public:
    // On Linux, an orphan is handed to its nearest ancestor with this flag instead of to init, so
    // the test process can wait for a tool's grandchild.
    SubreaperScope() {
#ifdef __linux__
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
#endif
    }
    // Turned off again so that later tests do not collect orphans.
    ~SubreaperScope() {
#ifdef __linux__
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
#endif
    }
};

// Runs the steps and cancels from another thread once the tool has told its first progress.
void RunCancellingAtFirstProgress(Runner &runner, const std::vector<Step> &steps) {
    RecordingSink sink;
    std::promise<void> started;
    // A promise can be fulfilled only once and a second set_value would throw, but progress may be
    // reported several times.
    bool told = false;
    sink.onProgress = [&] {
        if (!std::exchange(told, true)) {
            started.set_value();
        }
    };
    // Cancel comes from another thread because this one is busy in RunAll. The tool must report
    // progress at least once, or the thread would wait forever and the join below with it.
    std::thread canceller([&runner, future = started.get_future()] {
        future.wait();
        runner.Cancel();
    });
    EXPECT_THROW(runner.RunAll(steps, sink), RunCancelled);
    canceller.join();
}

// The tool's shell has ended, so an orphan of it is ours to reap (we are a subreaper) unless
// the shell reaped it first; either way, a sleep of 30 seconds that is no more was killed.
// Whether a process is gone, or dead and only waiting to be reaped by whoever adopted it.
bool Ended(pid_t pid) {
    // Signal 0 sends nothing and only asks whether the process can be signalled.
    if (::kill(pid, 0) != 0) {
        return true;
    }
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The name stands in parentheses and may itself contain one, so the last ')' is what ends it.
    // The state letter follows after a space, and 'Z' means dead but not yet reaped.
    const std::size_t close = line.rfind(')');
    // If the process vanished after the first check, the line is empty and the answer is false;
    // the caller asks again and then gets true.
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

void ExpectKilled(pid_t grandchild) {
    int status = 0;
    // Waits until the grandchild ends. Had it been spared, it would finish its sleep normally and
    // WIFSIGNALED would be false.
    if (::waitpid(grandchild, &status, 0) == grandchild) {
        EXPECT_TRUE(WIFSIGNALED(status)) << "the grandchild lived on";
        return;
    }
    // Not ours to wait for (an emulator without the subreaper flag): the kill lands all the
    // same, though it takes effect a moment later.
    EXPECT_EQ(errno, ECHILD);
    // At most 200 tries of 10 ms, about two seconds, well short of the 30 seconds it would sleep.
    for (int tries = 0; tries < 200 && !Ended(grandchild); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(Ended(grandchild)) << "the grandchild lived on";
}

// The slow tool counts its own run first, so the first run finds one line in its counter and takes
// the endless branch, while the second finds two and finishes. This lets the same command, with
// the same record, be cancelled once and then completed.
TEST_F(RunnerTest, CancelEndsTheWholeProcessGroupAndKeepsFinishedSteps) {
#ifndef __linux__
    GTEST_SKIP() << "needs PR_SET_CHILD_SUBREAPER to wait for the grandchild";
#endif
    const std::vector<std::pair<const char *, std::string>> cases{
        {"ends on SIGTERM", ""},
        {"ignores SIGTERM", "trap '' TERM\n"},  // children inherit it: only SIGKILL helps
    };
    const fs::path pidFile = m_root / "grandchild.pid";
    for (const auto &[name, trap] : cases) {
        SCOPED_TRACE(name);
        // The counters lie outside the folder and have to be removed separately, or the second
        // case would begin with the runs of the first.
        fs::remove_all(m_dir);
        fs::remove(RunsFile("first"));
        fs::remove(RunsFile("slow"));
        const Step first =
            TitleStep(StepKind::Pass1, 1, "first", "echo log > film1-0.log", {"film1-0.log"});
        // The first run writes on and on (beside a sleeping grandchild) until stopped; a later
        // run finishes at once.
        Step slow =
            TitleStep(StepKind::Pass2, 1, "slow",
                      "p=/dev/fd/${2#pipe:}\n"
                      "if [ $(wc -l < '" +
                          RunsFile("slow") +
                          "') -gt 1 ]; then\n"
                          "  echo whole > film1.mpg; printf 'progress=end\\n' > $p; exit 0\n"
                          "fi\n" +
                          trap + "sleep 30 &\necho $! > '" + pidFile.string() +
                          "'\n"
                          "echo half > film1.mpg\n"
                          "printf 'out_time_us=1000000\\nprogress=continue\\n' > $p\n"
                          "while :; do echo more >> film1.mpg; sleep 0.05; done",
                      {"film1.mpg"});
        // Needed twice over: the script takes its pipe from the second argument, and the cancel
        // waits for the first progress.
        slow.progress = true;
        slow.seconds = 10;

        // Must be in force before the tool's shell ends, since that is when the grandchild is
        // handed on.
        SubreaperScope subreaper;
        // The time between SIGTERM and SIGKILL, kept short because the second case always uses it
        // up.
        Runner runner(m_dir, RunnerOptions{.fileSizeLimit = std::nullopt, .killGraceSeconds = 0.2});
        RunCancellingAtFirstProgress(runner, {first, slow});
        // The shell wrote the pid before it reported progress, so the file is complete by the time
        // of the cancel.
        ExpectKilled(std::stoi(ReadFile(pidFile)));
        EXPECT_FALSE(fs::exists(m_dir / "film1.mpg"));
        EXPECT_FALSE(fs::exists(Record(slow)));
        // The step that had finished before the cancel keeps its record.
        EXPECT_TRUE(fs::exists(Record(first)));

        // A cancelled runner starts nothing more, so continuing takes a new one on the same
        // folder.
        Runner again(m_dir);
        RecordingSink sink;
        again.RunAll({first, slow}, sink);
        EXPECT_EQ(sink.events.front(), "skipped disc1-title1-pass1");
        // No "half" or "more" from the cancelled run is left in the file.
        EXPECT_EQ(ReadFile(m_dir / "film1.mpg"), "whole\n");
        EXPECT_EQ(RunCount(RunsFile("first")), 1);
        EXPECT_EQ(RunCount(RunsFile("slow")), 2);
    }
}

TEST_F(RunnerTest, CancelledRunnerStartsNothing) {
    const Step step = TitleStep(StepKind::Pass1, 1, "pass1", "echo x > a.log", {"a.log"});
    Runner runner(m_dir);
    // The cancel comes before there is a run to stop, and RunAll must still honour it.
    runner.Cancel();
    RecordingSink sink;
    EXPECT_THROW(runner.RunAll({step}, sink), RunCancelled);
    EXPECT_FALSE(fs::exists(RunsFile("pass1")));
}

TEST_F(RunnerTest, SignalHandlersCancelAndArePutBack) {
    // Filled in before the handlers are installed, to compare with afterwards.
    struct sigaction before {};
    ::sigaction(SIGTERM, nullptr, &before);
    Runner runner(m_dir);
    {
        // The handlers stay as long as this object lives; leaving the block puts the old ones
        // back.
        const auto scope = handoff::InstallSignalHandlers(runner);
        // Only one runner at a time can be the target of the signals.
        EXPECT_THROW(handoff::InstallSignalHandlers(runner), std::logic_error);
        ::raise(SIGTERM);
        // raise returns only after the handler has run, so the cancel is visible at once.
        EXPECT_TRUE(runner.Cancelled());
    }
    struct sigaction after {};
    ::sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

// A subtitle step of 'ep1.mkv', its second track (de), at `stage`.
Step SubtitleStep(handoff::TrackStage stage, const std::string &part) {
    // The key takes the track from `part`, while the sentences take it from `track`. That is why
    // the key says "s1" and the words say "track 2".
    Step step;
    step.kind = StepKind::Subtitle;
    step.disc = 1;
    step.title = 3;
    step.titleName = "ep1.mkv";
    step.part = part;
    step.track = {2, "de", stage};
    return step;
}

TEST(StepTest, SubtitleStepsAreNamedByTitleTrackAndStage) {
    EXPECT_EQ(SubtitleStep(handoff::TrackStage::Draw, "s1-spumux").Key(),
              "disc1-title3-subtitle-s1-spumux");
    EXPECT_EQ(handoff::StepName(SubtitleStep(handoff::TrackStage::Clean, "s1-clean")).English(),
              "the cleaning of subtitle track 2 (de) of 'ep1.mkv'");
    // The two numbers are the totals of discs and titles that appear after "of".
    EXPECT_EQ(
        handoff::DescribeStep(SubtitleStep(handoff::TrackStage::Draw, "s1-spumux"), 2, 5).English(),
        "Disc 1 of 2, title 3 of 5 (ep1.mkv): drawing subtitle track 2 (de)");
    Step untagged = SubtitleStep(handoff::TrackStage::Extract, "s1-extract");
    // Without a language the sentence shows a question mark in its place.
    untagged.track.language.clear();
    EXPECT_EQ(handoff::StepName(untagged).English(),
              "the extraction of subtitle track 2 (?) of 'ep1.mkv'");
}

// A tool reading a file of the folder as its standard input and writing another as its standard
// output, its messages still collected; with a file size limit the tool is started another way.
TEST_F(RunnerTest, StandardInputAndOutputAreFilesOfTheFolder) {
    // A size limit makes the runner start the tool in a different way, so everything is checked
    // for both.
    for (const bool limited : {false, true}) {
        SCOPED_TRACE(limited ? "limited" : "spawned");
        fs::remove_all(m_dir);
        // 1 MiB is far more than the tools write, so the limit is set but never reached.
        Runner runner(m_dir,
                      RunnerOptions{.fileSizeLimit = limited ? std::optional<std::uint64_t>(1 << 20)
                                                             : std::nullopt});
        // Makes the folder, so that the test can put the input there before the first step.
        runner.Prepare();
        // Quotes, $(id) and backquotes would come out changed if a shell ever read them.
        const std::string input = "line one\nline \"two\" $(id) `id`\n";
        WriteFile(m_dir / "title.mpg", input);
        Step plain = SubtitleStep(handoff::TrackStage::Draw, "s0-spumux");
        plain.arguments = {"cat"};
        plain.standardInput = "title.mpg";
        // The folder "sub" does not exist yet; the runner makes it for standard output as it does
        // for named outputs.
        plain.standardOutput = "sub/title-s0.mpg";
        Step noisy = SubtitleStep(handoff::TrackStage::Draw, "s1-spumux");
        // Writes its result in capitals, a note to stderr and then fails, so the test can tell its
        // output from its messages.
        noisy.arguments = {Script("filter", "tr a-z A-Z\necho a note >&2\nexit 4")};
        // Reads what the step before wrote, as a chain of filters does.
        noisy.standardInput = "sub/title-s0.mpg";
        noisy.standardOutput = "sub/title-s1.mpg";
        RecordingSink sink;
        runner.Run(plain, sink);
        EXPECT_EQ(ReadFile(m_dir / "sub/title-s0.mpg"), input);
        EXPECT_TRUE(runner.IsFinished(plain));
        EXPECT_FALSE(runner.Run(plain, sink));  // recorded
        // Its input made again since (a pass mended): it runs again.
        fs::remove(m_dir / "title.mpg");
        WriteFile(m_dir / "title.mpg", input + "more\n");
        // A record is good only as long as the input is the one it was made from.
        EXPECT_FALSE(runner.IsFinished(plain));
        EXPECT_TRUE(runner.Run(plain, sink));
        EXPECT_EQ(ReadFile(m_dir / "sub/title-s0.mpg"), input + "more\n");
        try {
            runner.Run(noisy, sink);
            ADD_FAILURE() << "no RunError";
        } catch (const RunError &error) {
            const std::string message = error.what();
            EXPECT_NE(message.find("the drawing of subtitle track 2 (de) of 'ep1.mkv'"),
                      std::string::npos)
                << message;
            EXPECT_NE(message.find("ended with status 4"), std::string::npos) << message;
            EXPECT_NE(message.find("a note"), std::string::npos) << message;
            EXPECT_EQ(message.find("LINE"), std::string::npos) << message;  // not its output
        }
        // What it wrote before it failed is gone.
        EXPECT_FALSE(fs::exists(m_dir / "sub/title-s1.mpg"));
        // The failed step's input was made by another step and must survive the clean-up.
        EXPECT_TRUE(fs::exists(m_dir / "sub/title-s0.mpg"));
    }
}

TEST_F(RunnerTest, MissingStandardInputIsNamedAndNothingStarts) {
    Step step = SubtitleStep(handoff::TrackStage::Draw, "s0-spumux");
    // Leaves a mark outside the folder if it is ever started.
    step.arguments = {Script("never", "echo ran > '" + (m_root / "ran").string() + "'")};
    step.standardInput = "title.mpg";
    step.standardOutput = "title-s0.mpg";
    Runner runner(m_dir);
    RecordingSink sink;
    try {
        runner.RunAll({step}, sink);
        ADD_FAILURE() << "no RunError";
    } catch (const RunError &error) {
        // The whole sentence is compared: the step, the file as it was named and the system's
        // reason.
        EXPECT_EQ(std::string(error.what()),
                  "Could not run the drawing of subtitle track 2 (de) of 'ep1.mkv': could not "
                  "open 'title.mpg': No such file or directory.");
    }
    EXPECT_FALSE(fs::exists(m_root / "ran"));
    // The output is not left behind as an empty file either.
    EXPECT_FALSE(fs::exists(m_dir / "title-s0.mpg"));
}

TEST_F(RunnerTest, StandardFilesOutsideTheFolderAreRefused) {
    // One good name and one bad in each pair, so that input and output are each refused on their
    // own account.
    for (const auto &[input, output] :
         {std::pair{"../secret", "out.mpg"}, std::pair{"in.mpg", "/tmp/out.mpg"}}) {
        Step step = SubtitleStep(handoff::TrackStage::Draw, "s0-spumux");
        step.arguments = {"cat"};
        step.standardInput = input;
        step.standardOutput = output;
        Runner runner(m_dir);
        RecordingSink sink;
        EXPECT_THROW(runner.RunAll({step}, sink), RunError) << input << " " << output;
    }
}

// A filter with nothing to add (a blank file) passes its input through without running.
TEST_F(RunnerTest, FilterWithNothingToAddCopiesItsInputThrough) {
    struct Case {
        const char *name;
        // The contents of the file that the filter would add. Spaces and line breaks alone count
        // as nothing.
        std::string adds;
        std::string expected;
    };
    const std::string input(3 << 20, 'm');  // more than one chunk of a buffered copy
    for (const Case &c : {Case{"blank", "\n \n", input}, Case{"with text", "x\n", "filtered\n"}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_dir);
        Runner runner(m_dir);
        runner.Prepare();
        WriteFile(m_dir / "title.mpg", input);
        WriteFile(m_dir / "title.srt", c.adds);
        Step step = SubtitleStep(handoff::TrackStage::Draw, "s0-spumux");
        // Ignores its input and writes one word, so the output shows whether the tool ran or the
        // input was copied.
        step.arguments = {Script("spumux", "echo filtered")};
        step.standardInput = "title.mpg";
        step.standardOutput = "title-s0.mpg";
        // Names the file that decides whether the filter has anything to do.
        step.addsFrom = "title.srt";
        RecordingSink sink;
        runner.Run(step, sink);
        EXPECT_EQ(ReadFile(m_dir / "title-s0.mpg"), c.expected);
        // A step done by copying is recorded like one whose tool ran.
        EXPECT_TRUE(runner.IsFinished(step));
    }
}

// The cleaning of a track, done in the program: what it tells reaches the sink; a failure is a
// sentence naming the step; nothing it half-made stays.
TEST_F(RunnerTest, InProgramStepRunsOnTheRunnersThread) {
    // Adds only the sentences that a step hands back; the other events are recorded as before.
    struct ToldSink : RecordingSink {
        void Told(const text::Message &sentence) override { told.push_back(sentence.English()); }
        std::vector<std::string> told;
    };
    struct Case {
        const char *name;
        std::function<void()> fault;  // after the output is half written
        std::string message;          // empty: it succeeds
    };
    // Each case has its own runner, made inside the loop. The cancelling case was written before
    // any of them existed and reaches the present one through this pointer.
    Runner *current = nullptr;
    const std::vector<Case> cases{
        {"succeeds", [] {}, ""},
        {"throws", [] { throw std::runtime_error("cue 7 ends before it starts"); },
         "Could not finish the cleaning of subtitle track 2 (de) of 'ep1.mkv': cue 7 ends before "
         "it starts."},
        {"throws a sentence", [] { throw RunError(text::Verbatim("a sentence of its own")); },
         "a sentence of its own"},
        {"cancelled meanwhile", [&current] { current->Cancel(); },
         "Cancelled. The finished steps are kept; the same command continues with the rest."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_dir);
        Runner runner(m_dir);
        current = &runner;
        const std::thread::id thread = std::this_thread::get_id();
        Step step = SubtitleStep(handoff::TrackStage::Clean, "s0-clean");
        // Not run as a command: title.extracted.srt does not exist here, so cp would fail. `work`
        // does the step instead.
        step.arguments = {"cp", "--", "title.extracted.srt", "title.srt"};
        step.outputs = {"title.srt"};
        // Captures the case by reference, which holds because the step is used only within this
        // turn of the loop.
        step.work = [&c, thread](const fs::path &folder) {
            EXPECT_EQ(std::this_thread::get_id(), thread);
            // Written before the fault, so that each failing case has a half-made output to clean
            // up.
            WriteFile(folder / "title.srt", "1\n");
            c.fault();
            // Reaches the sink only when the step succeeds. In the cancelled case the work also
            // returns normally, yet its output must go.
            return std::vector<text::Message>{text::Verbatim("2 subtitles were shortened")};
        };
        ToldSink sink;
        try {
            runner.RunAll({step}, sink);
            // Reached only when nothing was thrown, which is right for the case with the empty
            // message alone.
            EXPECT_EQ(c.message, "");
            EXPECT_EQ(sink.told, std::vector<std::string>{"2 subtitles were shortened"});
            EXPECT_TRUE(runner.IsFinished(step));
        } catch (const RunError &error) {
            // Takes the cancelled case too, since RunCancelled is caught here as a RunError. A
            // RunError thrown by the work keeps its own sentence, while any other exception is
            // wrapped in one that names the step.
            EXPECT_EQ(error.what(), c.message);
            EXPECT_FALSE(fs::exists(m_dir / "title.srt"));
            EXPECT_FALSE(fs::exists(Record(step)));
        }
    }
}

TEST_F(RunnerTest, InProgramStepIsNotStartedOnceCancelled) {
    Runner runner(m_dir);
    bool ran = false;
    Step step = SubtitleStep(handoff::TrackStage::Clean, "s0-clean");
    step.arguments = {"cp", "--", "a.srt", "b.srt"};
    step.outputs = {"b.srt"};
    // Would set the flag if it were called; with no process to look for, this is how the test sees
    // that the step was started.
    step.work = [&ran](const fs::path &) {
        ran = true;
        return std::vector<text::Message>{};
    };
    runner.Cancel();
    RecordingSink sink;
    EXPECT_THROW(runner.RunAll({step}, sink), RunCancelled);
    EXPECT_FALSE(ran);
}

}  // namespace
