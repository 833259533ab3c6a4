#pragma once

// One run of the engine over the options: the controls as texts, the numbers and failures the
// run hands out, and the steps it recorded.

#include <string>
#include <string_view>
#include <vector>

#include "calc/Results.h"
#include "calc/StepRecorder.h"
#include "calc/TextControls.h"
#include "cli/Options.h"
#include "text/Message.h"

namespace cli {

using calc::Control;

struct Step {
    text::Message step;
    double value;
    text::Message unit;
};

class StepList : public calc::StepRecorder {
  public:
    void Record(const text::Message &step, double value, const text::Message &unit) override {
        steps.push_back({step, value, unit});
    }
    std::vector<Step> steps;
};

// One run of the engine over the inputs of the options, from the window's stored texts. The
// controls' texts are made with the separator the engine reads with.
struct Run {
    explicit Run(const std::string &decimalSeparator) : controls(decimalSeparator) {}
    calc::TextControls controls;
    calc::Results results;
    StepList steps;
};

// The controls set up as the options say; throws UsageError for a choice no list holds.
void Prepare(const Options &options, calc::TextControls &controls);

// A step as a line of --explain, its number with the user's decimal symbol like every number
// typed.
std::string StepLine(const Step &step, const std::string &separator);

// Runs the engine over the prepared controls, recording the steps when `explain` is set.
void Calculate(Run &run, const std::string &separator, bool explain);

// Whether the run's plan leaves room for video: it ran through, over a running time above
// zero, with space left once the audio, the overhead and the space kept free are counted.
// Empty when the run did not get that far.
std::optional<bool> Fits(const calc::Results &results);

// Why a plan that ran through is no plan, in one sentence; empty when it fits.
text::Message FitProblem(const calc::Results &results);

}  // namespace cli
