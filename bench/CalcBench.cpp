/*
 * Times the calculation engine as a whole, its extended arithmetic on two number formats, and its
 * text conversions alone. The arithmetic benchmarks share one list of operations, recorded through
 * calc::extObserver by whichever runs first, and Replay repeats that list on the chosen type.
 * DoNotOptimize keeps the compiler from dropping results that nothing reads.
 */
#include <benchmark/benchmark.h>

#include <cfloat>
#include <vector>

#include "calc/Conversions.h"
#include "calc/Engine.h"
#include "calc/Extended.h"
#include "calc/Float80.h"
#include "calc/TextControls.h"

namespace {

// Controls and engine are built outside the loop, so their construction is not timed and each pass
// starts from the controls as the previous one left them.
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
    // One of + - * /; Replay treats any other value as a rounding of `a` to double and ignores
    // `b`.
    char operation;
    calc::Float80 a, b;
};
std::vector<Step> recorded;

const std::vector<Step> &RecalculationSteps() {
    if (recorded.empty()) {
        calc::TextControls controls;
        calc::Engine engine(controls, ".");
        // The observer is set after the engine is built, so only arithmetic done by
        // CalculateBitrate is recorded. The lambda captures nothing and appends to the
        // namespace-level vector.
        calc::extObserver = [](char operation, calc::Float80 a, calc::Float80 b, calc::Float80) {
            recorded.push_back({operation, a, b});
        };
        engine.CalculateBitrate();
        // Cleared before returning, so that the portable replay and the other benchmarks do not
        // add to the list.
        calc::extObserver = nullptr;
    }
    return recorded;
}

// Replays recorded operations on one arithmetic type; `store` rounds a value to double.
template <typename T, typename Store>
void Replay(benchmark::State &state, const std::vector<Step> &recordedSteps,
            T (*convert)(calc::Float80), Store store) {
    struct Replayed {
        char operation;
        T a, b;
    };
    // Operands are converted before the timed loop, which leaves only the arithmetic and the
    // switch in the measurement.
    std::vector<Replayed> steps;
    for (const Step &step : recordedSteps) {
        steps.push_back({step.operation, convert(step.a), convert(step.b)});
    }
    for (auto _ : state) {
        for (const Replayed &step : steps) {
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
                    benchmark::DoNotOptimize(store(step.a));
                    break;
            }
        }
    }
    // Operations in one pass: dividing the time per iteration by this gives the mean cost of one.
    state.counters["operations"] = static_cast<double>(steps.size());
}

void RecalculationArithmeticPortable(benchmark::State &state) {
    // The type is named explicitly because it cannot be deduced from a lambda; once it is fixed,
    // the lambda converts to the function pointer.
    Replay<calc::Float80>(
        state, RecalculationSteps(), [](calc::Float80 v) { return v; },
        [](calc::Float80 v) { return v.ToDouble(); });
}
BENCHMARK(RecalculationArithmeticPortable);

#if LDBL_MANT_DIG == 64
// Built only where long double has a 64-bit mantissa, as the x87 format does.
void RecalculationArithmeticX87(benchmark::State &state) {
    Replay<long double>(state, RecalculationSteps(), calc::ToLongDouble,
                        [](long double v) { return static_cast<double>(v); });
}
BENCHMARK(RecalculationArithmeticX87);
#endif

void WholeFromText(benchmark::State &state) {
    // Two leading blanks, then the largest signed 32-bit value.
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
    // Covers a sign, a fraction and a large negative exponent; the value, about -1.23e-297, is
    // still within a double's normal range.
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
