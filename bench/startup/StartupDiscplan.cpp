// Discplan's start-up, as in its entry routine, up to the first shown main window.

#include "bench/startup/FirstShow.h"
#include "platform/Application.h"
#include "ui/about/About.h"
#include "ui/main/Main.h"

int main(int argc, char **argv) {
    TApplication application(argc, argv);
    platform::InitializeApplication();
    MainForm = new TMainForm();
    AboutForm = new TAboutForm();
    FirstShowProbe probe(MainForm);
    MainForm->show();
    const int code = platform::RunApplication();
    delete AboutForm;
    delete MainForm;
    return code;
}
