// Whether files fit on the planned discs: sectors, allowances, whole files first fit by
// decreasing size, and files that cannot be used.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "handoff/CheckFit.h"

namespace {

using handoff::CheckFit;
using handoff::EncodedFile;

// Gives CheckFit made-up file sizes, a medium, a disc size in bytes, a number of discs and a
// running time, and checks its answer in whole sectors: the allowance, each file's share, what is
// left, and which file goes on which disc. No files are needed for that, as the paths are mere
// labels. The last tests turn to ReadSizes, which does look at the disk, and so work in a
// temporary directory of their own.
constexpr std::int64_t kSector = 2048;

// The name is built before the push, so files are called f0, f1 and so on, matching the indices
// that the layouts below use.
std::vector<EncodedFile> Files(const std::vector<std::int64_t> &sizes) {
    std::vector<EncodedFile> files;
    for (std::int64_t size : sizes) {
        files.push_back({"f" + std::to_string(files.size()), size});
    }
    return files;
}

TEST(CheckFit, CountsWholeSectorsAndTheAllowance) {
    // A data disc of 1000 sectors: 183 for its file system.
    const auto fit = CheckFit(Files({0, 1, kSector, kSector + 1}), calc::MediaId::DivX,
                              1000.0 * kSector + 100, 1, 60);
    EXPECT_EQ(fit.sectorBytes, kSector);
    EXPECT_EQ(fit.discSectors, 1000);  // a partial sector holds nothing
    EXPECT_EQ(fit.allowanceSectors, 183);
    EXPECT_EQ(fit.fileSectors, (std::vector<std::int64_t>{0, 1, 1, 2}));
    // The allowance of 183 plus 0 + 1 + 1 + 2 for the files: an empty file takes no sector, and
    // one byte over a sector takes a second.
    EXPECT_EQ(fit.neededSectors, 187);
    // Capacity is the whole disc with the allowance still in it, because neededSectors already
    // counts the allowance; taking it off here as well would count it twice.
    EXPECT_EQ(fit.capacitySectors, 1000);
    ASSERT_EQ(fit.discs.size(), 1U);
    EXPECT_EQ(fit.discs[0].leftSectors, 1000 - 187);
    EXPECT_TRUE(fit.fits);
}

TEST(CheckFit, DvdAllowsForTheAuthoringMapOfTheRunningTime) {
    // 472 sectors, and 24 bytes a second: two hours take 85 sectors more.
    EXPECT_EQ(CheckFit({}, calc::MediaId::DVD, 1e9, 1, 7200).allowanceSectors, 472 + 85);
    // The map is rounded up to whole sectors: 60 seconds give 1440 bytes, so one sector, and 7200
    // seconds give 172800 bytes, 84.4 sectors, so 85. A running time of zero adds nothing.
    EXPECT_EQ(CheckFit({}, calc::MediaId::cDVD, 1e9, 1, 60).allowanceSectors, 473);
    EXPECT_EQ(CheckFit({}, calc::MediaId::DVD, 1e9, 1, 0).allowanceSectors, 472);
}

TEST(CheckFit, SvcdCountsItsOwnSectorsAndATrackPerFile) {
    const auto fit = CheckFit(Files({2324, 2325}), calc::MediaId::SVCD, 2324.0 * 1000, 1, 60);
    EXPECT_EQ(fit.sectorBytes, 2324);
    EXPECT_EQ(fit.discSectors, 1000);
    // Each file carries 150 sectors besides its data: 2324 bytes fill one sector, making 151, and
    // one byte more needs two, making 152.
    EXPECT_EQ(fit.fileSectors, (std::vector<std::int64_t>{151, 152}));
    EXPECT_EQ(fit.neededSectors, 450 + 151 + 152);
    EXPECT_TRUE(fit.fits);
}

// The layout and unplaced hold indices into sectors, and each disc lists its files in the order
// they were placed. A disc that gets no file still needs its empty list, since the number of discs
// is compared too.
struct LayoutCase {
    const char *what;
    std::vector<std::int64_t> sectors;  // file sizes in sectors
    int discs;
    std::vector<std::vector<std::size_t>> layout;  // files per disc
    std::vector<std::size_t> unplaced;
    bool fits;
};

// In the first case 700 goes on disc 0 and leaves 300. 600 does not fit there and opens disc 1,
// 400 joins it to fill it exactly, and 300 goes back to fill disc 0, which gives {1, 0} and {3,
// 2}.
TEST(CheckFit, FirstFitDecreasingWholeFiles) {
    // Discs of 1183 sectors: 1000 for files after the data disc's 183.
    const LayoutCase cases[] = {
        {"largest first, then into the first disc with room",
         {300, 700, 400, 600},
         2,
         {{1, 0}, {3, 2}},
         {},
         true},
        {"exactly full", {1000}, 1, {{0}}, {}, true},
        {"one sector over", {1001}, 1, {{}}, {0}, false},
        {"the total fits, whole files do not", {600, 600, 600}, 2, {{0}, {1}}, {2}, false},
        {"equal sizes keep their order", {500, 500, 500, 500}, 2, {{0, 1}, {2, 3}}, {}, true},
        {"no files", {}, 1, {{}}, {}, true},
        {"no discs", {1}, 0, {}, {0}, false},
    };
    for (const LayoutCase &c : cases) {
        std::vector<std::int64_t> bytes;
        for (std::int64_t s : c.sectors) {
            bytes.push_back(s * kSector);
        }
        const auto fit = CheckFit(Files(bytes), calc::MediaId::DivX, 1183.0 * kSector, c.discs, 60);
        // This must stop the test on a mismatch, because the loop below indexes fit.discs by the
        // expected layout.
        ASSERT_EQ(fit.discs.size(), c.layout.size()) << c.what;
        for (std::size_t d = 0; d < c.layout.size(); ++d) {
            EXPECT_EQ(fit.discs[d].files, c.layout[d]) << c.what << ", disc " << d + 1;
            EXPECT_LE(fit.discs[d].usedSectors, fit.discSectors) << c.what;
        }
        EXPECT_EQ(fit.unplaced, c.unplaced) << c.what;
        // One file left over is enough to fail: three files of 600 are 1800 of the 2000 sectors,
        // but each disc has only 400 left for the third.
        EXPECT_EQ(fit.fits, c.fits) << c.what;
    }
}

TEST(CheckFit, ADiscTooSmallForItsOwnFileSystemDoesNotFit) {
    const auto fit = CheckFit({}, calc::MediaId::DVD, 100.0 * kSector, 1, 60);
    EXPECT_FALSE(fit.fits);
    EXPECT_LT(fit.capacitySectors, fit.neededSectors);
    // The allowance alone is 473 sectors against a disc of 100, yet what is left stops at zero and
    // does not go negative.
    EXPECT_EQ(fit.discs[0].leftSectors, 0);
}

// The directory's name holds the process id and the test's name, so tests run side by side do not
// remove each other's files.
class ReadSizesTest : public testing::Test {
  protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("checkfit-" + std::to_string(::getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::string Path(const char *name) const { return (m_dir / name).string(); }
    std::filesystem::path m_dir;
};

TEST_F(ReadSizesTest, GivesTheSizesOfRegularFiles) {
    // Each stream is a temporary, closed at the end of its statement, so the bytes are on disk
    // before ReadSizes looks.
    std::ofstream(Path("a b.mpg")) << std::string(5000, 'x');
    std::ofstream(Path("empty.mpg"));
    const auto files = handoff::ReadSizes({Path("a b.mpg"), Path("empty.mpg")});
    ASSERT_EQ(files.size(), 2U);
    EXPECT_EQ(files[0].path, Path("a b.mpg"));
    EXPECT_EQ(files[0].bytes, 5000);
    EXPECT_EQ(files[1].bytes, 0);
}

TEST_F(ReadSizesTest, RefusesWhatIsNoFileInOneSentence) {
    // Opening a fifo for reading waits until something writes to it, so a ReadSizes that opened it
    // would hang here and not fail.
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);  // must be refused, not opened
    std::filesystem::create_directory(Path("dir"));
    const std::pair<std::string, std::string> cases[] = {
        {Path("missing.mpg"), "'" + Path("missing.mpg") + "' does not exist."},
        {Path("dir"), "'" + Path("dir") + "' is not a regular file."},
        {Path("fifo"), "'" + Path("fifo") + "' is not a regular file."},
    };
    for (const auto &[path, sentence] : cases) {
        try {
            handoff::ReadSizes({path});
            ADD_FAILURE() << path << " was read";
        } catch (const std::runtime_error &error) {
            // A filesystem_error is a runtime_error as well and would be caught here, so the exact
            // text is what tells the intended sentence from the library's own message.
            EXPECT_EQ(error.what(), sentence);
        }
    }
}

}  // namespace
