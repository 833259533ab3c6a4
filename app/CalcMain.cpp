#include <iostream>
#include <string>
#include <vector>

#include "app/CalcCommand.h"
#include "calc/Translate.h"
#include "locale/DecimalSeparator.h"
#include "locale/Messages.h"

int main(int argc, char **argv) {
    discplan::UseUserLanguage();
    calc::SetTranslateHook(discplan::Translate);
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return discplan::RunCalcCommand(args, discplan::UserDecimalSeparator(), std::cout, std::cerr);
}
