// The yardstick: a minimal Qt 6 window program with a label and an edit field, built the same
// way and measured to its first complete frame the same way.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include "bench/startup/FirstShow.h"

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(476, 312);
    QLabel label(QStringLiteral("&Duration:"), &window);
    label.move(16, 40);
    QLineEdit edit(QStringLiteral("90"), &window);
    edit.setGeometry(64, 37, 65, 21);
    label.setBuddy(&edit);
    startup::ReportFirstFrameAndQuit(&window);
    window.show();
    return application.exec();
}
