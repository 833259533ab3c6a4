#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/Command.h"

namespace {

int Run(const std::vector<std::string> &args, const std::string &input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    return cli::RunCalcCommand(args, ".", in, out, err);
}

// Up to 99 plain runs, one for each number of discs.
void SolveDiscs(benchmark::State &state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            Run({"--duration", "600", "--solve", "discs", "--bitrate", "8000", "--json"}));
    }
}
BENCHMARK(SolveDiscs)->Unit(benchmark::kMicrosecond);

// A widening then halving search over whole seconds.
void SolveDuration(benchmark::State &state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(Run({"--solve", "duration", "--bitrate", "5000", "--json"}));
    }
}
BENCHMARK(SolveDuration)->Unit(benchmark::kMicrosecond);

// A season of episodes: 10 000 lines of varied inputs, every tenth with the step list.
void Batch10000Lines(benchmark::State &state) {
    const char *media[] = {"DVD", "cDVD", "SVCD", "DivX"};
    std::string input;
    for (int i = 0; i < 10000; ++i) {
        input += std::string("{\"media\": \"") + media[i % 4] + "\", \"duration\": \"" +
                 std::to_string(20 + i % 160) + "\", \"tracks\": " + std::to_string(1 + i % 3) +
                 (i % 10 == 0 ? ", \"explain\": true" : "") + "}\n";
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(Run({"--batch"}, input));
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(Batch10000Lines)->Unit(benchmark::kMillisecond);

}  // namespace
