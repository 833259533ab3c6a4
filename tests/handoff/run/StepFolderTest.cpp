// The folder a run makes its files in: the records of its own, written whole and read back.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "handoff/run/RunError.h"
#include "handoff/run/StepFolder.h"

namespace {

namespace fs = std::filesystem;
using handoff::RunError;
using handoff::StepFolder;

class StepFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "stepfoldertest-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path m_dir;
};

TEST_F(StepFolderTest, RecordIsWrittenWholeAndReadBack) {
    const StepFolder folder(m_dir);
    EXPECT_EQ(folder.ReadRecord("passes/title-1.bitrate"), std::nullopt);
    // The folder around it is made when missing; a second write replaces the first.
    folder.WriteRecord("passes/title-1.bitrate", "4000000 3900000\n");
    EXPECT_EQ(folder.ReadRecord("passes/title-1.bitrate"), "4000000 3900000\n");
    folder.WriteRecord("passes/title-1.bitrate", "4000000 3800000\n");
    EXPECT_EQ(folder.ReadRecord("passes/title-1.bitrate"), "4000000 3800000\n");
    EXPECT_FALSE(fs::exists(m_dir / "passes/title-1.bitrate.partial"));
    // Empty is a record too, unlike none.
    folder.WriteRecord("empty", "");
    EXPECT_EQ(folder.ReadRecord("empty"), "");
}

TEST_F(StepFolderTest, RecordTornOnItsWayNeverCounts) {
    const StepFolder folder(m_dir);
    fs::create_directories(m_dir / "passes");
    // A run stopped between writing and renaming: the half-written file alone is no record...
    std::ofstream(m_dir / "passes/title-2.bitrate.partial") << "4000000 38";
    EXPECT_EQ(folder.ReadRecord("passes/title-2.bitrate"), std::nullopt);
    // ...nor does it spoil the record it would have replaced, or the next write.
    folder.WriteRecord("passes/title-2.bitrate", "4000000 3900000\n");
    std::ofstream(m_dir / "passes/title-2.bitrate.partial") << "4000000 38";
    EXPECT_EQ(folder.ReadRecord("passes/title-2.bitrate"), "4000000 3900000\n");
    folder.WriteRecord("passes/title-2.bitrate", "4000000 3700000\n");
    EXPECT_EQ(folder.ReadRecord("passes/title-2.bitrate"), "4000000 3700000\n");
}

TEST_F(StepFolderTest, RecordThatCannotBeWrittenIsASentenceNamingTheFile) {
    const StepFolder folder(m_dir);
    // A folder where the record is written first: no one, root included, writes that.
    fs::create_directories(m_dir / "title-1.bitrate.partial");
    try {
        folder.WriteRecord("title-1.bitrate", "1 2\n");
        ADD_FAILURE() << "no RunError";
    } catch (const RunError &error) {
        const std::string english = error.Sentence().English();
        EXPECT_EQ(std::string(error.what()), english);
        EXPECT_EQ(english, "Could not write '" + (m_dir / "title-1.bitrate.partial").string() +
                               "': " + std::strerror(EISDIR));
    }
    EXPECT_EQ(folder.ReadRecord("title-1.bitrate"), std::nullopt);
}

}  // namespace
