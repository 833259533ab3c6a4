#pragma once

// The application's title: the caption of its message boxes.

#include <QString>

namespace platform {

// The program file's name without its folder, cut at its first ".", with every letter after
// the first in lower case: "/opt/x/DiscPlan.Bin" gives "Discplan".
QString ApplicationTitleFromPath(const QString &programFile);
QString ApplicationTitle();

}  // namespace platform
