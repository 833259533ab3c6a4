#include "cli/Solve.h"

#include <cstdint>

#include "calc/Conversions.h"
#include "cli/Run.h"
#include "text/Translate.h"

namespace cli {

namespace {

constexpr int kMostDiscs = 99;
constexpr std::int64_t kLongestSeconds = std::int64_t{1} << 31;

using calc::DecimalText;

// The running time as the engine reads it: every digit of the minutes, so that the engine
// counts the very seconds tried (a display's few decimals would move the answer).
std::string EngineMinutes(std::int64_t seconds, const std::string &separator) {
    return DecimalText(static_cast<double>(seconds) / 60.0, separator);
}

// Whether a plain run with these options succeeds and reaches the bitrate.
bool Reaches(const Options &options, const std::string &separator, double kbps) {
    Run run(separator);
    Prepare(options, run.controls);
    Calculate(run, separator, false);
    // A run that reports a failure or leaves no room for video is no answer.
    if (!Fits(run.results).value_or(false)) {
        return false;
    }
    return run.results.bitrateKbps && static_cast<double>(*run.results.bitrateKbps) >= kbps;
}

}  // namespace

Solution SolveDiscs(const Options &options, const std::string &separator, double kbps) {
    Solution solution{std::nullopt, {}, options};
    // Every count is tried in turn, so the answer is the fewest even where more discs give less.
    for (int discs = 1; discs <= kMostDiscs; ++discs) {
        solution.at.discs = std::to_string(discs);
        if (Reaches(solution.at, separator, kbps)) {
            solution.answer = Json{{"discs", discs}};
            return solution;
        }
    }
    solution.at = options;
    solution.error = text::Say(
        // TRANSLATORS: Why --solve discs found no answer. %1 is the most discs it tries, %2 the
        // bitrate asked for.
        "no number of discs from 1 to %1 gives %2 kilobits/second",
        {text::Verbatim(std::to_string(kMostDiscs)), text::Verbatim(DecimalText(kbps, "."))});
    return solution;
}

Solution SolveDuration(const Options &options, const std::string &separator, double kbps) {
    Solution solution{std::nullopt, {}, options};
    const auto reaches = [&](std::int64_t seconds) {
        Options probe = options;
        probe.duration = EngineMinutes(seconds, separator);
        return Reaches(probe, separator, kbps);
    };
    if (!reaches(1)) {
        // TRANSLATORS: Why --solve duration found no answer: even a running time of one second
        // leaves less than the bitrate asked for. %1 is that bitrate.
        solution.error = text::Say("not even one second gives %1 kilobits/second",
                                   {text::Verbatim(DecimalText(kbps, "."))});
        return solution;
    }
    // The bitrate falls as the running time grows: widen until it falls short, then halve.
    std::int64_t good = 1;
    std::int64_t bad = 2;
    while (reaches(bad)) {
        good = bad;
        if (bad >= kLongestSeconds) {
            solution.error =
                // TRANSLATORS: Why --solve duration found no answer: the longest running time it
                // tries still gives the bitrate asked for. %1 is a number of seconds, %2 the
                // bitrate.
                text::Say("every running time up to %1 seconds gives at least %2 kilobits/second",
                          {text::Verbatim(std::to_string(kLongestSeconds)),
                           text::Verbatim(DecimalText(kbps, "."))});
            return solution;
        }
        bad *= 2;
    }
    while (bad - good > 1) {
        const std::int64_t middle = good + (bad - good) / 2;
        (reaches(middle) ? good : bad) = middle;
    }
    solution.at.duration = EngineMinutes(good, separator);
    solution.answer =
        Json{{"duration_s", good},
             {"duration_min", calc::DecimalFromText(*solution.at.duration, separator)}};
    return solution;
}

}  // namespace cli
