// Discplan's start-up, as in its entry routine, up to the main window's first complete frame.
//
//   startup_discplan          prints the time of the main window's first complete frame
//   startup_discplan --about  once the main window is shown, presses About and prints how many
//                             milliseconds the About window took to its first complete frame

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "app/Windows.h"
#include "bench/startup/FirstShow.h"
#include "platform/Accessibility.h"
#include "platform/Application.h"
#include "ui/main/Main.h"

namespace {

void TimeFirstAboutOpening() {
    auto *started = new double(0);
    new startup::FirstFrameProbe([](QWidget *w) { return w != MainForm; },
                                 [started] {
                                     std::printf("%.3f\n", (startup::Now() - *started) * 1000.0);
                                     std::fflush(stdout);
                                     // Close the modal window, then end the program.
                                     QWidget *about = QApplication::activeModalWidget();
                                     if (about != nullptr) {
                                         about->close();
                                     }
                                     QCoreApplication::quit();
                                 });
    auto *mainShown = new startup::FirstFrameProbe([](QWidget *w) { return w == MainForm; },
                                                   [started] {
                                                       *started = startup::Now();
                                                       MainForm->AboutBtn->click();
                                                   });
    Q_UNUSED(mainShown);
}

}  // namespace

int main(int argc, char **argv) {
    TApplication application(argc, argv);
    platform::InitializeApplication();
    platform::InstallAccessibility();
    discplan::CreateWindows();
    if (argc > 1 && std::strcmp(argv[1], "--about") == 0) {
        TimeFirstAboutOpening();
    } else {
        startup::ReportFirstFrameAndQuit(MainForm);
    }
    MainForm->show();
    const int code = platform::RunApplication();
    discplan::DestroyWindows();
    return code;
}
