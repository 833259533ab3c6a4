#pragma once

// One run of the engine over the options: the controls that remember what the run wrote, the
// steps it recorded, and the inputs the options set.

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/CalcOptions.h"
#include "calc/StepRecorder.h"
#include "calc/TextControls.h"

namespace discplan::calccmd {

using calc::Control;

// The controls as texts, remembering which of them this run wrote.
class RunControls : public calc::TextControls {
  public:
    // The separator the engine reads with; the texts this run starts from are written with it.
    explicit RunControls(const std::string &decimalSeparator) : TextControls(decimalSeparator) {}

    void SetText(Control control, const std::string &text) override {
        m_written.insert(control);
        TextControls::SetText(control, text);
    }
    bool Written(Control control) const { return m_written.count(control) != 0; }
    void ForgetWrites() { m_written.clear(); }

  private:
    std::set<Control> m_written;
};

struct Step {
    std::string step;
    double value;
    std::string unit;
};

class StepList : public calc::StepRecorder {
  public:
    void Record(std::string_view step, double value, std::string_view unit) override {
        steps.push_back({std::string(step), value, std::string(unit)});
    }
    std::vector<Step> steps;
};

// One run of the engine over the inputs of the options, from the window's stored texts.
struct Run {
    explicit Run(const std::string &decimalSeparator) : controls(decimalSeparator) {}
    RunControls controls;
    StepList steps;
};

// The options that set an input's text, with the input.
inline const std::pair<const char *, Control> kInputs[] = {
    {"duration", Control::DurationEdit}, {"audio", Control::AudioBox},
    {"tracks", Control::NumTracksEdit},  {"size", Control::SizeEdit},
    {"discs", Control::NumDisksEdit},    {"free", Control::FreeSpaceEdit},
};

// The controls set up as the options say; throws UsageError for a choice no list holds.
void Prepare(const Options &options, RunControls &controls);

// Runs the engine over the prepared controls, recording the steps when `explain` is set.
void Calculate(Run &run, const std::string &separator, bool explain);

}  // namespace discplan::calccmd
