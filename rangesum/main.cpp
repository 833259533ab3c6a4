// rangesum: adds all the whole numbers between two bounds by the closed formula, in a console
// dialogue.

#include <iostream>
#include <limits>
#include <string_view>

#include "version.h"

#include "calc/Float80.h"

// An answer beyond float's range rounds to an infinity, which the stream prints as "inf".
static_assert(std::numeric_limits<float>::is_iec559, "rangesum needs IEEE single precision");

namespace {

// Answers --version and --help; true when one was answered and the program is done. Other
// arguments are ignored as ever.
bool AnsweredOption(int argc, char **argv) {
    if (argc <= 1) {
        return false;
    }
    const std::string_view option = argv[1];
    if (option == "--version") {
        std::cout << "rangesum " << DISCPLAN_VERSION << "\n";
        return true;
    }
    if (option == "--help" || option == "-h") {
        std::cout << "Usage: rangesum [--help | --version]\n"
                     "Adds all the whole numbers between two bounds, in a dialogue on the\n"
                     "console: give the first and the last number, then choose 1 for the\n"
                     "program's information or 2 for another sum. Anything else ends it.\n";
        return true;
    }
    return false;
}

void ShowBanner() {
    std::cout << "     MAXIMISE THIS WINDOW TO ELIMINATE WORD SPACING PROBLEMS\n";
    std::cout << "\n\n This program adds all the numbers between two numbers.\n";
    std::cout << "\n    Example:    1-10 would be: 1+2+3+4+5+6+7+8+9+10=55\n";
}

// False when the stream could not read both.
bool ReadBounds(float &First, float &Second) {
    std::cout << "\n\n\n  Enter two numbers to add between. (From lowest to highest)\nFirst: ";
    if (!(std::cin >> First)) {
        return false;
    }
    std::cout << "\nSecond: ";
    return static_cast<bool>(std::cin >> Second);
}

// N is kept in single precision, then everything is worked out in extended precision (the
// 80-bit format, the same bits on every processor) in exactly this order and rounded once, to
// single precision.
float RangeSum(float First, float Second) {
    const float N = First - 1;
    const calc::Float80 second = calc::Float80::FromFloat(Second);
    const calc::Float80 n = calc::Float80::FromFloat(N);
    const calc::Float80 half = calc::Float80::FromDouble(0.5);
    const calc::Float80 one = calc::Float80::FromWhole(1);
    return ((second * half) * (second + one) - (n * half) * (n + one)).ToFloat();
}

void ShowAnswerAndMenu(float answer) {
    std::cout << " The answer is: " << answer;
    std::cout << "\n\n\n\n\n  Formula:    N = First-1\n";
    std::cout << "              [(Second/2)*(Second+1)]-[(N/2)*(N+1)]";
    std::cout << "\n\n\n\n Press 1 and enter for programing information.";
    std::cout << "\n Press 2 and enter to return. ";
}

// The program's information, then a wait for Enter; false when the stream could not read the
// lines.
bool ShowInformation() {
    std::cout << "\n";
    std::cout << "#####################################\n"
                 "#####################################\n"
                 "#####################################\n"
                 "##         ###  #####  ###   ###   ##\n"
                 "##         ###  #####  ###    #    ##\n"
                 "##  ##########  #####  ###  #   #  ##\n"
                 "##  ##########  #####  ###  ## ##  ##\n"
                 "##         ###  #####  ###  #####  ##\n"
                 "##         ###  #####  ###  #####  ##\n"
                 "#########  ###  #####  ###  #####  ##\n"
                 "#########  ###  #####  ###  #####  ##\n"
                 "##         ###         ###  #####  ##\n"
                 "##         ####       ####  #####  ##\n"
                 "#####################################\n"
                 "#####################################\n"
                 "#####################################\n";
    std::cout << "\n";
    std::cout << "                      Written by the rangesum author (March 2003)\n";
    std::cout << "Version 1.0\n\n";
    std::cout << "       If you liked this program, email me at: feedback@example.com\n";
    std::cout << "       If you found bugs and wish to report them: bugs@example.org\n";
    std::cout << "       If you hated this program and wish to tell me: we won't go there :) ";
    // The first line is what is left of the menu line; the second waits for Enter.
    char pauseLine[5] = {};
    if (!std::cin.getline(pauseLine, sizeof pauseLine)) {
        return false;
    }
    return static_cast<bool>(std::cin.getline(pauseLine, sizeof pauseLine));
}

// The text appears at once, on the second pass; the pause is the count, not a time.
void Pause(const char *pauseText, int pauseLimit) {
    // volatile: the pause is the counting itself, so the compiler must not drop the loop.
    volatile int pauseCounter = 0;
    do {
        if (pauseCounter == 1) {
            std::cout << pauseText << std::flush;
        }
        pauseCounter = pauseCounter + 1;
    } while (pauseCounter <= pauseLimit);
}

// One sum and its menu; false when the dialogue ends.
bool RunOneSum() {
    float First = 0;
    float Second = 0;
    if (!ReadBounds(First, Second)) {
        return false;
    }
    ShowAnswerAndMenu(RangeSum(First, Second));
    int choice = 0;
    if (!(std::cin >> choice)) {
        return false;
    }
    if (choice == 1) {
        if (!ShowInformation()) {
            return false;
        }
        Pause("\n\n\n\n\n                        ...Returning...", 40'000'000);
        return true;
    }
    if (choice == 2) {
        Pause("\n\n                   ...Returning...\n\n\n\n\n\n", 30'000'000);
        return true;
    }
    return false;
}

}  // namespace

int main(int argc, char **argv) {
    if (AnsweredOption(argc, argv)) {
        return 0;
    }
    ShowBanner();
    // Input the stream cannot read (letters, end of input, a number beyond range, an overlong
    // pause line) ends the dialogue like a wrong menu choice. A failed stream would fail every
    // later read, so going on could only repeat forever or use a value never read.
    while (RunOneSum()) {
    }
    std::cout << "\n\n\n Um....that was not a valid input   :(";
    return 0;
}
