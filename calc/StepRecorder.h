#pragma once

#include <string_view>

namespace calc {

// Receives the engine's intermediate values, one step at a time, in the order the engine works
// them out: the very numbers the results are made of, with their units. The engine calls it
// only when one is set; without one it records nothing and builds no texts.
class StepRecorder {
  public:
    virtual ~StepRecorder() = default;
    virtual void Record(std::string_view step, double value, std::string_view unit) = 0;
};

}  // namespace calc
