#pragma once

// What one command (or one batch line) gives: its exit code, its JSON result, its lines and its
// sentences for standard error.

#include <string>
#include <vector>

#include "cli/Values.h"
#include "text/Message.h"

namespace cli {

// The sentences are kept as messages: the run that made the JSON in English shows them in the
// user's language.
struct Outcome {
    int code = 0;
    Json json;
    std::string lines;                  // plain output
    std::vector<text::Message> errors;  // one line each, for standard error
};

// A command that failed as a whole: exit status 1, "ok": false and the error in English in the
// JSON, the sentence for standard error.
Outcome Failed(const text::Message &error);

// A sentence of the program's own on standard error: "discplan-calc: …".
text::Message Said(const text::Message &line);

// The lines of standard error in the user's language.
std::string ErrorLines(const Outcome &outcome);

}  // namespace cli
