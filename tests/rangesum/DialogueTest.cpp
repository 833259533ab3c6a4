// The whole dialogue, run through a pipe: every byte the program writes, for one input each.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunProgram.h"
#include "Transcript.h"

namespace {

struct Transcript {
    const char *name;
    std::string input;
    std::string expected;  // with text::kInfo where an information screen belongs
};

void PrintTo(const Transcript &transcript, std::ostream *os) {
    *os << transcript.name << ": \"" << Printable(transcript.input) << "\"";
}

// Concatenation that takes both the string_view texts and answers.
template <typename... Parts>
std::string Join(const Parts &...parts) {
    std::string joined;
    (joined.append(parts), ...);
    return joined;
}

using namespace text;

// Up to the answer of the first round, which ends with the menu.
std::string FirstRound(const char *answer) {
    return Join(kIntro, kFirst, kSecond, Answer(answer));
}

// Bounds typed on two lines, then 3 to leave.
Transcript AnswerCase(const char *name, const char *first, const char *second, const char *shown) {
    return {name, std::string(first) + "\n" + second + "\n3\n",
            FirstRound(shown) + kInvalid.data()};
}

const Transcript kTranscripts[] = {
    // The sum by the closed formula, shown with 6 significant digits.
    AnswerCase("OneToTen", "1", "10", "55"),
    AnswerCase("ReversedBoundsAreNotSwapped", "10", "1", "-44"),
    AnswerCase("SymmetricBoundsCancel", "-5", "5", "0"),
    AnswerCase("EqualBounds", "7", "7", "7"),
    AnswerCase("OneToThousand", "1", "1000", "500500"),
    AnswerCase("OneToTwoThousand", "1", "2000", "2.001e+06"),
    AnswerCase("OneToTenThousand", "1", "10000", "5.0005e+07"),
    AnswerCase("OneToMillion", "1", "1000000", "5e+11"),
    AnswerCase("FractionalBoundsUnchanged", "0.5", "2.5", "4.5"),
    AnswerCase("LargestBoundsStillInRange", "1", "2e19", "2e+38"),
    // Past float's range the answer is an infinity, shown as the stream shows it.
    AnswerCase("AnswerBeyondFloatRange", "1", "3e19", "inf"),
    AnswerCase("NegativeAnswerBeyondFloatRange", "-3e19", "1", "-inf"),

    {"BothNumbersOnOneLine", "1 10\n3\n", FirstRound("55") + kInvalid.data()},
    {"NumbersAfterBlankLines", "\n\n 1\n\n\t10\n 3\n", FirstRound("55") + kInvalid.data()},

    // Every choice but 1 and 2 ends the dialogue.
    {"ChoiceZero", "1 10\n0\n", FirstRound("55") + kInvalid.data()},
    {"ChoiceMinusOne", "1 10\n-1\n", FirstRound("55") + kInvalid.data()},
    {"ChoiceThreeIgnoresTheRest", "1 10\n3\n1 10\n2\n", FirstRound("55") + kInvalid.data()},
    {"ChoiceTwoAsksAgainWithoutIntro", "1 10\n2\n7 7\n-1\n",
     Join(FirstRound("55"), kBack, kFirst, kSecond, Answer("7"), kInvalid)},
    {"ChoiceOneShowsInformationThenAsksAgain", "1 10\n1\n\n-5 5\n0\n",
     Join(FirstRound("55"), kInfo, kBackFromInfo, kFirst, kSecond, Answer("0"), kInvalid)},
    {"PauseLineOfFourCharacters", "1 10\n1\nabcd\n7 7\n3\n",
     Join(FirstRound("55"), kInfo, kBackFromInfo, kFirst, kSecond, Answer("7"), kInvalid)},
    {"FourCharactersLeftOnMenuLine", "1 10\n1 xyz\n\n7 7\n3\n",
     Join(FirstRound("55"), kInfo, kBackFromInfo, kFirst, kSecond, Answer("7"), kInvalid)},
    {"RoundsRepeat", "1 10\n2\n1 1000\n1\n\n10 1\n2\n0.5 2.5\n3\n",
     Join(FirstRound("55"), kBack, kFirst, kSecond, Answer("500500"), kInfo, kBackFromInfo, kFirst,
          kSecond, Answer("-44"), kBack, kFirst, kSecond, Answer("4.5"), kInvalid)},

    // A pause line that does not fit ends the dialogue at once, with no pause.
    {"PauseLineOfFiveCharacters", "1 10\n1\nabcde\n7 7\n3\n",
     Join(FirstRound("55"), kInfo, kInvalid)},
    {"FiveCharactersLeftOnMenuLine", "1 10\n1 abcd\n\n7 7\n3\n",
     Join(FirstRound("55"), kInfo, kInvalid)},

    // End of input at each prompt.
    {"EndAtFirst", "", Join(kIntro, kFirst, kInvalid)},
    {"EndAtSecond", "1\n", Join(kIntro, kFirst, kSecond, kInvalid)},
    {"EndAtChoice", "1 10\n", FirstRound("55") + kInvalid.data()},
    {"EndAtFirstPauseLine", "1 10\n1", Join(FirstRound("55"), kInfo, kInvalid)},
    {"EndAtSecondPauseLine", "1 10\n1\n", Join(FirstRound("55"), kInfo, kInvalid)},
    {"EndAtFirstAfterInformation", "1 10\n1\n\n",
     Join(FirstRound("55"), kInfo, kBackFromInfo, kFirst, kInvalid)},
    {"EndAtFirstAfterChoiceTwo", "1 10\n2\n", Join(FirstRound("55"), kBack, kFirst, kInvalid)},
    {"ChoiceTwoWithoutNewline", "1 10\n2", Join(FirstRound("55"), kBack, kFirst, kInvalid)},
    {"PauseLineWithoutNewline", "1 10\n1\nab",
     Join(FirstRound("55"), kInfo, kBackFromInfo, kFirst, kInvalid)},

    // Letters at each prompt; they would fail every later read, so the dialogue ends.
    {"LettersAtFirst", "abc\n1 10\n3\n", Join(kIntro, kFirst, kInvalid)},
    {"LettersAtSecond", "1\nabc\n10\n3\n", Join(kIntro, kFirst, kSecond, kInvalid)},
    {"LettersAfterNumber", "1abc\n10\n3\n", Join(kIntro, kFirst, kSecond, kInvalid)},
    {"LettersAtChoice", "1 10\nabc\n2\n", FirstRound("55") + kInvalid.data()},
    {"LettersAtFirstAfterChoiceTwo", "1 10\n2\nabc\n1 10\n3\n",
     Join(FirstRound("55"), kBack, kFirst, kInvalid)},
    {"LettersAtFirstAfterInformation", "1 10\n1\n\nabc\n1 10\n3\n",
     Join(FirstRound("55"), kInfo, kBackFromInfo, kFirst, kInvalid)},
    {"InfinityIsNotANumber", "inf\n1\n3\n", Join(kIntro, kFirst, kInvalid)},

    // A number the stream cannot hold counts as unreadable.
    {"FirstBeyondFloatRange", "1e39\n10\n3\n", Join(kIntro, kFirst, kInvalid)},
    {"SecondBeyondFloatRange", "1\n-1e39\n3\n", Join(kIntro, kFirst, kSecond, kInvalid)},
    {"ChoiceBeyondIntRange", "1 10\n4294967298\n", FirstRound("55") + kInvalid.data()},
};

class Dialogue : public ::testing::TestWithParam<Transcript> {};

TEST_P(Dialogue, WritesExactlyThisAndExitsWithZero) {
    const Transcript &transcript = GetParam();
    const RunResult run = RunProgram(RangesumProgram(), transcript.input);
    ASSERT_TRUE(run.endedByItself)
        << "killed while still running, after: " << Printable(run.output);
    ASSERT_TRUE(run.exited) << "ended by signal " << run.signal;
    EXPECT_EQ(run.exitCode, 0);

    std::vector<std::string> problems;
    const std::string masked = MaskInformationScreens(run.output, problems);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    EXPECT_EQ(masked, transcript.expected);
}

INSTANTIATE_TEST_SUITE_P(Rangesum, Dialogue, ::testing::ValuesIn(kTranscripts),
                         [](const auto &info) { return std::string(info.param.name); });

// The masking above must not hide a wrong screen: here the screen is checked byte by byte
// around its free parts (banner, credit, addresses).
TEST(InformationScreen, HasTheFixedTextsInOrder) {
    const RunResult run = RunProgram(RangesumProgram(), "1 10\n1\n\n");
    ASSERT_TRUE(run.endedByItself);
    const std::string menuEnd = std::string(kMenu);
    const std::size_t start = run.output.find(menuEnd);
    ASSERT_NE(start, std::string::npos);
    const std::string screen = run.output.substr(start + menuEnd.size());

    EXPECT_EQ(screen.substr(0, 1), "\n");
    EXPECT_EQ(screen.substr(1, 38), std::string(37, '#') + "\n");
    const std::size_t bannerEnd = 1 + 16 * 38;
    EXPECT_EQ(screen.substr(bannerEnd - 38, 38), std::string(37, '#') + "\n");
    EXPECT_EQ(screen.substr(bannerEnd, 23), "\n" + std::string(22, ' '));
    EXPECT_NE(screen.find(")\nVersion 1.0\n\n       If you liked this program, email me at: "),
              std::string::npos);
    EXPECT_NE(screen.find("\n       If you found bugs and wish to report them: "),
              std::string::npos);
    EXPECT_NE(screen.find("\n       If you hated this program and wish to tell me: we won't go "
                          "there :) \n\n\n\n\n                        ...Returning..."),
              std::string::npos);
}

// A broken screen must be reported, not masked.
TEST(InformationScreen, CheckerRejectsABrokenBanner) {
    const RunResult run = RunProgram(RangesumProgram(), "1 10\n1\n\n");
    ASSERT_TRUE(run.endedByItself);
    std::string broken = run.output;
    const std::size_t line = broken.find(std::string(37, '#'));
    ASSERT_NE(line, std::string::npos);
    broken[line + 40] = '*';  // a mark inside the second banner line

    std::vector<std::string> problems;
    const std::string masked = MaskInformationScreens(broken, problems);
    EXPECT_EQ(problems.size(), 1u);
    EXPECT_EQ(masked.find(kInfo), std::string::npos);
}

}  // namespace
