#pragma once

// What a drag carries, for the windows that take dropped files.

#include <string>
#include <vector>

class QMimeData;

namespace platform {

// The local files a drag carries, as the system names them; empty when it carries anything
// else, a remote address included, so that such a drag is not taken at all.
std::vector<std::string> LocalFiles(const QMimeData *data);

}  // namespace platform
