/*
 * Receives Qt's messages in one handler and turns warnings and critical messages into failures of
 * the running Google Test case. A living ExpectQtWarnings collects them instead, and messages
 * outside a test are counted and printed. The state is global because Qt's handler is a plain
 * function.
 */
#include "tests/support/QtMessageGuard.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace uitest {

namespace {

// The innermost living collector. Each one remembers its predecessor, so they must be destroyed in
// reverse order of creation, as scoped objects are.
ExpectQtWarnings *g_expected = nullptr;
QtMessageHandler g_previousHandler = nullptr;
int g_outsideTests = 0;

const char *KindName(QtMsgType type) {
    switch (type) {
        case QtWarningMsg:
            return "warning";
        case QtCriticalMsg:
            return "critical";
        case QtFatalMsg:
            return "fatal";
        default:
            return "message";
    }
}

void Handler(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (type == QtDebugMsg || type == QtInfoMsg) {
        return;
    }
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "Qt fatal: %s\n", qPrintable(message));
        std::abort();
    }
    // Limits of the platform plugin (the offscreen one cannot raise a window, for instance)
    // say nothing about our code.
    if (message.startsWith(QLatin1String("This plugin does not support"))) {
        return;
    }
    // Comes after the fatal and plugin checks, so a collector sees neither of those.
    if (g_expected != nullptr) {
        g_expected->Add(message);
        return;
    }
    const char *category = context.category != nullptr ? context.category : "default";
    // With no test running there is none to fail, so the message only raises the count.
    if (::testing::UnitTest::GetInstance()->current_test_info() != nullptr) {
        ADD_FAILURE() << "Qt " << KindName(type) << " [" << category
                      << "]: " << message.toStdString();
    } else {
        ++g_outsideTests;
        std::fprintf(stderr, "Qt %s outside a test [%s]: %s\n", KindName(type), category,
                     qPrintable(message));
    }
}

}  // namespace

void InstallQtMessageGuard() {
    g_previousHandler = qInstallMessageHandler(Handler);
}

void RemoveQtMessageGuard() {
    qInstallMessageHandler(g_previousHandler);
}

int MessagesOutsideTests() {
    return g_outsideTests;
}

ExpectQtWarnings::ExpectQtWarnings() : m_previous(g_expected) {
    g_expected = this;
}

ExpectQtWarnings::~ExpectQtWarnings() {
    g_expected = m_previous;
}

}  // namespace uitest
