// What is not a DVD is refused with a sentence that names it, and reading prints nothing: the
// libraries' own words would break a program's JSON on standard output. The libraries are loaded
// by the first reading.

#include <gtest/gtest.h>

#include "disc/Dvd.h"

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class DvdRefusals : public ::testing::Test {
  protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("disc-tests-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // The sentence ReadDvd refuses `path` with; empty when it does not refuse it.
    static std::string Refusal(const fs::path &path) {
        testing::internal::CaptureStdout();
        std::string sentence;
        try {
            disc::ReadDvd(path.string());
        } catch (const disc::DvdError &error) {
            sentence = error.Sentence().English();
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        return sentence;
    }

    fs::path m_dir;
};

TEST_F(DvdRefusals, NamesWhatIsNoDvd) {
    std::ofstream(m_dir / "zeros.iso", std::ios::binary) << std::string(1 << 20, '\0');
    std::ofstream(m_dir / "text.iso") << "not a disc\n";
    fs::create_directories(m_dir / "empty folder");
    fs::create_directories(m_dir / "VIDEO_TS only" / "VIDEO_TS");
    struct Case {
        fs::path path;
        const char *sentence;
    };
    const Case cases[] = {
        {m_dir / "missing.iso", "missing.iso is neither a DVD image nor a folder."},
        {"/dev/null", "null is neither a DVD image nor a folder."},
        {m_dir / "zeros.iso", "zeros.iso could not be read as a DVD: "},
        {m_dir / "text.iso", "text.iso could not be read as a DVD: "},
        {m_dir / "empty folder", "empty folder could not be read as a DVD: "},
        {m_dir / "VIDEO_TS only", "VIDEO_TS only could not be read as a DVD: "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Refusal(c.path).rfind(c.sentence, 0), 0u) << Refusal(c.path);
    }
}

bool Mapped(const std::string &library) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        if (line.find("/" + library) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The libraries are not linked: the first reading loads them (ctest runs each test in a process
// of its own, so this one sees a process that has read no disc yet).
TEST_F(DvdRefusals, LibrariesLoadOnFirstRead) {
    if (Mapped("libdvdread.so.8")) {
        GTEST_SKIP() << "a disc was read earlier in this process";
    }
    EXPECT_FALSE(Mapped("libdvdnav.so.4"));
    fs::create_directories(m_dir / "empty");
    EXPECT_NE(Refusal(m_dir / "empty"), "");
    EXPECT_TRUE(Mapped("libdvdread.so.8"));
}

}  // namespace
