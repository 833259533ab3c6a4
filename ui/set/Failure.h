#pragma once

// A failure of a run in the user's language. The runner's own failures are sentences already;
// a system error that reaches the window gets a sentence of ours with the system's detail after
// it, rather than the library's English.

#include <QString>

#include <exception>

namespace discplan {

QString FailureText(const std::exception &failure);

}  // namespace discplan
