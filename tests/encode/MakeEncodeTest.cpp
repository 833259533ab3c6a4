// discplan-calc --make against the real tools: three clips made into two DVD images and one clip
// into an H.264 data disc, each image on its disc and nearly filling it; a run cancelled with
// SIGTERM that leaves no tool running and nothing half-made, and goes on where it stopped when
// started again; a second pass mended for one plan and the folder made again for another; a
// full disk (a file size limit), a folder of the user's and a missing ffmpeg, each refused with
// a sentence.

#include <gtest/gtest.h>

#include "tests/encode/Programs.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

// Its code is the exit status, or 128 and the signal that ended the program.
using encodetest::Ran;
using encodetest::ReadAll;

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Arguments = std::vector<std::string>;
using Environment = std::map<std::string, std::string>;

std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

struct SpawnOptions {
    Environment environment;
    std::optional<rlim_t> fileSizeLimit;  // RLIMIT_FSIZE, inherited by whatever it runs
};

// A program with its arguments in `dir`, no shell, standard input empty; what it prints comes
// back through pipes, so that `dir` gets nothing from us.
testsupport::RunOptions RunOptionsOf(const fs::path &dir, const SpawnOptions &options) {
    testsupport::RunOptions run;
    run.dir = dir;
    run.environment.insert(options.environment.begin(), options.environment.end());
    run.fileSizeLimit = options.fileSizeLimit;
    return run;
}

Ran RunProgram(const Arguments &arguments, const fs::path &dir, const fs::path & /*logs*/,
               const SpawnOptions &options = {}) {
    testsupport::Ran ran = testsupport::RunProgram(arguments, RunOptionsOf(dir, options));
    return {ran.code, std::move(ran.out), std::move(ran.err)};
}

Arguments CalcArguments(Arguments arguments) {
    arguments.insert(arguments.begin(), DISCPLAN_CALC_EXE);
    return arguments;
}

// discplan-calc's messages in English, whatever the machine's language.
SpawnOptions CalcOptions(SpawnOptions options = {}) {
    options.environment["LC_ALL"] = "C";
    return options;
}

Ran Calc(const Arguments &arguments, const fs::path &dir, const fs::path &logs,
         const SpawnOptions &options = {}) {
    return RunProgram(CalcArguments(arguments), dir, logs, CalcOptions(options));
}

// The JSON objects of a --json run, one a line.
std::vector<Json> Events(const std::string &out) {
    std::vector<Json> events;
    for (const std::string &line : Lines(out)) {
        events.push_back(Json::parse(line, nullptr, false));
    }
    return events;
}

// What the step events said of each step, by its record, e.g. "disc1-title2-pass2" -> "skipped"; a
// step told of twice (a mended second pass) keeps its last word.
std::map<std::string, std::vector<std::string>> StepStatuses(const std::vector<Json> &events) {
    std::map<std::string, std::vector<std::string>> statuses;
    for (const Json &event : events) {
        if (event.is_object() && event.value("event", "") == "step") {
            statuses[event["key"].get<std::string>()].push_back(event["status"]);
        }
    }
    return statuses;
}

// A hard clip: noise over a test pattern, and a tone (or, for an encoder that spends fewer bits
// on a tone than it was given, noise).
void MakeClip(const std::string &name, int seconds, const std::string &size, bool noisyAudio,
              const fs::path &dir) {
    const std::string length = std::to_string(seconds);
    const std::string audio = noisyAudio
                                  ? "anoisesrc=amplitude=0.3:sample_rate=48000:duration=" + length
                                  : "sine=frequency=440:sample_rate=48000:duration=" + length;
    const Ran made = RunProgram(
        {"ffmpeg",
         "-nostdin",
         "-v",
         "error",
         "-f",
         "lavfi",
         "-i",
         "testsrc2=size=" + size + ":rate=25:duration=" + length + ",noise=alls=30:allf=t+u",
         "-f",
         "lavfi",
         "-i",
         audio,
         "-c:v",
         "libx264",
         "-preset",
         "ultrafast",
         "-c:a",
         "pcm_s16le",
         "-f",
         "matroska",
         "file:" + name},
        dir, dir);
    ASSERT_EQ(made.code, 0) << made.err;
}

// A stream's packets summed, and the codec they are in.
struct Stream {
    std::int64_t bytes = 0;
    std::string codec;
};

Stream MeasureStream(const fs::path &file, const char *selector, const fs::path &logs) {
    Stream stream;
    const Ran codec =
        RunProgram({"ffprobe", "-v", "error", "-select_streams", selector, "-show_entries",
                    "stream=codec_name", "-of", "csv=p=0", "file:" + file.string()},
                   logs, logs);
    EXPECT_EQ(codec.code, 0) << codec.err;
    stream.codec = Lines(codec.out).empty() ? "" : Lines(codec.out).front();
    const Ran packets =
        RunProgram({"ffprobe", "-v", "error", "-select_streams", selector, "-show_entries",
                    "packet=size", "-of", "csv=p=0", "file:" + file.string()},
                   logs, logs);
    EXPECT_EQ(packets.code, 0) << packets.err;
    for (const std::string &line : Lines(packets.out)) {
        stream.bytes += std::stoll(line);
    }
    return stream;
}

std::string Percent(double share) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f %%", share * 100);
    return text;
}

// Each file's size and time of last change, by its name under `root`.
std::map<std::string, std::string> Listing(const fs::path &root) {
    std::map<std::string, std::string> listing;
    for (const auto &entry : fs::recursive_directory_iterator(root)) {
        listing[fs::relative(entry.path(), root).string()] =
            (entry.is_directory() ? std::string("folder") : std::to_string(entry.file_size())) +
            " " + std::to_string(entry.last_write_time().time_since_epoch().count());
    }
    return listing;
}

std::vector<std::string> Records(const fs::path &folder) {
    std::vector<std::string> records;
    if (fs::is_directory(folder / ".discplan-make")) {
        for (const auto &entry : fs::directory_iterator(folder / ".discplan-make")) {
            records.push_back(entry.path().filename().string());
        }
    }
    std::sort(records.begin(), records.end());
    return records;
}

bool Contains(const std::vector<std::string> &names, const std::string &name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The processes (other than this one) whose command line mentions `needle`.
std::vector<std::string> ProcessesMentioning(const std::string &needle) {
    std::vector<std::string> found;
    std::error_code error;
    for (const auto &entry : fs::directory_iterator("/proc", error)) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos ||
            pid == std::to_string(::getpid())) {
            continue;
        }
        std::string line = ReadAll(entry.path() / "cmdline");
        std::replace(line.begin(), line.end(), '\0', ' ');
        if (line.find(needle) != std::string::npos) {
            found.push_back(pid + ": " + line);
        }
    }
    return found;
}

class MakeEncode : public testing::Test {
  protected:
    void SetUp() override {
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        m_dir = fs::path(DISCPLAN_ENCODE_WORK) / ("make-" + name);
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }

    void TearDown() override {
        if (!HasFailure()) {
            fs::remove_all(m_dir);  // clips, encodes and images: tens of MB
        }
    }

    fs::path m_dir;
};

// Two PAL DVDs of 12 MB kept whole: the first takes the clips of 6 and 10 seconds, the second
// the one of 14.
const Arguments kTwoDvds{"--media", "DVD",    "--size", "12",      "--unit",
                         "MB",      "--free", "0",      "--discs", "2"};

TEST_F(MakeEncode, ThreeClipsOntoTwoDvdsFillThem) {
    for (int i = 1; i <= 3; ++i) {
        MakeClip("clip" + std::to_string(i) + ".mkv", 4 * i + 2, "720x576", false, m_dir);
    }
    Arguments make = kTwoDvds;
    make.insert(make.end(), {"--make", "out", "--set", "clip1.mkv", "clip2.mkv", "clip3.mkv"});
    const Ran made = Calc(make, m_dir, m_dir);
    ASSERT_EQ(made.code, 0) << made.out << made.err;
    // Not on a terminal: a plain line a step on standard error, the report on standard output.
    for (const char *line : {"Disc 1 of 2, title 1 of 3 (clip1.mkv), pass 1",
                             "Disc 1 of 2, title 2 of 3 (clip2.mkv), pass 2",
                             "Disc 1 of 2: authoring", "Disc 2 of 2: the image"}) {
        EXPECT_TRUE(Contains(Lines(made.err), line)) << line << "\n" << made.err;
    }
    // Each image against its disc, then what a player finds on it.
    const std::vector<std::string> report = Lines(made.out);
    ASSERT_EQ(report.size(), 4U) << made.out;
    EXPECT_EQ(report[1].rfind("disc-1.iso: menu with Play all and 2 titles; ", 0), 0U) << report[1];
    EXPECT_EQ(report[3].rfind("disc-2.iso: no menu, the titles play one after another; ", 0), 0U)
        << report[3];
    const fs::path out = m_dir / "out";
    const auto before = Listing(out);

    // Again with --json: nothing runs again, and the result measures the images.
    make.push_back("--json");
    const Ran again = Calc(make, m_dir, m_dir);
    ASSERT_EQ(again.code, 0) << again.out << again.err;
    EXPECT_EQ(Listing(out), before);
    const std::vector<Json> events = Events(again.out);
    ASSERT_FALSE(events.empty());
    for (const auto &[step, statuses] : StepStatuses(events)) {
        EXPECT_EQ(statuses, std::vector<std::string>{"skipped"}) << step;
    }
    // Two passes a title, each disc's authoring and image, and the menu of the disc of two titles
    // (its still, its highlights and its buttons).
    EXPECT_EQ(StepStatuses(events).size(), 3U * 2 + 2 * 2 + 3);
    const Json &result = events.back();
    ASSERT_EQ(result.value("event", ""), "result") << again.out;
    EXPECT_EQ(result["ok"], true);
    const Json &discs = result["set"]["discs"];
    ASSERT_EQ(discs.size(), 2U);
    for (std::size_t d = 0; d < discs.size(); ++d) {
        const Json &disc = discs[d];
        const std::string name = "disc-" + std::to_string(d + 1) + ".iso";
        EXPECT_EQ(disc["image"], Json::array({name}));
        ASSERT_TRUE(fs::is_regular_file(out / name)) << name;
        const auto bytes = static_cast<std::int64_t>(fs::file_size(out / name));
        const std::int64_t discBytes = disc["disc_bytes"];
        const std::int64_t usable = discBytes - disc["kept_free_bytes"].get<std::int64_t>();
        EXPECT_EQ(disc["image_bytes"], bytes) << name;
        EXPECT_EQ(disc["fits"], true) << name;
        EXPECT_LE(bytes, discBytes) << name;
        EXPECT_GE(static_cast<double>(bytes), 0.97 * static_cast<double>(usable)) << name;
        // The line of the first run, figures from the same file.
        char line[128];
        std::snprintf(line, sizeof line, "%s: %.1f MB of %.1f MB (%.1f %%), fits", name.c_str(),
                      static_cast<double>(bytes) / 1048576,
                      static_cast<double>(discBytes) / 1048576,
                      100.0 * static_cast<double>(bytes) / static_cast<double>(discBytes));
        EXPECT_EQ(report[2 * d], line);
        EXPECT_EQ(disc["read_back"], report[2 * d + 1]) << name;

        std::cout << "[figures] DVD " << name << ": image " << bytes << " B of " << discBytes
                  << " B (" << Percent(static_cast<double>(bytes) / static_cast<double>(discBytes))
                  << "), planned bitrate " << disc["bitrate_bps"] << " bit/s\n";
    }
}

// One clip as H.264 in Matroska on a 3 MB data disc.
TEST_F(MakeEncode, H264OnADataDiscFillsIt) {
    MakeClip("clip.mkv", 12, "352x288", true, m_dir);
    const Ran made = Calc({"--media", "DivX", "--size", "3", "--unit", "MB", "--free", "0",
                           "--codec", "h264", "--json", "--make", "out", "--source", "clip.mkv"},
                          m_dir, m_dir);
    ASSERT_EQ(made.code, 0) << made.out << made.err;
    const std::vector<Json> events = Events(made.out);
    ASSERT_FALSE(events.empty());
    const Json &result = events.back();
    ASSERT_EQ(result.value("event", ""), "result") << made.out;
    EXPECT_EQ(result["ok"], true);
    const Json &disc = result["set"]["discs"][0];
    const fs::path out = m_dir / "out";
    ASSERT_TRUE(fs::is_regular_file(out / "disc-1.iso"));
    const auto bytes = static_cast<std::int64_t>(fs::file_size(out / "disc-1.iso"));
    const std::int64_t discBytes = disc["disc_bytes"];
    EXPECT_EQ(disc["image_bytes"], bytes);
    EXPECT_EQ(disc["fits"], true);
    EXPECT_LE(bytes, discBytes);
    EXPECT_GE(static_cast<double>(bytes),
              0.97 * static_cast<double>(discBytes - disc["kept_free_bytes"].get<std::int64_t>()));

    const fs::path title = out / "disc-1" / "01-clip.mkv";
    ASSERT_TRUE(fs::is_regular_file(title));
    const Stream video = MeasureStream(title, "v:0", m_dir);
    const Stream audio = MeasureStream(title, "a:0", m_dir);
    EXPECT_EQ(video.codec, "h264");
    EXPECT_EQ(audio.codec, "aac");
    // The second pass ran at the planned bitrate unless the fit was mended.
    std::int64_t bitrate = disc["bitrate_bps"];
    std::ifstream mended(out / "passes" / "title-1.bitrate");
    const bool wasMended = static_cast<bool>(mended >> bitrate);
    const double seconds = disc["titles"][0]["seconds"];
    const double planned = static_cast<double>(bitrate) * seconds / 8;
    std::cout << "[figures] DivX h264 disc-1.iso: image " << bytes << " B of " << discBytes
              << " B (" << Percent(static_cast<double>(bytes) / static_cast<double>(discBytes))
              << "); title 1 (" << seconds << " s) at " << bitrate << " bit/s"
              << (wasMended ? " (mended)" : "") << ": video " << video.bytes << " B, planned "
              << static_cast<std::int64_t>(planned) << " B ("
              << Percent(static_cast<double>(video.bytes) / planned - 1) << " off); audio "
              << audio.bytes << " B; file " << fs::file_size(title) << " B\n";
}

// SIGTERM while the second title's pass 2 writes its file: discplan-calc ends its tool and
// leaves with 130; that file is gone, the steps before are kept, and the same command finishes
// the disc without encoding again what was finished.
TEST_F(MakeEncode, CancelledRunGoesOnWhereItStopped) {
    MakeClip("short.mkv", 6, "720x576", false, m_dir);
    MakeClip("long.mkv", 10, "720x576", false, m_dir);
    const Arguments make{"--media", "DVD",    "--size", "12",  "--unit", "MB",        "--free",
                         "0",       "--json", "--make", "out", "--set",  "short.mkv", "long.mkv"};
    const fs::path out = m_dir / "out";
    const fs::path half = out / "disc-1" / "02-long.mpg";

    testsupport::Running run(CalcArguments(make), RunOptionsOf(m_dir, CalcOptions()));
    ASSERT_GT(run.Pid(), 0);
    std::string seen;
    bool sent = false;
    bool sawHalfFile = false;
    while (const std::optional<std::string> line = run.NextLine()) {
        seen += *line;
        const Json event = Json::parse(*line, nullptr, false);
        if (!sent && event.is_object() && event.value("status", "") == "started" &&
            event.value("step", "") == "pass2" && event["title"] == 2) {
            // Once its file holds something, so that there is a half-made file to remove.
            for (int wait = 0; wait < 6000 && !sawHalfFile; ++wait) {
                std::error_code error;
                sawHalfFile = fs::file_size(half, error) > 0 && !error;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            ::kill(run.Pid(), SIGTERM);
            sent = true;
        }
    }
    const testsupport::Ran ended = run.Wait();
    const int code = ended.code;
    const std::string &err = ended.err;
    ASSERT_TRUE(sent) << seen << err;
    EXPECT_TRUE(sawHalfFile) << "pass 2 of the second title made no file to cut short";
    EXPECT_EQ(code, 130) << seen << err;
    EXPECT_NE(err.find("Cancelled"), std::string::npos) << err;
    // No tool of the run left: each tool's command line names its source by this folder.
    EXPECT_EQ(ProcessesMentioning(m_dir.string()), std::vector<std::string>{});
    // The half-made file is gone and not recorded; the steps before it are kept.
    EXPECT_FALSE(fs::exists(half));
    const std::vector<std::string> records = Records(out);
    EXPECT_EQ(records,
              (std::vector<std::string>{"disc1-title1-pass1.done", "disc1-title1-pass2.done",
                                        "disc1-title2-pass1.done"}));
    ASSERT_TRUE(fs::is_regular_file(out / "disc-1" / "01-short.mpg"));
    std::map<std::string, std::string> kept;
    for (const auto &[name, state] : Listing(out)) {
        if (!state.starts_with("folder")) {
            kept[name] = state;
        }
    }

    const Ran again = Calc(make, m_dir, m_dir);
    ASSERT_EQ(again.code, 0) << again.out << again.err;
    const std::vector<Json> events = Events(again.out);
    const auto statuses = StepStatuses(events);
    using Said = std::vector<std::string>;
    EXPECT_EQ(statuses.at("disc1-title1-pass1"), Said{"skipped"});
    EXPECT_EQ(statuses.at("disc1-title1-pass2"), Said{"skipped"});
    EXPECT_EQ(statuses.at("disc1-title2-pass1"), Said{"skipped"});
    ASSERT_FALSE(statuses.at("disc1-title2-pass2").empty());
    EXPECT_EQ(statuses.at("disc1-title2-pass2").front(), "started");
    EXPECT_EQ(statuses.at("disc1-title2-pass2").back(), "finished");
    // Each file the cancelled run left is the same file still: nothing finished ran again.
    const auto after = Listing(out);
    for (const auto &[name, state] : kept) {
        EXPECT_EQ(after.count(name) != 0 ? after.at(name) : "gone", state) << name;
    }
    ASSERT_EQ(events.back().value("event", ""), "result") << again.out;
    EXPECT_EQ(events.back()["ok"], true);
    EXPECT_TRUE(fs::is_regular_file(half));
    EXPECT_TRUE(fs::is_regular_file(out / "disc-1.iso"));
}

// A second pass mended lower on a small disc, then the same folder made again for a disc twice
// as large: the title is encoded at the new plan's bitrate, not at the one mended for the old.
TEST_F(MakeEncode, MendedBitrateGoesWithItsPlan) {
    MakeClip("short.mkv", 6, "720x576", false, m_dir);
    MakeClip("long.mkv", 10, "720x576", false, m_dir);
    const auto make = [&](const char *megabytes) {
        return Calc({"--media", "DivX", "--size", megabytes, "--unit", "MB", "--free", "0",
                     "--json", "--make", "out", "--set", "short.mkv", "long.mkv"},
                    m_dir, m_dir);
    };
    // MPEG-4 overshoots a noisy picture this size at this low a bitrate: the fit is mended.
    const Ran small = make("4");
    ASSERT_EQ(small.code, 0) << small.out << small.err;
    const std::vector<Json> smallEvents = Events(small.out);
    ASSERT_TRUE(std::any_of(
        smallEvents.begin(), smallEvents.end(),
        [](const Json &event) { return event.is_object() && event.value("event", "") == "mend"; }))
        << "the encodes fitted at once; nothing here to learn" << small.out;

    const Ran large = make("8");
    ASSERT_EQ(large.code, 0) << large.out << large.err;
    const std::vector<Json> events = Events(large.out);
    const auto statuses = StepStatuses(events);
    ASSERT_EQ(statuses.count("disc1-title2-pass2"), 1U) << large.out;
    EXPECT_EQ(statuses.at("disc1-title2-pass2").front(), "started")
        << "pass 2 of the second title kept the bitrate mended for the 4 MB disc";
    ASSERT_EQ(events.back().value("event", ""), "result") << large.out;
    const Json &disc = events.back()["set"]["discs"][0];
    const auto bytes = static_cast<std::int64_t>(fs::file_size(m_dir / "out" / "disc-1.iso"));
    EXPECT_EQ(disc["image_bytes"], bytes);
    EXPECT_LE(bytes, disc["disc_bytes"].get<std::int64_t>());
    EXPECT_GE(static_cast<double>(bytes), 0.97 * disc["disc_bytes"].get<double>())
        << "planned " << disc["bitrate_bps"] << " bit/s, second title's pass 2 at "
        << ReadAll(m_dir / "out" / "passes" / "title-2.bitrate");
}

// The disk fills during pass 2 (the file size limit discplan-calc and its tools inherit).
TEST_F(MakeEncode, FullDiskStopsWithASentence) {
    MakeClip("clip.mkv", 6, "720x576", false, m_dir);
    const Ran made = Calc({"--media", "DVD", "--size", "12", "--unit", "MB", "--free", "0",
                           "--make", "out", "--source", "clip.mkv"},
                          m_dir, m_dir, {.environment = {}, .fileSizeLimit = 1024 * 1024});
    EXPECT_EQ(made.code, 1) << made.err;
    EXPECT_NE(made.err.find("Could not finish pass 2 of 'clip.mkv'"), std::string::npos)
        << made.err;
    const fs::path out = m_dir / "out";
    const std::vector<std::string> records = Records(out);
    EXPECT_TRUE(Contains(records, "disc1-title1-pass1.done"));
    EXPECT_FALSE(Contains(records, "disc1-title1-pass2.done"));
    EXPECT_FALSE(fs::exists(out / "disc-1" / "01-clip.mpg"));
    EXPECT_FALSE(fs::exists(out / "disc-1.iso"));
}

// A folder that is not discplan-calc's to fill: refused before anything runs, left as it was.
TEST_F(MakeEncode, RefusesAFolderOfTheUsers) {
    MakeClip("clip.mkv", 2, "352x288", false, m_dir);
    struct Case {
        const char *what;
        const char *folder;
        const char *file;  // the user's file, inside the folder or the folder itself
    };
    const fs::path mine = m_dir / "mine";
    for (const Case &c : {Case{"a folder with a file", "mine/out", "mine/out/notes.txt"},
                          Case{"a file", "mine/notes.txt", "mine/notes.txt"}}) {
        SCOPED_TRACE(c.what);
        fs::create_directories((m_dir / c.file).parent_path());
        std::ofstream(m_dir / c.file) << "mine\n";
        const auto before = Listing(mine);
        const Ran made = Calc({"--media", "DVD", "--size", "12", "--unit", "MB", "--free", "0",
                               "--make", c.folder, "--source", "clip.mkv"},
                              m_dir, m_dir);
        EXPECT_EQ(made.code, 1) << made.err;
        EXPECT_NE(made.err.find(std::string("'") + c.folder + "'"), std::string::npos) << made.err;
        EXPECT_EQ(Listing(mine), before);
        EXPECT_EQ(ReadAll(m_dir / c.file), "mine\n");
        fs::remove_all(mine);
    }
}

// ffmpeg not on the PATH that the tools are looked for on.
TEST_F(MakeEncode, MissingFfmpegIsNamed) {
    MakeClip("clip.mkv", 2, "352x288", false, m_dir);
    const fs::path bin = m_dir / "bin";
    fs::create_directories(bin);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    for (const char *tool : {"ffprobe", "dvdauthor", "genisoimage", "xorriso", "vcdimager"}) {
        std::istringstream folders(path);
        for (std::string folder; std::getline(folders, folder, ':');) {
            if (!folder.empty() && fs::exists(fs::path(folder) / tool)) {
                fs::create_symlink(fs::path(folder) / tool, bin / tool);
                break;
            }
        }
    }
    const Ran made =
        Calc({"--media", "DVD", "--size", "12", "--unit", "MB", "--free", "0", "--make", "out",
              "--source", "clip.mkv"},
             m_dir, m_dir, {.environment = {{"PATH", bin.string()}}, .fileSizeLimit = {}});
    EXPECT_EQ(made.code, 1) << made.err;
    EXPECT_NE(made.err.find("pass 1 of 'clip.mkv': ffmpeg was not found"), std::string::npos)
        << made.err;
    EXPECT_EQ(Records(m_dir / "out"), std::vector<std::string>{});
    // With --json the failure is the last object of standard output, after the step that
    // started, and standard error keeps its sentence.
    const Ran json =
        Calc({"--media", "DVD", "--size", "12", "--unit", "MB", "--free", "0", "--make", "out",
              "--source", "clip.mkv", "--json"},
             m_dir, m_dir, {.environment = {{"PATH", bin.string()}}, .fileSizeLimit = {}});
    EXPECT_EQ(json.code, 1) << json.err;
    const std::vector<Json> events = Events(json.out);
    ASSERT_FALSE(events.empty()) << json.out;
    const Json &last = events.back();
    EXPECT_EQ(last.value("event", ""), "result") << json.out;
    EXPECT_EQ(last.value("ok", true), false) << json.out;
    const std::string error = last.value("error", "");
    EXPECT_NE(error.find("pass 1 of 'clip.mkv': ffmpeg was not found"), std::string::npos)
        << json.out;
    EXPECT_EQ(json.err, "discplan-calc: " + error + "\n");
}

}  // namespace
