#pragma once

// Reading ffmpeg's "-progress" output: blocks of key=value lines, each block closed by
// "progress=continue" or, at the very end, "progress=end".

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace handoff {

class ProgressParser {
  public:
    // Takes the next bytes as they were read; a line may be split across calls. Answers true
    // when at least one block was closed by these bytes.
    bool Feed(std::string_view bytes);

    // The latest position ffmpeg reported, in seconds of the output; none until it knows one.
    std::optional<double> SecondsDone() const { return m_seconds; }

    // "progress=end" was seen: ffmpeg has finished writing.
    bool Ended() const { return m_ended; }

  private:
    bool Line(std::string_view line);

    std::string m_partial;
    bool m_discarding = false;  // the current line grew too long to be ffmpeg's; skip to its end
    std::optional<double> m_seconds;
    bool m_ended = false;
};

struct ProgressEstimate {
    std::optional<double> fraction;     // 0 ... 1; none when the step's length is unknown
    std::optional<double> secondsLeft;  // none until there is something to go by
};

// How far a step is from the seconds done, the seconds it works through (0: unknown) and the
// wall-clock seconds it has run, assuming it keeps its pace.
ProgressEstimate EstimateProgress(std::optional<double> secondsDone, double totalSeconds,
                                  double elapsedSeconds);

// ffmpeg's "out_time" form, "HH:MM:SS.micro" (hours may pass 99), in seconds; none for
// anything else, "N/A" and negative times included.
std::optional<double> ParseClockTime(std::string_view text);

}  // namespace handoff
