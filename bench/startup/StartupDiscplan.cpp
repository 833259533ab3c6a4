// Discplan's start-up, as in its entry routine, up to the first shown main window.

#include "app/Windows.h"
#include "bench/startup/FirstShow.h"
#include "platform/Application.h"
#include "ui/main/Main.h"

int main(int argc, char **argv) {
    TApplication application(argc, argv);
    platform::InitializeApplication();
    discplan::CreateWindows();
    FirstShowProbe probe(MainForm);
    MainForm->show();
    const int code = platform::RunApplication();
    discplan::DestroyWindows();
    return code;
}
