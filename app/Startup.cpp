/*
 * Carries the graphical program from window creation through the event loop to teardown. The whole
 * run sits in one try block, so a normal exit and a caught failure both go on to DestroyWindows.
 */
#include "app/Startup.h"

#include <exception>

#include "app/Windows.h"
#include "calc/Exceptions.h"
#include "platform/Accessibility.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "text/Translate.h"
#include "ui/main/Main.h"
#include "ui/main/MainDrop.h"

namespace discplan {

int RunDiscplan() {
    return RunDiscplan({});
}

int RunDiscplan(const std::vector<std::string> &files) {
    try {
        platform::InitializeApplication();
        platform::InstallAccessibility();
        CreateWindows();
        MainForm->show();
        if (!files.empty()) {
            TakeFiles(*MainForm, files);
        }
        platform::RunApplication();
    } catch (const calc::Exception &failure) {
        platform::ShowException(QString::fromStdString(text::Tr(failure.Message)));
    } catch (const std::exception &failure) {
        // A standard exception's text is only decoded from the local encoding, while an engine
        // message goes through text::Tr first.
        platform::ShowException(QString::fromLocal8Bit(failure.what()));
    }
    DestroyWindows();
    return 0;
}

}  // namespace discplan
