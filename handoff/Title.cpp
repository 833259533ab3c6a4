#include "handoff/Title.h"

namespace handoff {

std::string MenuName(const Title &title) {
    if (!title.name.empty()) {
        return title.name;
    }
    std::string name = title.file.substr(title.file.find_last_of('/') + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        name.resize(dot);
    }
    return name;
}

}  // namespace handoff
