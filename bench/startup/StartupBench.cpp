// Times process start to the first shown window, and the peak memory, for Discplan and for a
// minimal Qt window program. Usage: startup_bench [runs]  (QT_QPA_PLATFORM decides the display)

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
    double ms;
    long peakKb;
};

bool RunOnce(const char *program, Sample &sample) {
    int out[2];
    if (pipe(out) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char *argv[] = {const_cast<char *>(program), nullptr};
    timespec start{};
    clock_gettime(CLOCK_REALTIME, &start);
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
        text.append(buffer, n);
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (text.empty())
        return false;
    const double shown = std::strtod(text.c_str(), nullptr);
    sample.ms = (shown - (start.tv_sec + start.tv_nsec / 1e9)) * 1000.0;
    sample.peakKb = usage.ru_maxrss;
    return true;
}

void Report(const char *name, const char *program, int runs) {
    std::vector<double> times;
    long peak = 0;
    for (int i = 0; i < runs; ++i) {
        Sample s{};
        if (!RunOnce(program, s)) {
            std::printf("%-10s failed to run %s\n", name, program);
            return;
        }
        times.push_back(s.ms);
        peak = std::max(peak, s.peakKb);
    }
    std::sort(times.begin(), times.end());
    std::printf(
        "%-10s first window after %7.1f ms (median of %d, min %.1f, max %.1f); peak %ld KB\n", name,
        times[times.size() / 2], runs, times.front(), times.back(), peak);
}

}  // namespace

int main(int argc, char **argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    Report("discplan", DISCPLAN_STARTUP_PROBE, runs);
    Report("minimal", MINIMAL_STARTUP_PROBE, runs);
    return 0;
}
