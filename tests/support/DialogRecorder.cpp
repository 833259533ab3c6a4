/*
 * Catches dialogs during tests on two levels. Boxes raised through platform::DialogPresenter go to
 * the current presenter: a DialogRecorder while one is alive, otherwise the guard, which fails the
 * test. QDialogs that are really shown are caught by an event filter on the application, unless an
 * AllowRealDialogs is alive.
 */
#include "tests/support/DialogRecorder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMetaObject>

namespace uitest {

namespace {

class UnexpectedDialogGuard : public platform::DialogPresenter {
  public:
    void ShowMessageBox(const QString &caption, const QString &text) override {
        ADD_FAILURE() << "unexpected message box \"" << caption.toStdString()
                      << "\": " << text.toStdString();
    }
    void ShowErrorDialog(const QString &caption, const QString &text) override {
        ADD_FAILURE() << "unexpected message dialog \"" << caption.toStdString()
                      << "\": " << text.toStdString();
    }
};

bool g_realDialogsAllowed = false;

class RealDialogGuard : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show && !g_realDialogsAllowed) {
            if (auto *dialog = qobject_cast<QDialog *>(watched)) {
                ADD_FAILURE() << "a real dialog was shown: \""
                              << dialog->windowTitle().toStdString() << "\"";
                // Queued, so the dialog is rejected from the event loop after its show event has
                // been handled, and not in the middle of it.
                QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
            }
        }
        // The event is passed on in any case; the filter only watches.
        return false;
    }
};

UnexpectedDialogGuard g_guard;
RealDialogGuard *g_realGuard = nullptr;

}  // namespace

void PrintTo(const RecordedDialog &dialog, std::ostream *out) {
    *out << (dialog.kind == RecordedDialog::MessageBox ? "MessageBox" : "ErrorDialog") << "{\""
         << dialog.caption.toStdString() << "\", \"" << dialog.text.toStdString() << "\"}";
}

// Recorders can be nested, but must end in reverse order, since each puts back the presenter it
// found.
DialogRecorder::DialogRecorder() : m_previous(platform::CurrentDialogPresenter()) {
    platform::SetDialogPresenter(this);
}

DialogRecorder::~DialogRecorder() {
    platform::SetDialogPresenter(m_previous);
}

void DialogRecorder::ShowMessageBox(const QString &caption, const QString &text) {
    Record({RecordedDialog::MessageBox, caption, text});
}

void DialogRecorder::ShowErrorDialog(const QString &caption, const QString &text) {
    Record({RecordedDialog::ErrorDialog, caption, text});
}

void DialogRecorder::Record(RecordedDialog dialog) {
    // Stored before the callback runs, so `whileOpen` already finds this box in Dialogs(). The
    // callback gets the local copy, which stays valid if it raises further boxes and the vector
    // grows.
    m_dialogs.push_back(dialog);
    if (whileOpen) {
        whileOpen(dialog);
    }
}

void InstallDialogGuard() {
    platform::SetDialogPresenter(&g_guard);
    // The filter needs an application object. Without one only the presenter is set, and a later
    // call can add the filter; repeated calls do not add a second one.
    if (g_realGuard == nullptr && qApp != nullptr) {
        g_realGuard = new RealDialogGuard(qApp);
        qApp->installEventFilter(g_realGuard);
    }
}

void RemoveDialogGuard() {
    platform::SetDialogPresenter(nullptr);
    // Must run while the application still exists, because the application is the guard's parent
    // and deletes it along with itself.
    delete g_realGuard;
    g_realGuard = nullptr;
}

// Keeps the earlier value, so the end of an inner scope does not forbid dialogs that an outer one
// still allows.
AllowRealDialogs::AllowRealDialogs() : m_previous(g_realDialogsAllowed) {
    g_realDialogsAllowed = true;
}

AllowRealDialogs::~AllowRealDialogs() {
    g_realDialogsAllowed = m_previous;
}

}  // namespace uitest
