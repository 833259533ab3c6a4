// The set planner: a hundred titles onto few or many discs. The split searches the longest disc's
// running time and plans each disc once, so the cost grows with the titles, not with the discs.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "calc/Media.h"
#include "handoff/SetPlan.h"

namespace {

// A hundred titles of one to three minutes, of uneven lengths: a DVD holds all of them.
std::vector<handoff::Title> HundredTitles() {
    std::vector<handoff::Title> titles;
    std::uint32_t state = 12345;
    for (int i = 0; i < 100; ++i) {
        state = state * 1664525U + 1013904223U;
        titles.push_back({"title " + std::to_string(i + 1) + ".mkv",
                          60'000 + static_cast<std::int64_t>(state % 120'000)});
    }
    return titles;
}

handoff::SetInputs Dvd() {
    handoff::SetInputs inputs;
    inputs.media = calc::MediaId::DVD;
    inputs.controls.LoadPreset(static_cast<int>(calc::MediaId::DVD));
    return inputs;
}

void PlanHundredTitles(benchmark::State &state) {
    const std::vector<handoff::Title> titles = HundredTitles();
    const handoff::SetInputs inputs = Dvd();
    const int discs = static_cast<int>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(handoff::PlanOnDiscs(titles, inputs, discs));
    }
}
// Two discs at the fewest: a DVD holds at most 99 titles.
BENCHMARK(PlanHundredTitles)->Arg(2)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

// The fewest discs that reach a bitrate grow one title at a time.
void FewestDiscsForHundredTitles(benchmark::State &state) {
    const std::vector<handoff::Title> titles = HundredTitles();
    const handoff::SetInputs inputs = Dvd();
    for (auto _ : state) {
        benchmark::DoNotOptimize(handoff::PlanFewestDiscs(titles, inputs, 6000));
    }
}
BENCHMARK(FewestDiscsForHundredTitles)->Unit(benchmark::kMillisecond);

}  // namespace
