// The reader on real files made by ffmpeg for this run, and on inputs meant to break it.
#include "media/ByteSource.h"
#include "media/Reader.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using media::Cause;

// The macro names the directory of the media files. Scratch() makes its own directories below it,
// so the tests must be able to write there as well as read.
const fs::path kFiles = DISCPLAN_MEDIA_FILES;

std::string File(const std::string &name) {
    return (kFiles / name).string();
}

// A directory of this test's own, for the files a test makes itself.
fs::path Scratch() {
    // current_test_info() is null unless a test is running, so this must be called from a test
    // body and not from a parameter list or a global.
    const auto *info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // The names of parameterised tests contain slashes, which would otherwise turn into nested
    // directories.
    for (char &c : name)
        if (c == '/')
            c = '_';
    const fs::path dir = kFiles / "scratch" / name;
    // Clearing comes first because leftovers of an earlier run would make mkfifo, create_symlink
    // and copy_file fail on a name that exists. For the same reason a second call within one test
    // deletes what the first call's files were.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// What one audio stream must report. An empty optional means that the reader must leave the value
// unknown, which is different from 0.
struct Audio {
    const char *codec;
    std::optional<int> channels;
    std::optional<std::int64_t> bitrate;
};

// One file and the whole answer expected for it. The audio entries stand in the order in which the
// reader must list the streams.
struct Readable {
    const char *file;
    double seconds;
    bool estimated;
    std::vector<Audio> audio;
};

// GoogleTest finds this by argument type when it prints a parameter. Without it a failure would
// show the raw bytes of the struct instead of the file.
void PrintTo(const Readable &c, std::ostream *os) {
    *os << c.file;
}

class ReadsFile : public testing::TestWithParam<Readable> {};

TEST_P(ReadsFile, RunningTimeAndAudioStreams) {
    const Readable &expected = GetParam();
    const media::FileInfo info = media::ReadFile(File(expected.file));
    EXPECT_EQ(info.path, File(expected.file));
    // The tolerance is a tenth of a second either way, so a case of 3.0 accepts 2.9 to 3.1
    // seconds.
    EXPECT_NEAR(static_cast<double>(info.microseconds) / 1e6, expected.seconds, 0.1);
    EXPECT_EQ(info.estimated, expected.estimated);
    // An assertion rather than an expectation: the loop indexes both lists by the same i, and a
    // differing count must end the test before it runs past the shorter one.
    ASSERT_EQ(info.audio.size(), expected.audio.size());
    for (std::size_t i = 0; i < info.audio.size(); ++i) {
        SCOPED_TRACE("audio stream " + std::to_string(i));
        EXPECT_EQ(info.audio[i].codec, expected.audio[i].codec);
        EXPECT_EQ(info.audio[i].channels, expected.audio[i].channels);
        // Two optionals are equal only if both are empty or both hold the same value, so a bitrate
        // of 0 fails where std::nullopt is expected.
        EXPECT_EQ(info.audio[i].bitrate, expected.audio[i].bitrate);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Containers, ReadsFile,
    testing::Values(Readable{"dvd.mpg", 3.0, false, {{"ac3", 2, 192000}}},
                    Readable{"ac3.mkv", 3.0, false, {{"ac3", 6, 384000}}},
                    // Opus in Matroska states no bitrate: unknown, never 0 or a guess.
                    Readable{"opus.mkv", 3.0, false, {{"opus", 2, std::nullopt}}},
                    Readable{"opus-bps.mkv", 3.0, false, {{"opus", 2, 96000}}},
                    Readable{"opus-bps-eng.mkv", 3.0, false, {{"opus", 2, 97000}}},
                    Readable{"aac.mp4", 3.0, false, {{"aac", 2, 128123}}},
                    Readable{"mp3.avi", 3.0, false, {{"mp3", 2, 128000}}},
                    Readable{
                        "two-tracks.mkv", 3.0, false, {{"ac3", 6, 448000}, {"ac3", 2, 192000}}},
                    Readable{"bare.ac3", 4.0, true, {{"ac3", 1, 192000}}},
                    Readable{"part2.mpg", 2.0, false, {{"ac3", 2, 192000}}}),
    [](const testing::TestParamInfo<Readable> &info) {
        // Test names may hold only letters, digits and underscores, so "two-tracks.mkv" becomes
        // "two_tracks_mkv". Files in the list must still differ after this replacement, as
        // GoogleTest refuses duplicate names.
        std::string name = info.param.file;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// One input that must be refused. The name is kept apart from the path because it becomes the
// test's name, where slashes, dots and colons are not allowed.
struct Unreadable {
    const char *name;
    std::string path;
    Cause cause;
    const char *sentence;  // the sentence after the quoted file name
};

void PrintTo(const Unreadable &c, std::ostream *os) {
    *os << c.name;
}

class RefusesFile : public testing::TestWithParam<Unreadable> {};

TEST_P(RefusesFile, WithOneSentenceNamingTheFile) {
    const Unreadable &expected = GetParam();
    try {
        media::ReadFile(expected.path);
        // FAIL() returns from the test, so a file that was read after all is reported once and the
        // checks in the handler are skipped.
        FAIL() << "read " << expected.path;
    } catch (const media::ReadError &error) {
        EXPECT_EQ(error.cause(), expected.cause);
        // The path is expected exactly as it was passed in, with a prefix such as "concat:" still
        // part of it. The right side is a std::string, so the texts are compared and not the
        // pointers.
        EXPECT_EQ(error.what(), "\"" + expected.path + "\" " + expected.sentence);
    }
}

// For "under_a_file" the system reports ENOTDIR, not ENOENT, since a regular file stands where a
// directory should; both must come out as Missing. "/dev/zero" would deliver bytes without end, so
// it has to be refused by its type and not by its content.
INSTANTIATE_TEST_SUITE_P(
    Hostile, RefusesFile,
    testing::Values(
        Unreadable{"missing", File("no-such-film.mkv"), Cause::Missing, "does not exist."},
        Unreadable{"under_a_file", File("dvd.mpg/film.mkv"), Cause::Missing, "does not exist."},
        Unreadable{"directory", kFiles.string(), Cause::NotRegular, "is not a regular file."},
        Unreadable{"device", "/dev/zero", Cause::NotRegular, "is not a regular file."},
        Unreadable{"empty", File("empty.mkv"), Cause::Empty, "is empty."},
        Unreadable{"text", File("text.mkv"), Cause::NotMedia,
                   "is not a media file this program can read."},
        Unreadable{"truncated", File("truncated.mp4"), Cause::NotMedia,
                   "is not a media file this program can read."},
        Unreadable{"bare_video", File("bare.m2v"), Cause::NoDuration,
                   "does not say how long it runs."},
        Unreadable{"streamed", File("streamed.mkv"), Cause::NoDuration,
                   "does not say how long it runs."},
        // Names that libavformat would take for protocols are only file names here.
        Unreadable{"http", "http://example.com/film.mkv", Cause::Missing, "does not exist."},
        Unreadable{"concat", "concat:" + File("dvd.mpg") + "|" + File("part2.mpg"), Cause::Missing,
                   "does not exist."},
        Unreadable{"subfile", "subfile,,start,0,end,1000,,:" + File("dvd.mpg"), Cause::Missing,
                   "does not exist."},
        Unreadable{"file", "file:" + File("dvd.mpg"), Cause::Missing, "does not exist."},
        Unreadable{"hls", File("playlist.m3u8"), Cause::Playlist,
                   "is a playlist or refers to other files, which this program does not open."},
        Unreadable{"ffconcat", File("list.ffconcat"), Cause::Playlist,
                   "is a playlist or refers to other files, which this program does not open."}),
    [](const testing::TestParamInfo<Unreadable> &info) { return std::string(info.param.name); });

// A plain TEST may share the suite name with the fixture above because the parameterised cases run
// under "Hostile/RefusesFile", a different suite to GoogleTest.
TEST(RefusesFile, FifoWithoutBlocking) {
    const fs::path fifo = Scratch() / "film.mkv";
    // Mode 0600 lets the user of the test open the FIFO, so missing permission cannot be what
    // stops the reader.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Nobody writes: opening it for reading in the usual way would wait here for ever.
    try {
        media::ReadFile(fifo.string());
        FAIL() << "read a FIFO";
    } catch (const media::ReadError &error) {
        EXPECT_EQ(error.cause(), Cause::NotRegular);
    }
}

TEST(RefusesFile, UnreadableFile) {
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";
    const fs::path file = Scratch() / "locked.mkv";
    // The permissions are taken from a copy, since other tests read ac3.mkv itself.
    fs::copy_file(File("ac3.mkv"), file);
    // The next run can still clear this file away: deleting it needs write permission on its
    // directory, not on the file.
    fs::permissions(file, fs::perms::none);
    try {
        media::ReadFile(file.string());
        FAIL() << "read a file without permission";
    } catch (const media::ReadError &error) {
        EXPECT_EQ(error.cause(), Cause::Unreadable);
        // The words after the colon are the system's own text for EACCES.
        EXPECT_EQ(std::string(error.what()),
                  "\"" + file.string() + "\" could not be read: Permission denied.");
    }
}

// Symbolic links are followed to what they name, and judged by that.
TEST(FollowsLinks, ToRegularFileButNotToDirectoryOrFifo) {
    const fs::path dir = Scratch();
    fs::create_symlink(File("ac3.mkv"), dir / "film.mkv");
    fs::create_directory_symlink(kFiles, dir / "folder.mkv");
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_symlink(dir / "fifo", dir / "fifo.mkv");
    // The target "nothing" is never created. Following the link therefore finds no file, and the
    // cause is Missing although the link itself exists.
    fs::create_symlink(dir / "nothing", dir / "dangling.mkv");

    EXPECT_EQ(media::ReadFile((dir / "film.mkv").string()).audio.size(), 1u);
    for (const auto &[name, cause] :
         {std::pair{"folder.mkv", Cause::NotRegular}, std::pair{"fifo.mkv", Cause::NotRegular},
          std::pair{"dangling.mkv", Cause::Missing}}) {
        SCOPED_TRACE(name);
        try {
            media::ReadFile((dir / name).string());
            // ADD_FAILURE() does not return, so the remaining links are still tried after one of
            // them was wrongly read.
            ADD_FAILURE() << "read " << name;
        } catch (const media::ReadError &error) {
            EXPECT_EQ(error.cause(), cause);
        }
    }
}

// A file whose name reads like a protocol is read as the file it is.
TEST(FollowsLinks, ProtocolLookingNameOfARealFile) {
    // Scratch() has just emptied the directory, so neither a.mkv nor b.mkv exists in it. A running
    // time of 3 seconds can only come from the copied file under its full name.
    const fs::path file = Scratch() / "concat:a.mkv|b.mkv";
    fs::copy_file(File("ac3.mkv"), file);
    const media::FileInfo info = media::ReadFile(file.string());
    EXPECT_NEAR(static_cast<double>(info.microseconds) / 1e6, 3.0, 0.1);
}

// Watches one file for being opened, by anyone.
class OpenWatch {
  public:
    explicit OpenWatch(const std::string &path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0)
            inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_ACCESS);
    }
    ~OpenWatch() { close(fd_); }
    bool Ready() const { return fd_ >= 0; }
    // Waits up to 100 ms for an event and does not read it from the descriptor. Once the file was
    // touched, every later call therefore answers true as well, and a check for "not touched" has
    // to come before the test opens the file itself.
    bool Touched() const {
        pollfd p{fd_, POLLIN, 0};
        return poll(&p, 1, 100) == 1;
    }

  private:
    int fd_;
};

TEST(Playlists, NeverOpenTheFilesTheyName) {
    const std::string segment = File("segment.mpg");
    // The watch has to be in place before the first playlist is read, because inotify reports only
    // what happens after the watch was added.
    OpenWatch watch(segment);
    ASSERT_TRUE(watch.Ready());
    for (const char *playlist : {"playlist.m3u8", "list.ffconcat"}) {
        SCOPED_TRACE(playlist);
        EXPECT_THROW(media::ReadFile(File(playlist)), media::ReadError);
    }
    // Read from memory too: the refusal does not depend on the name's extension.
    for (const char *playlist : {"playlist.m3u8", "list.ffconcat"}) {
        std::ifstream in(File(playlist), std::ios::binary);
        // Declared before the source, so the bytes outlive it whether or not the source keeps a
        // copy.
        const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
        media::MemorySource source(bytes);
        EXPECT_THROW(media::ReadSource(source, playlist), media::ReadError);
    }
    EXPECT_FALSE(watch.Touched()) << "a playlist made the reader open " << segment;

    // The watch itself works: opening the file is seen.
    std::ifstream(segment).get();
    EXPECT_TRUE(watch.Touched());
}

TEST(Bounds, StopReadingAtTheByteLimit) {
    media::Limits limits;
    // The limit must stay below the size of dvd.mpg, or the read could finish without reaching it.
    limits.maxBytesRead = 4096;
    media::ReadStats stats;
    try {
        media::ReadFile(File("dvd.mpg"), limits, &stats);
        FAIL() << "read past the limit";
    } catch (const media::ReadError &error) {
        EXPECT_EQ(error.cause(), Cause::TooLarge);
    }
    // The count is handed out through a pointer, so it can still be looked at after the exception.
    // Exactly 4096 bytes is within the limit.
    EXPECT_LE(stats.bytesRead, 4096);
}

TEST(Bounds, TooManyStreamsIsRefused) {
    media::Limits limits;
    limits.maxStreams = 2;
    EXPECT_THROW(media::ReadFile(File("two-tracks.mkv"), limits), media::ReadError);
}

TEST(Bounds, SmallFileIsReadWhole) {
    media::ReadStats stats;
    media::ReadFile(File("ac3.mkv"), {}, &stats);
    EXPECT_GT(stats.bytesRead, 0);
    // The upper bound leaves room for bytes that are read twice, as a demuxer that seeks back may
    // do, but not for reading the file over and over.
    EXPECT_LE(stats.bytesRead, static_cast<std::int64_t>(fs::file_size(File("ac3.mkv"))) * 2);
}

TEST(Memory, SameAnswerAsTheFile) {
    std::ifstream in(File("two-tracks.mkv"), std::ios::binary);
    const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    media::MemorySource source(bytes);
    const media::FileInfo fromMemory = media::ReadSource(source, "two-tracks.mkv");
    const media::FileInfo fromFile = media::ReadFile(File("two-tracks.mkv"));
    EXPECT_EQ(fromMemory.microseconds, fromFile.microseconds);
    // Guards the index below. The second track is the one compared because its bitrate, 192000,
    // differs from the first one's 448000, so tracks listed in another order would show.
    ASSERT_EQ(fromMemory.audio.size(), 2u);
    EXPECT_EQ(fromMemory.audio[1].bitrate, fromFile.audio[1].bitrate);
}

TEST(Several, ListAndTotal) {
    const media::Sources sources = media::ReadFiles({File("dvd.mpg"), File("part2.mpg")});
    ASSERT_EQ(sources.files.size(), 2u);
    // The total is the exact sum in microseconds. Rounding to seconds happens only in the summary,
    // where about 3 and 2 seconds give 0:00:05.
    EXPECT_EQ(sources.microseconds, sources.files[0].microseconds + sources.files[1].microseconds);
    EXPECT_FALSE(sources.estimated);
    EXPECT_EQ(media::Summary(sources), "2 files, 0:00:05");
}

TEST(Several, EstimatedFileMakesTheTotalEstimated) {
    const media::Sources one = media::ReadFiles({File("bare.ac3")});
    // A single file is summed up by its name without the directory, several files by their count.
    EXPECT_EQ(media::Summary(one), "bare.ac3, 0:00:04 (estimated)");
    const media::Sources two = media::ReadFiles({File("ac3.mkv"), File("bare.ac3")});
    EXPECT_TRUE(two.estimated);
    // One estimated part is enough to mark the whole: 3 exact and 4 estimated seconds give 0:00:07
    // (estimated).
    EXPECT_EQ(media::Summary(two), "2 files, 0:00:07 (estimated)");
}

TEST(Several, FirstFailureNamesItsFile) {
    try {
        // Two of the three files are bad. The error must name the empty one, which comes before
        // the missing one in the list.
        media::ReadFiles({File("dvd.mpg"), File("empty.mkv"), File("missing.mkv")});
        FAIL();
    } catch (const media::ReadError &error) {
        EXPECT_EQ(std::string(error.what()), "\"" + File("empty.mkv") + "\" is empty.");
    }
}

TEST(Clock, WholeSecondsRounded) {
    // Half a second rounds up, and the carry reaches the higher places: 59.5 seconds become 60 and
    // so 0:01:00. Hours are not padded: 7092 seconds are 3600 + 58 * 60 + 12, so 1:58:12.
    const std::pair<std::int64_t, const char *> cases[] = {{0, "0:00:00"},
                                                           {499'999, "0:00:00"},
                                                           {500'000, "0:00:01"},
                                                           {59'500'000, "0:01:00"},
                                                           {7'092'000'000, "1:58:12"},
                                                           {36'000'000'000, "10:00:00"},
                                                           {3'599'499'999, "0:59:59"}};
    for (const auto &[microseconds, text] : cases)
        EXPECT_EQ(media::ClockText(microseconds), text) << microseconds;
}

}  // namespace

namespace {

TEST(Minutes, ShortestTextThatReadsBackToTheSeconds) {
    // A text is long enough once it gives the same second when multiplied by 60 and rounded. For
    // 7093 seconds "118.2" gives 7092, one too few, while "118.22" gives 7093.2 and so needs its
    // second decimal. For 5 seconds "0.1" would give 6, and "0.08" gives 4.8, which rounds to 5.
    const std::pair<std::int64_t, const char *> cases[] = {
        {0, "0"},
        {5'000'000, "0.08"},
        {60'000'000, "1"},
        {90'000'000, "1.5"},
        {7'092'000'000, "118.2"},
        {7'093'000'000, "118.22"},
        {7'092'400'000, "118.2"},  // rounded to whole seconds first
        {1'000'000, "0.02"},
        {86'399'000'000, "1439.98"},
    };
    for (const auto &[microseconds, text] : cases)
        EXPECT_EQ(media::MinutesText(microseconds), text) << microseconds;
    // Every whole second of a long film reads back exactly.
    for (std::int64_t seconds = 0; seconds < 6 * 3600; seconds += 7) {
        // The step of 7 shares no factor with 60, so each position within a minute comes up once
        // in every 420 seconds.
        const std::string text = media::MinutesText(seconds * 1'000'000);
        // Two decimals are always enough: rounding to them is off by at most 0.005 minutes, or 0.3
        // seconds, which is less than the half second that would change the result.
        EXPECT_EQ(std::llround(std::stod(text) * 60), seconds) << text;
    }
}

}  // namespace
