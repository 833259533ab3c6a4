/*
 * Packs a failure into an Outcome: the JSON takes the English text at once, while the prefixed
 * message is put into the user's language only when ErrorLines joins the lines.
 */
#include "cli/Outcome.h"

namespace cli {

Outcome Failed(const text::Message &error) {
    Outcome outcome;
    outcome.code = 1;
    outcome.json["ok"] = false;
    outcome.json["error"] = error.English();
    outcome.errors.push_back(Said(error));
    return outcome;
}

text::Message Said(const text::Message &line) {
    return text::Fixed("discplan-calc: %1", {line});
}

std::string ErrorLines(const Outcome &outcome) {
    std::string lines;
    for (const text::Message &line : outcome.errors) {
        lines += line.Local() + "\n";
    }
    return lines;
}

}  // namespace cli
