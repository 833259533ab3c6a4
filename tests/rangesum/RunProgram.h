#pragma once

#include <chrono>
#include <string>
#include <string_view>

// The built rangesum program.
const char *RangesumProgram();

struct RunResult {
    std::string output;          // all that the program wrote to standard output
    bool endedByItself = false;  // false: killed at the time bound or for runaway output
    bool exited = false;         // ended through exit, not by a signal
    int exitCode = -1;
    int signal = 0;
};

// Runs `program` with `input` as its whole standard input (closed after the last byte) and
// collects its standard output. A run that outlives `bound`, or writes more than 64 MiB, is
// killed, so no caller can hang or run out of memory. The default bound is far above a normal
// run (a few pauses), even under the sanitizers.
RunResult RunProgram(const char *program, std::string_view input,
                     std::chrono::milliseconds bound = std::chrono::seconds(10));

// `text` with control and non-ASCII bytes escaped, cut after `limit` bytes, for messages.
std::string Printable(std::string_view text, std::size_t limit = 400);
