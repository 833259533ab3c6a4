// The smallest Qt 6 window program, built the same way, as the yardstick.

#include <QApplication>
#include <QWidget>

#include "bench/startup/FirstShow.h"

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(476, 312);
    FirstShowProbe probe(&window);
    window.show();
    return application.exec();
}
