// The reader is a module that the programs load when they first read a file: a plan that reads
// none, or the window's start, never maps libavformat and the codec libraries behind it.

#include <gtest/gtest.h>

#include <unistd.h>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "media/Reader.h"
#include "tests/support/Programs.h"
#include "text/Translate.h"

#ifdef DISCPLAN_LAZY_WINDOW
#include "app/Windows.h"
#include "tests/support/UiTest.h"
#include "ui/main/Main.h"
#include "ui/main/MainDrop.h"
#endif

namespace {

namespace fs = std::filesystem;

const std::string kFiles = DISCPLAN_MEDIA_FILES;

struct Ran {
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadWhole(const fs::path &path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The program with an empty environment but for `environment`, its streams kept apart.
Ran RunProgram(const std::string &program, const std::string &environment,
               const std::string &args) {
    testsupport::RunOptions options;
    options.clearEnvironment = true;
    options.environment = testsupport::Settings(environment);
    testsupport::Arguments arguments = testsupport::Words(args);
    arguments.insert(arguments.begin(), program);
    const testsupport::Ran ran = testsupport::RunProgram(arguments, options);
    return {ran.exited ? ran.code : -1, ran.out, ran.err};
}

Ran RunCalc(const std::string &environment, const std::string &args) {
    return RunProgram(DISCPLAN_CALC_EXE, environment, args);
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// The dynamic linker lists every library it maps (LD_DEBUG=files) on standard error.
TEST(LazyLoad, PlanThatReadsNoFileMapsNoReader) {
    const Ran run = RunCalc("LD_DEBUG=files", "--media DVD");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(run.out.empty());
    ASSERT_TRUE(Contains(run.err, "libc.so")) << "LD_DEBUG listed nothing:\n" << run.err;
    EXPECT_FALSE(Contains(run.err, "libavformat")) << run.err;
    EXPECT_FALSE(Contains(run.err, "libavcodec")) << run.err;
    EXPECT_FALSE(Contains(run.err, "libdiscplan-media")) << run.err;
}

TEST(LazyLoad, SourceLoadsTheReaderAndReads) {
    const Ran run = RunCalc("LD_DEBUG=files", "--media DVD --source '" + kFiles + "/dvd.mpg'");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "dvd.mpg")) << run.out;
    EXPECT_TRUE(Contains(run.err, "libdiscplan-media.so")) << run.err;
    EXPECT_TRUE(Contains(run.err, "libavformat")) << run.err;
}

std::string Maps() {
    return ReadWhole("/proc/self/maps");
}

// Before any test of this program that reads a file: the maps are the process's.
#ifdef DISCPLAN_LAZY_WINDOW
// The window as start-up creates it, shown; the reader comes in with the first file read.
TEST(LazyLoad, WindowStartMapsNoReaderUntilAFileIsRead) {
    discplan::CreateWindows();
    uitest::ShowAndActivate(MainForm);
    const std::string shown = Maps();
    EXPECT_FALSE(Contains(shown, "libavformat")) << shown;
    EXPECT_FALSE(Contains(shown, "libavcodec")) << shown;
    EXPECT_FALSE(Contains(shown, "libdiscplan-media")) << shown;

    ASSERT_TRUE(discplan::SetRunningTimeFromFiles(*MainForm, {kFiles + "/dvd.mpg"}));
    EXPECT_EQ(MainForm->DurationEdit->text().replace(',', '.'), QStringLiteral("0.05"));
    const std::string read = Maps();
    EXPECT_TRUE(Contains(read, "libdiscplan-media.so")) << read;
    EXPECT_TRUE(Contains(read, "libavformat")) << read;
    discplan::DestroyWindows();
}
#else
TEST(LazyLoad, ReaderIsMappedOnlyOnceAFileIsRead) {
    EXPECT_FALSE(Contains(Maps(), "libavformat"));
    EXPECT_GT(media::ReadFile(kFiles + "/dvd.mpg").microseconds, 0);
    EXPECT_TRUE(Contains(Maps(), "libavformat"));
}
#endif

// A copy of the program outside the build tree, with or without a file of the module's name
// beside it: no module, or one that does not load, is a sentence and a failure, never a crash.
class ProgramElsewhere : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "discplan-lazy-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        fs::copy_file(DISCPLAN_CALC_EXE, m_folder / "discplan-calc");
    }
    void TearDown() override { fs::remove_all(m_folder); }

    Ran Source() const {
        return RunProgram((m_folder / "discplan-calc").string(), "",
                          "--media DVD --source '" + kFiles + "/dvd.mpg'");
    }

    fs::path m_folder;
};

TEST_F(ProgramElsewhere, WithoutTheModuleSaysSo) {
    const Ran plan = RunProgram((m_folder / "discplan-calc").string(), "", "--media DVD");
    EXPECT_EQ(plan.status, 0) << plan.err;
    const Ran run = Source();
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(Contains(run.err, "The video reader could not be loaded: none of these exists: " +
                                      (m_folder / "libdiscplan-media.so").string()))
        << run.err;
}

TEST_F(ProgramElsewhere, ABrokenModuleIsNotLoaded) {
    std::ofstream(m_folder / "libdiscplan-media.so") << "not a library\n";
    const Ran run = Source();
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(Contains(run.err, "The video reader could not be loaded: " +
                                      (m_folder / "libdiscplan-media.so").string()))
        << run.err;
}

// The module links its own copy of the translation hooks, which the program never sets; the
// sentence of a failure must still come out through the program's own.
std::string_view German(std::string_view english) {
    return english == "%1 does not exist." ? "%1 existiert nicht." : english;
}

std::string_view GermanPlural(std::string_view singular, std::string_view plural, std::uint64_t n) {
    return n == 1 ? singular : plural;
}

TEST(LazyLoad, ReadErrorIsInTheProgramsLanguage) {
    text::SetTranslateHooks(German, GermanPlural);
    try {
        media::ReadFile("/nonexistent/film.mkv");
        ADD_FAILURE() << "a file that does not exist was read";
    } catch (const media::ReadError &error) {
        EXPECT_STREQ(error.what(), "\"/nonexistent/film.mkv\" existiert nicht.");
        EXPECT_EQ(error.cause(), media::Cause::Missing);
        EXPECT_EQ(error.Sentence().English(), "\"/nonexistent/film.mkv\" does not exist.");
    }
    text::SetTranslateHooks(nullptr, nullptr);
}

}  // namespace
