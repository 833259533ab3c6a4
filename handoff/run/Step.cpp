#include "handoff/run/Step.h"

namespace handoff {

std::string Step::Key() const {
    static constexpr const char *kKindNames[] = {"pass1", "pass2", "author", "image"};
    std::string key;
    if (disc > 0) {
        key += "disc" + std::to_string(disc) + "-";
    }
    if (title > 0) {
        key += "title" + std::to_string(title) + "-";
    }
    return key + kKindNames[static_cast<int>(kind)];
}

}  // namespace handoff
