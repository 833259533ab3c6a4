/*
 * Diverts addresses that go through QDesktopServices to an object in the test program. Qt keeps
 * one handler per scheme, so a new recorder displaces the guard, and its destructor hands the
 * schemes back. While the guard holds them, an arriving address fails the running test.
 */
#include "tests/support/UrlRecorder.h"

#include <gtest/gtest.h>

#include <QDesktopServices>

namespace uitest {

namespace {

const char *const kSchemes[] = {"http", "https", "mailto"};

class UnexpectedUrlGuard : public QObject {
    Q_OBJECT

  public slots:
    void Open(const QUrl &url) {
        ADD_FAILURE() << "unexpected address handed to the desktop: "
                      << url.toString().toStdString();
    }
};

UnexpectedUrlGuard *g_urlGuard = nullptr;

void HandleSchemesWith(QObject *receiver) {
    for (const char *scheme : kSchemes) {
        // Qt invokes the slot by this name, so both receivers must keep a slot Open that takes a
        // QUrl.
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), receiver, "Open");
    }
}

}  // namespace

UrlRecorder::UrlRecorder() {
    HandleSchemesWith(this);
}

UrlRecorder::~UrlRecorder() {
    for (const char *scheme : kSchemes) {
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    // Without an installed guard the schemes are left unhandled.
    if (g_urlGuard != nullptr) {
        HandleSchemesWith(g_urlGuard);
    }
}

QStringList UrlRecorder::Texts() const {
    QStringList texts;
    for (const QUrl &url : m_urls) {
        texts.append(url.toString());
    }
    return texts;
}

void UrlRecorder::Open(const QUrl &url) {
    m_urls.append(url);
}

void InstallUrlGuard() {
    if (g_urlGuard == nullptr) {
        g_urlGuard = new UnexpectedUrlGuard;
    }
    HandleSchemesWith(g_urlGuard);
}

void RemoveUrlGuard() {
    for (const char *scheme : kSchemes) {
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    // Deleted only after the schemes are released, so no handler names a dead object.
    delete g_urlGuard;
    g_urlGuard = nullptr;
}

}  // namespace uitest

#include "UrlRecorder.moc"
