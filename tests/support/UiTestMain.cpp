// The main of every UI test program: Qt on the offscreen platform unless a platform is named,
// the application initialised as Discplan does it (the descriptions for screen readers
// included), and the guards of the fixture installed.

#include <gtest/gtest.h>

#include <QApplication>

#include "platform/Accessibility.h"
#include "platform/Application.h"
#include "tests/support/DialogRecorder.h"
#include "tests/support/QtMessageGuard.h"
#include "tests/support/UrlRecorder.h"

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    platform::InitializeApplication();
    platform::InstallAccessibility();

    uitest::InstallQtMessageGuard();
    uitest::InstallDialogGuard();
    uitest::InstallUrlGuard();
    const int result = RUN_ALL_TESTS();
    uitest::RemoveUrlGuard();
    uitest::RemoveDialogGuard();
    uitest::RemoveQtMessageGuard();

    if (result == 0 && uitest::MessagesOutsideTests() > 0) {
        return 1;
    }
    return result;
}
