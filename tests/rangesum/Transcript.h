#pragma once

#include <string>
#include <string_view>
#include <vector>

// The texts of the dialogue, as the program writes them.
namespace text {
inline constexpr std::string_view kIntro =
    "     MAXIMISE THIS WINDOW TO ELIMINATE WORD SPACING PROBLEMS\n"
    "\n\n This program adds all the numbers between two numbers.\n"
    "\n    Example:    1-10 would be: 1+2+3+4+5+6+7+8+9+10=55\n";
inline constexpr std::string_view kFirst =
    "\n\n\n  Enter two numbers to add between. (From lowest to highest)\nFirst: ";
inline constexpr std::string_view kSecond = "\nSecond: ";
inline constexpr std::string_view kMenu =
    "\n\n\n\n\n  Formula:    N = First-1\n"
    "              [(Second/2)*(Second+1)]-[(N/2)*(N+1)]"
    "\n\n\n\n Press 1 and enter for programing information."
    "\n Press 2 and enter to return. ";
inline constexpr std::string_view kBackFromInfo =
    "\n\n\n\n\n                        ...Returning...";
inline constexpr std::string_view kBack = "\n\n                   ...Returning...\n\n\n\n\n\n";
inline constexpr std::string_view kInvalid = "\n\n\n Um....that was not a valid input   :(";

// Stands in for an information screen whose layout has been checked.
inline constexpr std::string_view kInfo = "<information screen>";
}  // namespace text

// " The answer is: " with the answer as shown, and the formula and menu after it.
std::string Answer(std::string_view shown);

// `output` with every information screen replaced by text::kInfo once its layout is checked:
// the banner of 16 lines of 37 "#" and blanks, the credit line, the version and the three
// feedback lines with their addresses. What is wrong with a screen goes into `problems`.
std::string MaskInformationScreens(std::string_view output, std::vector<std::string> &problems);
