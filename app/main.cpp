// Discplan's entry routine: initialise, create the main window (the About window is built when
// it is first opened, with its copy of the main window's picture), run until Exit, and return 0.

#include <QGuiApplication>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/Startup.h"
#include "locale/CatalogueTranslator.h"
#include "locale/DecimalSeparator.h"
#include "locale/Messages.h"
#include "platform/Application.h"
#include "text/Translate.h"
#include "version.h"

int main(int argc, char **argv) {
    // Answered before any window exists, so it needs no display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs("discplan " DISCPLAN_VERSION "\n", stdout);
            return 0;
        }
    }
    discplan::UseUserLanguage();
    text::SetTranslateHooks(discplan::Translate, discplan::TranslatePlural);
    text::SetDecimalSymbol(discplan::UserDecimalSeparator());
    TApplication application(argc, argv);
    discplan::InstallTranslators();
    QCoreApplication::setApplicationVersion(DISCPLAN_VERSION);
    QCoreApplication::setOrganizationName(DISCPLAN_COMPANY);
    QGuiApplication::setDesktopFileName(DISCPLAN_APP_ID);
    // What Qt left of the arguments are video files to read the running time from.
    return discplan::RunDiscplan(std::vector<std::string>(argv + 1, argv + argc));
}
