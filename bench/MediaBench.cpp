// The media reader on files of more than 1 GB: the running time must come from the headers and
// the end, so the bytes that pass through our AVIOContext stay a few MB whatever the size.
// The files are made here with the ffmpeg program, as sparse files: a real start, a hole of
// zeros and a real end, so they cost no disc space and little time to make.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "media/Reader.h"

extern char **environ;

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kHole = std::int64_t{1} << 30;

void Ffmpeg(std::vector<std::string> args) {
    args.insert(args.begin(), {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"});
    std::vector<char *> argv;
    for (auto &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = 0;
    if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "media_bench: ffmpeg failed; is it installed?\n");
        std::exit(1);
    }
}

// head, then a hole, then tail, into one file.
void Join(const fs::path &head, const fs::path &tail, const fs::path &out) {
    fs::copy_file(head, out, fs::copy_options::overwrite_existing);
    const auto at = static_cast<std::uintmax_t>(fs::file_size(head) + kHole);
    fs::resize_file(out, at);
    std::ifstream in(tail, std::ios::binary);
    std::ofstream(out, std::ios::binary | std::ios::in | std::ios::ate) << in.rdbuf();
}

class Files {
  public:
    Files()
        : dir_(fs::temp_directory_path() / ("discplan-media-bench-" + std::to_string(getpid()))) {
        fs::create_directories(dir_);
        const std::string picture = "testsrc=size=320x240:rate=25:duration=10";
        const std::string tone = "sine=sample_rate=48000:duration=10";
        // A DVD program stream whose end is stamped more than two hours after its start.
        for (const auto &[name, offset] :
             {std::pair{"head.mpg", "0"}, std::pair{"tail.mpg", "7200"}})
            Ffmpeg({"-f",
                    "lavfi",
                    "-i",
                    picture,
                    "-f",
                    "lavfi",
                    "-i",
                    tone,
                    "-c:v",
                    "mpeg2video",
                    "-b:v",
                    "2M",
                    "-c:a",
                    "ac3",
                    "-b:a",
                    "192k",
                    "-output_ts_offset",
                    offset,
                    "-f",
                    "dvd",
                    (dir_ / name).string()});
        Join(dir_ / "head.mpg", dir_ / "tail.mpg", dir_ / "large.mpg");
        // A bare AC-3 stream: its running time follows from its size and bitrate.
        Ffmpeg({"-f", "lavfi", "-i", tone, "-c:a", "ac3", "-b:a", "192k",
                (dir_ / "part.ac3").string()});
        Join(dir_ / "part.ac3", dir_ / "part.ac3", dir_ / "large.ac3");
    }
    ~Files() { fs::remove_all(dir_); }
    std::string operator[](const char *name) const { return (dir_ / name).string(); }

  private:
    fs::path dir_;
};

const Files &Made() {
    static const Files files;
    return files;
}

void ReadLarge(benchmark::State &state, const char *name) {
    const std::string path = Made()[name];
    media::ReadStats stats;
    media::FileInfo info;
    for (auto _ : state) {
        info = media::ReadFile(path, {}, &stats);
        benchmark::DoNotOptimize(info.microseconds);
    }
    state.counters["file_MB"] = static_cast<double>(fs::file_size(path)) / 1e6;
    state.counters["read_MB"] = static_cast<double>(stats.bytesRead) / 1e6;
    state.counters["seeks"] = stats.seeks;
    state.counters["running_time_s"] = static_cast<double>(info.microseconds) / 1e6;
    state.counters["estimated"] = info.estimated ? 1 : 0;
}

void LargeProgramStream(benchmark::State &state) {
    ReadLarge(state, "large.mpg");
}
void LargeBareAc3(benchmark::State &state) {
    ReadLarge(state, "large.ac3");
}
BENCHMARK(LargeProgramStream)->Unit(benchmark::kMillisecond);
BENCHMARK(LargeBareAc3)->Unit(benchmark::kMillisecond);

}  // namespace
