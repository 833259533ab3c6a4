#pragma once

// What --make says while it runs: on a terminal one line kept up to date, otherwise one line a
// step, and with --json one JSON object a line.

#include <chrono>
#include <iosfwd>
#include <string>

#include "handoff/Make.h"

namespace cli {

enum class ProgressStyle { Terminal, Lines, Json };

class MakeProgress : public handoff::MakeSink {
  public:
    MakeProgress(ProgressStyle style, std::ostream &stream, int discs, int titles)
        : m_style(style), m_stream(stream), m_discs(discs), m_titles(titles) {}

    void StepStarted(const handoff::Step &step) override;
    void StepProgress(const handoff::Step &step,
                      const handoff::ProgressEstimate &estimate) override;
    void StepFinished(const handoff::Step &step) override;
    void StepSkipped(const handoff::Step &step) override;

    // A sentence of the run's own (a mended pass), on a line of its own.
    void Told(const text::Message &sentence) override;
    // Ends the terminal's running line.
    void Done();

  private:
    std::string What(const handoff::Step &step) const;
    void Event(const handoff::Step &step, const char *status);

    ProgressStyle m_style;
    std::ostream &m_stream;
    int m_discs;
    int m_titles;
    bool m_lineOpen = false;
    std::chrono::steady_clock::time_point m_lastDraw{};
};

}  // namespace cli
