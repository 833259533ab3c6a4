#pragma once

// Why a run of steps stopped, kept as a sentence until it is shown: in English for what scripts
// read, in the user's language for a person.

#include <stdexcept>
#include <utility>

#include "text/Message.h"

namespace handoff {

class RunError : public std::runtime_error {
  public:
    explicit RunError(text::Message sentence)
        : std::runtime_error(sentence.English()), m_sentence(std::move(sentence)) {}

    const text::Message &Sentence() const { return m_sentence; }

  private:
    text::Message m_sentence;
};

// The run was cancelled; the steps finished before are kept.
class RunCancelled : public RunError {
  public:
    using RunError::RunError;
};

}  // namespace handoff
