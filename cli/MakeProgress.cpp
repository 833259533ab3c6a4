/*
 * Turns what a running make reports into text on one stream, in the style chosen at construction:
 * JSON objects, whole lines, or a single terminal line drawn over again. The terminal style writes
 * without a newline and notes that in m_lineOpen. Done ends such a line and clears the flag, so
 * anything that needs a line of its own calls Done first. Each write is flushed, so a reader on a
 * pipe sees an event as it happens.
 */
#include "cli/MakeProgress.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include <nlohmann/json.hpp>

#include "text/Message.h"
#include "text/Quantity.h"
#include "text/Translate.h"

namespace cli {

namespace {

using text::Say;
using text::Verbatim;

// The step's word in the JSON events, which stays the same in every language. The switch has no
// default, so compilers that check enums can warn when a new kind lacks a word.
const char *KindName(handoff::StepKind kind) {
    switch (kind) {
        case handoff::StepKind::Pass1:
            return "pass1";
        case handoff::StepKind::Pass2:
            return "pass2";
        case handoff::StepKind::Author:
            return "author";
        case handoff::StepKind::Image:
            return "image";
        case handoff::StepKind::Menu:
            return "menu";
        case handoff::StepKind::Subtitle:
            return "subtitle";
    }
    return "";
}

// The time left, to the whole second.
text::Message TimeLeft(double seconds) {
    // A negative estimate shows as zero; 59.6 seconds rounds to 60.
    return text::Clock(std::chrono::seconds(std::llround(std::max(seconds, 0.0))));
}

}  // namespace

std::string MakeProgress::What(const handoff::Step &step) const {
    return handoff::DescribeStep(step, m_discs, m_titles).Local();
}

void MakeProgress::Event(const handoff::Step &step, const char *status) {
    // Title 0 means the step belongs to no single title and is written as null.
    nlohmann::ordered_json event{{"event", "step"},
                                 {"status", status},
                                 {"disc", step.disc},
                                 {"title", step.title == 0 ? nlohmann::ordered_json(nullptr)
                                                           : nlohmann::ordered_json(step.title)},
                                 {"step", KindName(step.kind)},
                                 // Tells apart a disc's several steps of a kind (its menu's).
                                 {"key", step.Key()}};
    // Indent -1 keeps the object on one line. The replace handler swaps invalid UTF-8 for a
    // substitute character, where the default one would throw.
    m_stream << event.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n'
             << std::flush;
}

void MakeProgress::StepStarted(const handoff::Step &step) {
    if (m_style == ProgressStyle::Json) {
        Event(step, "started");
    } else if (m_style == ProgressStyle::Lines) {
        m_stream << What(step) << '\n' << std::flush;
    } else {
        // The carriage return goes back over the old line, and the escape sequence erases what a
        // longer one left behind.
        m_stream << '\r' << What(step) << "\x1b[K" << std::flush;
        m_lineOpen = true;
    }
}

void MakeProgress::StepProgress(const handoff::Step &step,
                                const handoff::ProgressEstimate &estimate) {
    if (m_style != ProgressStyle::Terminal || !estimate.fraction) {
        return;
    }
    // A few redraws a second are enough for a person and cheap for the terminal.
    const auto now = std::chrono::steady_clock::now();
    // Updates at 0, 150 and 250 ms draw the first and the third. A fraction of 1 is drawn
    // regardless, so the end isn't lost to the limit.
    if (now - m_lastDraw < std::chrono::milliseconds(200) && *estimate.fraction < 1) {
        return;
    }
    m_lastDraw = now;
    // The cast cuts off decimals: 0.999 shows as 99.
    const std::string percent = std::to_string(static_cast<int>(*estimate.fraction * 100));
    const std::string line =
        // TRANSLATORS: %1 names the step, %2 is the percentage done, %3 the time left
        // (hours:minutes:seconds).
        estimate.secondsLeft ? Say("%1: %2 %, %3 left", {Verbatim(What(step)), Verbatim(percent),
                                                         TimeLeft(*estimate.secondsLeft)})
                                   .Local()
                             // TRANSLATORS: %1 names the step, %2 is the percentage done.
                             : Say("%1: %2 %", {Verbatim(What(step)), Verbatim(percent)}).Local();
    m_stream << '\r' << line << "\x1b[K" << std::flush;
    m_lineOpen = true;
}

// Outside JSON nothing is written; a terminal keeps the step's line until the next output replaces
// or ends it.
void MakeProgress::StepFinished(const handoff::Step &step) {
    if (m_style == ProgressStyle::Json) {
        Event(step, "finished");
    }
}

void MakeProgress::StepSkipped(const handoff::Step &step) {
    if (m_style == ProgressStyle::Json) {
        Event(step, "skipped");
    } else {
        // Without this the sentence would run on from the open terminal line.
        Done();
        // TRANSLATORS: %1 names a step that an earlier run of the same command finished.
        m_stream << Say("%1: already made", {Verbatim(What(step))}).Local() << '\n' << std::flush;
    }
}

void MakeProgress::Told(const text::Message &message) {
    const std::string sentence = message.Local();
    if (m_style == ProgressStyle::Json) {
        m_stream << nlohmann::ordered_json{{"event", "mend"}, {"message", sentence}}.dump(
                        -1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
                 << '\n'
                 << std::flush;
        return;
    }
    Done();
    m_stream << sentence << '\n' << std::flush;
}

// Does nothing when no line is open, so it can be called in any style and repeatedly.
void MakeProgress::Done() {
    if (m_lineOpen) {
        m_stream << '\n' << std::flush;
        m_lineOpen = false;
    }
}

}  // namespace cli
