#pragma once

#include <QString>

namespace platform {

// Hands a web or "mailto:" address to the user's default program. The address goes over
// unchanged (a doubled slash in its path stays doubled) and never through a shell command;
// whether a program could be started is not reported.
void OpenUrl(const QString &target);

}  // namespace platform
