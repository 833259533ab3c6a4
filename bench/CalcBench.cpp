#include <benchmark/benchmark.h>

#include "calc/Conversions.h"
#include "calc/Engine.h"
#include "calc/TextControls.h"

namespace {

void FullRecalculationDvd(benchmark::State &state) {
    calc::TextControls controls;
    calc::Engine engine(controls, ".");
    for (auto _ : state) {
        engine.CalculateBitrate();
        benchmark::DoNotOptimize(controls.Text(calc::Control::BitrateBitsEdit));
    }
}
BENCHMARK(FullRecalculationDvd);

void WholeFromText(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(calc::WholeFromText("  2147483647"));
}
BENCHMARK(WholeFromText);

void DecimalFromText(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(calc::DecimalFromText("4.375", "."));
}
BENCHMARK(DecimalFromText);

void DecimalFromTextWithExponent(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(calc::DecimalFromText("-1234.5678e-300", "."));
}
BENCHMARK(DecimalFromTextWithExponent);

void TruncateAndText(benchmark::State &state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(calc::WholeToText(calc::TruncateToWhole(6548308.75)));
    }
}
BENCHMARK(TruncateAndText);

}  // namespace
