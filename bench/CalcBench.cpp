#include <benchmark/benchmark.h>

#include <cfloat>
#include <vector>

#include "calc/Conversions.h"
#include "calc/Engine.h"
#include "calc/Extended.h"
#include "calc/Float80.h"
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

// The extended arithmetic of one full recalculation, recorded once, then replayed on the
// portable format and on the x87: the part of the recalculation that the format decides.
struct Step {
    char operation;
    calc::Float80 a, b;
};
std::vector<Step> recorded;

const std::vector<Step> &RecalculationSteps() {
    if (recorded.empty()) {
        calc::TextControls controls;
        calc::Engine engine(controls, ".");
        calc::extObserver = [](char operation, calc::Float80 a, calc::Float80 b, calc::Float80) {
            recorded.push_back({operation, a, b});
        };
        engine.CalculateBitrate();
        calc::extObserver = nullptr;
    }
    return recorded;
}

void RecalculationArithmeticPortable(benchmark::State &state) {
    const std::vector<Step> &steps = RecalculationSteps();
    for (auto _ : state) {
        for (const Step &step : steps) {
            switch (step.operation) {
                case '+':
                    benchmark::DoNotOptimize(step.a + step.b);
                    break;
                case '-':
                    benchmark::DoNotOptimize(step.a - step.b);
                    break;
                case '*':
                    benchmark::DoNotOptimize(step.a * step.b);
                    break;
                case '/':
                    benchmark::DoNotOptimize(step.a / step.b);
                    break;
                default:
                    benchmark::DoNotOptimize(step.a.ToDouble());
                    break;
            }
        }
    }
    state.counters["operations"] = static_cast<double>(steps.size());
}
BENCHMARK(RecalculationArithmeticPortable);

#if LDBL_MANT_DIG == 64
void RecalculationArithmeticX87(benchmark::State &state) {
    struct HardwareStep {
        char operation;
        long double a, b;
    };
    std::vector<HardwareStep> steps;
    for (const Step &step : RecalculationSteps()) {
        steps.push_back({step.operation, calc::ToLongDouble(step.a), calc::ToLongDouble(step.b)});
    }
    for (auto _ : state) {
        for (const HardwareStep &step : steps) {
            switch (step.operation) {
                case '+':
                    benchmark::DoNotOptimize(step.a + step.b);
                    break;
                case '-':
                    benchmark::DoNotOptimize(step.a - step.b);
                    break;
                case '*':
                    benchmark::DoNotOptimize(step.a * step.b);
                    break;
                case '/':
                    benchmark::DoNotOptimize(step.a / step.b);
                    break;
                default:
                    benchmark::DoNotOptimize(static_cast<double>(step.a));
                    break;
            }
        }
    }
    state.counters["operations"] = static_cast<double>(steps.size());
}
BENCHMARK(RecalculationArithmeticX87);
#endif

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
