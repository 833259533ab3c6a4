/*
 * Runs a program through testsupport::RunProgram and reduces the result to the RunResult that the
 * rangesum tests read. A program that cannot be started raises an exception, so a returned result
 * stands for a real run. Printable makes input and output readable in failure messages.
 */
#include "RunProgram.h"

#include <cstdio>
#include <system_error>

#include "tests/support/Programs.h"

const char *RangesumProgram() {
    return RANGESUM_PROGRAM;
}

RunResult RunProgram(const char *program, std::string_view input, std::chrono::milliseconds bound) {
    testsupport::RunOptions options;
    options.input = std::string(input);
    options.bound = bound;
    const testsupport::Ran ran = testsupport::RunProgram({program}, options);
    if (ran.startError != 0) {
        throw std::system_error(ran.startError, std::generic_category(), "posix_spawn");
    }
    RunResult result;
    result.output = ran.out;
    result.endedByItself = ran.endedByItself;
    result.exited = ran.exited;
    // The code counts only after a normal exit; -1 keeps a run ended by a signal from looking like
    // exit code 0.
    result.exitCode = ran.exited ? ran.code : -1;
    result.signal = ran.signal;
    return result;
}

std::string Printable(std::string_view text, std::size_t limit) {
    std::string shown;
    for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
        // As a plain char, a byte from 0x80 up could be negative and would be printed by %x with
        // extra leading digits.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            shown += "\\n";
        } else if (c == '\\') {
            // Doubled, so a backslash in the text cannot be mistaken for the start of an escape.
            shown += "\\\\";
        } else if (c < 0x20 || c >= 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            shown += escaped;
        } else {
            shown += static_cast<char>(c);
        }
    }
    if (text.size() > limit) {
        shown += "... (" + std::to_string(text.size()) + " bytes in all)";
    }
    return shown;
}
