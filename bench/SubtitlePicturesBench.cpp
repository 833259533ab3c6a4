// A styled subtitle track on its way to a DVD, as --make draws it: a two-hour ASS script of 200
// or 2,000 lines extracted from Matroska, cut into the stretches libass draws, drawn by ffmpeg
// and reduced to four colours by the program (everything but spumux, which needs the title's
// MPEG). And the reduction alone of one drawn frame. Needs the ffmpeg program.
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

#include "handoff/SubtitlePictures.h"
#include "handoff/Subtitles.h"
#include "handoff/run/Runner.h"

extern char **environ;

namespace {

namespace fs = std::filesystem;

// Runs ffmpeg with `dir` as the child's working directory, so bare file names in `args` resolve
// there while this process stays where it is. A failure ends the whole benchmark program.
void Ffmpeg(std::vector<std::string> args, const fs::path &dir) {
    args.insert(args.begin(), {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"});
    // These pointers refer to the strings in `args`, so the fixed options are inserted first and
    // `args` must not change until the spawn. The list has to end in a null pointer.
    std::vector<char *> argv;
    for (auto &arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = 0;
    int status = 0;
    // The order matters: the child is waited for only if it was spawned, and its status is read
    // only if the wait succeeded. Death by a signal counts as failure.
    const bool ran = posix_spawnp(&pid, "ffmpeg", &actions, nullptr, argv.data(), environ) == 0 &&
                     waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
                     WEXITSTATUS(status) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!ran) {
        std::fprintf(stderr, "subtitle_pictures_bench: ffmpeg failed; is it installed?\n");
        std::exit(1);
    }
}

// Formats whole seconds as an ASS time: 3725 gives 1:02:05.00.
std::string Clock(int seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d:%02d.00", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return text;
}

// A film of one picture with `lines` two-line dialogue cues spread over two hours, some at the
// top, in italics or coloured.
fs::path Film(const fs::path &dir, int lines) {
    // The film stays in the directory between runs and is reused by name, so a change to the
    // script below takes effect only once the old file is deleted.
    const fs::path film = dir / ("film-" + std::to_string(lines) + ".mkv");
    if (fs::exists(film)) {
        return film;
    }
    std::ofstream ass(dir / "film.ass", std::ios::binary);
    ass << "[Script Info]\nScriptType: v4.00+\nPlayResX: 1920\nPlayResY: 1080\n\n[V4+ Styles]\n"
           "Format: Name, Fontname, Fontsize, PrimaryColour, OutlineColour, BorderStyle, "
           "Outline, Shadow, Alignment, MarginV\n"
           "Style: Default,DejaVu Sans,64,&H00FFFFFF,&H00000000,1,3,1,2,60\n\n[Events]\n"
           "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";
    // Whole seconds between cue starts: 36 for 200 lines, 3 for 2,000. Each cue lasts one second
    // less, but at least one. `lines` must be from 1 to 7200, since a larger number makes the step
    // 0 and starts every cue at zero.
    const int step = 7200 / lines;
    for (int i = 0; i < lines; ++i) {
        // Of each five lines, three carry an override and two keep the default style.
        const std::string look = i % 5 == 0   ? "{\\an8}"
                                 : i % 5 == 1 ? "{\\i1}"
                                 : i % 5 == 2 ? "{\\c&H00FFFF&}"
                                              : "";
        ass << "Dialogue: 0," << Clock(i * step) << "," << Clock(i * step + std::max(1, step - 1))
            << ",Default,,0,0,0,," << look << "Line " << i
            << " of the dialogue, as long as most\\Nand a second one under it\n";
    }
    // Closing writes out the buffered script before ffmpeg, a separate process, reads it.
    ass.close();
    Ffmpeg({"-f", "lavfi", "-i", "color=size=64x64:duration=1", "-i", "film.ass", "-map", "0",
            "-map", "1", "-c:v", "mpeg4", "-c:s", "ass", "-metadata:s:s:0", "language=ger",
            film.filename().string()},
           dir);
    return film;
}

// Overrides nothing; it is there because RunAll takes a progress sink.
struct Quiet : handoff::ProgressSink {};

void BM_DrawAssTrack(benchmark::State &state) {
    const fs::path dir = fs::temp_directory_path() / "discplan-subtitle-bench";
    fs::create_directories(dir);
    const int lines = static_cast<int>(state.range(0));
    const fs::path film = Film(dir, lines);
    handoff::DvdSubtitleTitle title;
    title.disc = 1;
    title.title = 1;
    title.titleName = film.filename().string();
    title.input = film.string();
    title.mpeg = "title.mpg";
    // Two hours, the span of the script, although the film's picture lasts one second.
    title.pictureMs = 7200000;
    title.frame.aspect = handoff::Aspect::SixteenNine;
    // Samples of 64:45 make a 720 x 576 frame 16:9: 720 * 64 / 45 = 1024, and 1024 / 576 = 16 / 9.
    title.frame.sampleAspectNum = 64;
    title.frame.sampleAspectDen = 45;
    std::vector<handoff::Step> steps =
        handoff::DvdSubtitleSteps(title,
                                  {{0, handoff::SubtitleTrack::Kind::Ass, "de", false, false}})
            .steps;
    // Removes whatever step is last, so this holds only while spumux ends the list.
    steps.pop_back();  // spumux
    int run = 0;
    for (auto _ : state) {
        // Each pass gets a numbered directory, emptied first in case an interrupted run left files
        // in it. The removal afterwards is kept out of the timing.
        const fs::path work = dir / ("run-" + std::to_string(run++));
        fs::remove_all(work);
        handoff::Runner runner(work);
        Quiet quiet;
        runner.RunAll(steps, quiet);
        state.PauseTiming();
        fs::remove_all(work);
        state.ResumeTiming();
    }
    state.counters["lines"] = lines;
}
// One pass for each size, so the time reported is a single run and not an average.
BENCHMARK(BM_DrawAssTrack)->Arg(200)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Two lines of lettering in a 720 x 576 frame, as libass draws them.
void BM_ReduceFrame(benchmark::State &state) {
    // Only a block of 480 x 70 pixels is drawn below; the rest of the frame keeps the default
    // pixel.
    handoff::Frame frame{720, 576, std::vector<handoff::Rgba>(720 * 576)};
    for (int y = 470; y < 540; ++y) {
        for (int x = 120; x < 600; ++x) {
            // Strokes are 3 x 4 pixel blocks on diagonals and take precedence over edges. In row
            // 470, x = 126 is a stroke (42 + 117 = 159, divisible by 3), x = 125 an edge (595 is
            // divisible by 7), and x = 120 neither, so being even it gets alpha 140.
            const bool stroke = (x / 3 + y / 4) % 3 == 0;
            const bool edge = (x + y) % 7 == 0;
            frame.pixels[static_cast<std::size_t>(y * 720 + x)] =
                stroke ? handoff::Rgba{255, 255, 255, 255}
                : edge ? handoff::Rgba{20, 20, 20, 255}
                       : handoff::Rgba{0, 0, 0, static_cast<std::uint8_t>(x % 2 ? 0 : 140)};
        }
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(handoff::ReduceToFourColours(frame));
    }
}
BENCHMARK(BM_ReduceFrame)->Unit(benchmark::kMillisecond);

}  // namespace
