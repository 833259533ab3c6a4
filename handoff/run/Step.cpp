/*
 * Joins a step's disc, title, kind and part into its record's name.
 */
#include "handoff/run/Step.h"

#include <filesystem>

namespace handoff {

std::string Step::Key() const {
    // Indexed by StepKind's value, so it must keep the enum's order.
    static constexpr const char *kKindNames[] = {"pass1", "pass2", "author",
                                                 "image", "menu",  "subtitle"};
    std::string key;
    if (disc > 0) {
        key += "disc" + std::to_string(disc) + "-";
    }
    if (title > 0) {
        key += "title" + std::to_string(title) + "-";
    }
    if (kind == StepKind::Menu && !outputs.empty()) {
        // Folder and extension are dropped, so one disc's menu outputs differing only there would
        // clash in CheckAllSteps.
        return key + std::filesystem::path(outputs.front()).stem().string();
    }
    key += kKindNames[static_cast<int>(kind)];
    return part.empty() ? key : key + "-" + part;
}

}  // namespace handoff
