#pragma once

#include "text/Message.h"

namespace calc {

// Receives the engine's intermediate values, one step at a time, in the order the engine works
// them out: the very numbers the results are made of, with their units, as messages that can be
// shown in English or in the user's language. The engine calls it only when one is set; without
// one it records nothing and builds no texts.
class StepRecorder {
  public:
    virtual ~StepRecorder() = default;
    virtual void Record(const text::Message &step, double value, const text::Message &unit) = 0;
};

}  // namespace calc
