/*
 * Sets up language and decimal symbol, then runs the command, whose result is the exit status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "cli/Command.h"
#include "locale/DecimalSeparator.h"
#include "locale/Messages.h"
#include "text/Translate.h"

int main(int argc, char **argv) {
    discplan::UseUserLanguage();
    text::SetTranslateHooks(discplan::Translate, discplan::TranslatePlural);
    text::SetDecimalSymbol(discplan::UserDecimalSeparator());
    // With argc 0 there is no program name to skip.
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return cli::RunCalcCommand(args, discplan::UserDecimalSeparator(), std::cout, std::cerr);
}
