// Hostile standard input: whatever arrives, rangesum ends by itself with exit code 0.
//
// The streams come from a seeded generator; the seed and the count are printed so a failure can
// be replayed. RANGESUM_GARBAGE_SEED and RANGESUM_GARBAGE_RUNS choose other ones; a longer run:
//   RANGESUM_GARBAGE_RUNS=20000 RANGESUM_GARBAGE_SEED=7 ctest --test-dir build/default -R Garbage

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <string_view>

#include "RunProgram.h"
#include "Transcript.h"

namespace {

// The fixed default makes repeated runs of one build send the same streams, so a failure in the
// ordinary test run comes back without any settings.
constexpr std::uint64_t kDefaultSeed = 20030301;
constexpr unsigned long kDefaultRuns = 500;

// An unset variable and an empty one both give the fallback. Base 0 lets the value be written as
// decimal, hexadecimal or octal, so "0x10" gives 16.
unsigned long long FromEnvironment(const char *name, unsigned long long fallback) {
    const char *value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return fallback;
    }
    return std::strtoull(value, nullptr, 0);
}

// Counts matches that do not overlap, since the search goes on behind each hit: "aa" occurs twice
// in "aaaa", not three times. `part` must not be empty, or the search would stay at the same
// place.
std::size_t Occurrences(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// Builds the streams out of random pieces. Every draw comes from the one engine, so a stream
// depends on all draws before it: to get stream 7 again, start from the same seed and make streams
// 0 to 6 first. An added, removed or reordered draw changes what a known seed produces.
class StreamMaker {
  public:
    explicit StreamMaker(std::uint64_t seed) : m_rng(seed) {}

    std::string Next() {
        std::string stream;
        // Often a valid start, so the junk reaches the later prompts too.
        if (Chance(50)) {
            stream += Number() + (Chance(50) ? " " : "\n") + Number() + "\n";
        }
        // Pieces are joined with nothing in between, so one without a blank or newline at its end
        // runs into the next and forms tokens that no single maker writes.
        const int pieces = Pick(1, 12);
        for (int i = 0; i < pieces; ++i) {
            stream += Piece();
        }
        // End of input anywhere.
        if (Chance(40) && !stream.empty()) {
            // The cut can fall inside a number or a line, can leave nothing at all and can also
            // keep the whole stream, because both ends of the range may be drawn.
            stream.resize(static_cast<std::size_t>(Pick(0, static_cast<int>(stream.size()))));
        }
        return stream;
    }

  private:
    // Both ends are included, which is why the callers that index an array pass its last index and
    // not its size.
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_rng); }
    bool Chance(int percent) { return Pick(1, 100) <= percent; }
    // The array length is deduced from the argument, so a list in braces works as well as a named
    // array, and a new entry needs no count changed.
    template <std::size_t Count>
    const char *OneOf(const char *const (&choices)[Count]) {
        return choices[Pick(0, static_cast<int>(Count) - 1)];
    }

    std::string Number() {
        switch (Pick(0, 3)) {
            case 0:
                return std::to_string(Pick(-1000, 1000));
            case 1:
                // The fraction is not padded, so a drawn 5 gives ".5" and not ".005".
                return std::to_string(Pick(-1000, 1000)) + "." + std::to_string(Pick(0, 999));
            case 2:
                // The exponents reach past both ends of a float's range: "9e45" is too large for
                // one, and "1e-45" lies at its smallest subnormal values.
                return std::to_string(Pick(1, 9)) + "e" + std::to_string(Pick(-45, 45));
            default:
                return OneOf({"0", "-0", "+7", ".5", "5.", "1e19", "-2.6e19", "3e19", "1e-40"});
        }
    }

    std::string Huge() {
        // Many entries sit at or just beyond a type's limit. 2147483647 and -2147483648 are the
        // ends of a 32-bit int, with the next value outward listed for each, and
        // 18446744073709551617 is 2^64 + 1. The exponents of 4000 are out of a double's range too.
        static const char *const kHuge[] = {
            "1e39",
            "-1e39",
            "3.5e38",
            "340282356779733661637539395458142568448",
            "-340282346638528859811704183484516925440",
            "1e4000",
            "-1e-4000",
            "1e-50",
            "99999999999",
            "2147483648",
            "-2147483649",
            "2147483647",
            "-2147483648",
            "18446744073709551617",
        };
        if (Chance(20)) {
            // Even the shortest of these, 40 nines, is above the largest float; from 309 nines on,
            // a double overflows as well.
            return std::string(static_cast<std::size_t>(Pick(40, 5000)), '9');
        }
        return OneOf(kHuge);
    }

    std::string Word() {
        // Several entries begin like a number and then break off or turn into something else, such
        // as "1e", "1..2" and "1,5", so a parser may accept the front and leave the rest unread.
        static const char *const kWords[] = {
            "abc", "inf", "-inf", "nan",      "NaN",  "infinity", "-",
            "+",   ".",   "e5",   "0x10",     "1e",   "--1",      "1..2",
            "1e+", "one", "1,5",  "\xff\xfe", "%n%s", "\x1b[2J",  "\r\n",
        };
        if (Chance(30)) {
            std::string letters;
            for (int i = Pick(1, 20); i > 0; --i) {
                letters += static_cast<char>(Pick('a', 'z'));
            }
            return letters;
        }
        return OneOf(kWords);
    }

    std::string Binary() {
        std::string bytes;
        for (int i = Pick(1, 64); i > 0; --i) {
            // Zero bytes are drawn more often than the others. They stay in the stream because
            // std::string goes by its length and not by a terminator.
            bytes += static_cast<char>(Chance(20) ? 0 : Pick(0, 255));
        }
        return bytes;
    }

    std::string LongLine() {
        static const char kKinds[] = "9a #\0.";
        const std::size_t length = static_cast<std::size_t>(Pick(1000, 200000));
        // The six kinds include the zero byte in the middle of the literal. Indices 0 to 5 cover
        // them and leave out the literal's own terminator.
        const char kind = kKinds[Pick(0, 5)];
        std::string line(length, kind);
        if (Chance(30)) {
            line.front() = '1';  // a number that goes on and on
        }
        // About one long line in five has no newline, so the next piece continues it.
        return line + (Chance(80) ? "\n" : "");
    }

    std::string Blanks() {
        static const char kBlanks[] = " \t\n\r\v\f";
        std::string blanks;
        for (int i = Pick(1, 8); i > 0; --i) {
            blanks += kBlanks[Pick(0, 5)];
        }
        return blanks;
    }

    // Choices 1 and 2, with pause lines of every length around the limit of 4.
    std::string Choice() {
        // Case 1 puts 0 to 6 characters on the pause line itself. Case 2 puts the blanks behind
        // the 1 on the choice line and leaves the pause line empty. The "1" and "2" of the last
        // case have no newline, so the next piece can turn them into another choice.
        switch (Pick(0, 3)) {
            case 0:
                return "2\n";
            case 1:
                return "1\n" + std::string(static_cast<std::size_t>(Pick(0, 6)), 'x') + "\n";
            case 2:
                return "1" + std::string(static_cast<std::size_t>(Pick(0, 6)), ' ') + "\n\n";
            default:
                return OneOf({"1", "2", "0\n", "-1\n", "3\n", "+2\n", "02\n", "1 2\n"});
        }
    }

    std::string Piece() {
        // Repeated case labels are weights: out of ten draws, numbers and choices get two each and
        // the other kinds one.
        switch (Pick(0, 9)) {
            case 0:
            case 1:
                return Number() + Blanks();
            case 2:
                return Huge() + Blanks();
            case 3:
                return Word() + Blanks();
            case 4:
                return Binary();
            case 5:
                return LongLine();
            case 6:
                return Blanks();
            case 7:
            case 8:
                return Choice();
            default:
                return Number() + " " + Number() + "\n" + Choice();  // a whole round
        }
    }

    std::mt19937_64 m_rng;
};

// Feeds each stream to a fresh run of the program and checks how it ended and how its output
// begins and ends. What lies between is only counted, not checked.
TEST(Garbage, EveryStreamEndsByItselfWithExitCodeZero) {
    const std::uint64_t seed = FromEnvironment("RANGESUM_GARBAGE_SEED", kDefaultSeed);
    const unsigned long long runs = FromEnvironment("RANGESUM_GARBAGE_RUNS", kDefaultRuns);
    // std::endl flushes, so the seed is already visible if the test itself is cut short.
    std::cout << "rangesum garbage: seed " << seed << ", " << runs << " streams" << std::endl;

    StreamMaker maker(seed);
    int failures = 0;
    // How far the streams got, to show that the junk reaches every prompt.
    std::size_t answers = 0;
    std::size_t screens = 0;
    std::size_t pauses = 0;
    // Five bad streams are enough to report; stopping there keeps a general breakage from filling
    // the log or waiting for the time bound in run after run.
    for (unsigned long long i = 0; i < runs && failures < 5; ++i) {
        const std::string stream = maker.Next();
        const RunResult run = RunProgram(RangesumProgram(), stream);
        // Every way out of the dialogue goes through the invalid-choice message.
        const bool good = run.endedByItself && run.exited && run.exitCode == 0 &&
                          run.output.starts_with(text::kIntro) &&
                          run.output.ends_with(text::kInvalid);
        // These counts are printed at the end and decide nothing. If one drops to 0 after a change
        // to StreamMaker, the streams no longer reach that part of the dialogue.
        answers += Occurrences(run.output, " The answer is: ");
        screens += Occurrences(run.output, "\nVersion 1.0\n");
        pauses += Occurrences(run.output, "...Returning...");
        if (!good) {
            ++failures;
            // ADD_FAILURE does not leave the test, so the loop goes on to the next stream. The
            // message shows at most the last 300 bytes of output; the std::min keeps the start of
            // that tail from going below zero when the output is shorter.
            ADD_FAILURE() << "stream " << i << " of seed " << seed << ": \""
                          << Printable(stream, 600) << "\"\n"
                          << (run.endedByItself ? "" : "killed (time bound or runaway output); ")
                          << (run.exited ? "exit code " + std::to_string(run.exitCode)
                                         : "signal " + std::to_string(run.signal))
                          << "\noutput ends: \""
                          << Printable(run.output.substr(
                                 run.output.size() - std::min<std::size_t>(run.output.size(), 300)))
                          << "\"";
        }
    }
    std::cout << "rangesum garbage: " << answers << " answers, " << screens
              << " information screens, " << pauses << " pauses" << std::endl;
}

}  // namespace
