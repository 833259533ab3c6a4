// Times process start to the first complete frame of the main window, and the peak resident
// memory, for Discplan and for a minimal Qt window program (a label and an edit field), run
// alternately; then times the first opening of the About window.
//
//   startup_bench [runs [discplan-probe minimal-probe]]
//   (default 21 runs of the probes built beside it; QT_QPA_PLATFORM decides the display, as for
//   any Qt program; other probes compare another build)

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

extern char **environ;

namespace {

struct Sample {
    double value;  // ms: to the first frame, or as the program printed it
    long peakKb;
};

double Now() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Runs `program` once. With `printsTime` the program prints the wall-clock time of its first
// frame; otherwise it prints a duration in ms itself.
bool RunOnce(const char *program, const char *option, bool printsTime, Sample &sample) {
    int out[2];
    if (pipe(out) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char *argv[] = {const_cast<char *>(program), const_cast<char *>(option), nullptr};
    const double start = Now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return false;
    }
    std::string text;
    char buffer[128];
    ssize_t n = 0;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (text.empty() || !WIFEXITED(status))
        return false;
    const double printed = std::strtod(text.c_str(), nullptr);
    sample.value = printsTime ? (printed - start) * 1000.0 : printed;
    sample.peakKb = usage.ru_maxrss;
    return true;
}

template <typename T>
T Median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Series {
    const char *name;
    std::vector<double> ms;
    std::vector<long> peakKb;

    void Print(const char *what) const {
        std::printf(
            "%-9s %s: median %7.1f ms (min %.1f, max %.1f, %zu runs); peak RSS median %ld KB "
            "(max %ld KB)\n",
            name, what, Median(ms), *std::min_element(ms.begin(), ms.end()),
            *std::max_element(ms.begin(), ms.end()), ms.size(), Median(peakKb),
            *std::max_element(peakKb.begin(), peakKb.end()));
    }
};

}  // namespace

int main(int argc, char **argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    const char *discplanProbe = argc > 3 ? argv[2] : DISCPLAN_STARTUP_PROBE;
    const char *minimalProbe = argc > 3 ? argv[3] : MINIMAL_STARTUP_PROBE;
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    std::printf("platform %s, %d alternating runs each, after one unmeasured run of each\n",
                platform != nullptr ? platform : "(Qt's default)", runs);

    Series discplan{"discplan", {}, {}};
    Series minimal{"minimal", {}, {}};
    Sample s{};
    // One unmeasured run of each fills the file cache.
    if (!RunOnce(discplanProbe, nullptr, true, s) || !RunOnce(minimalProbe, nullptr, true, s)) {
        std::printf("failed to run the probes\n");
        return 1;
    }
    for (int i = 0; i < runs; ++i) {
        for (Series *series : {&discplan, &minimal}) {
            const char *program = series == &discplan ? discplanProbe : minimalProbe;
            if (!RunOnce(program, nullptr, true, s)) {
                std::printf("%s failed to run\n", program);
                return 1;
            }
            series->ms.push_back(s.value);
            series->peakKb.push_back(s.peakKb);
        }
    }
    discplan.Print("first complete frame");
    minimal.Print("first complete frame");
    std::printf("ratio    first frame %.2f x minimal; peak RSS %+.1f MB over minimal\n",
                Median(discplan.ms) / Median(minimal.ms),
                static_cast<double>(Median(discplan.peakKb) - Median(minimal.peakKb)) / 1024.0);

    Series about{"about", {}, {}};
    for (int i = 0; i < runs; ++i) {
        if (!RunOnce(discplanProbe, "--about", false, s)) {
            std::printf("the About probe failed to run\n");
            return 1;
        }
        about.ms.push_back(s.value);
        about.peakKb.push_back(s.peakKb);
    }
    about.Print("first opening to its first complete frame");
    return 0;
}
