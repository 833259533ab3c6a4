#pragma once

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "calc/Controls.h"
#include "text/Message.h"
#include "text/Translate.h"

namespace calc {

// The failures of the calculation. Each carries the message the user sees.
class Exception : public std::exception {
  public:
    // `said` is the message as a pattern and its arguments, for output in two languages.
    Exception(std::string message, text::Message said)
        : Message(std::move(message)), Said(std::move(said)) {}
    const char *what() const noexcept override { return Message.c_str(); }

    std::string Message;
    text::Message Said;
    // The control whose text was being read when the failure happened, when it was a reading.
    std::optional<Control> control;
};

// The text a failure is shown with: its message, with a period added when the message ends in
// a character that sorts after "." (so "abc" shows "abc.", while "abc." or "abc!" stay).
inline std::string ReportMessage(const std::string &message) {
    return text::WithPeriod(message);
}

class EConvertError : public Exception {
  public:
    using Exception::Exception;
};

// Floating-point failures carry the name of their kind as their message; a translation, where
// the message is shown, says in words what the name means.
class EOverflow : public Exception {
  public:
    // TRANSLATORS: The name of a failure of the calculation: a number grew too large. The name in
    // parentheses may follow the translation, as "Overflow (EOverflow)".
    EOverflow() : Exception(text::TrNoop("EOverflow"), text::Say("EOverflow")) {}
};

class EZeroDivide : public Exception {
  public:
    // TRANSLATORS: The name of a failure of the calculation: a division by zero. The name in
    // parentheses may follow the translation.
    EZeroDivide() : Exception(text::TrNoop("EZeroDivide"), text::Say("EZeroDivide")) {}
};

class EInvalidOp : public Exception {
  public:
    // TRANSLATORS: The name of a failure of the calculation: an invalid floating-point operation.
    // The name in parentheses may follow the translation.
    EInvalidOp() : Exception(text::TrNoop("EInvalidOp"), text::Say("EInvalidOp")) {}
};

}  // namespace calc
