#pragma once

#include <QString>

#include <functional>
#include <ostream>
#include <vector>

#include "platform/Dialogs.h"

namespace uitest {

struct RecordedDialog {
    enum Kind { MessageBox, ErrorDialog };
    Kind kind;
    QString caption;
    QString text;

    bool operator==(const RecordedDialog &other) const = default;
};

void PrintTo(const RecordedDialog &dialog, std::ostream *out);

// Takes the place of the message boxes while alive: every box is recorded, in order, and
// returns at once as if OK had been pressed. The presenter before it comes back afterwards.
class DialogRecorder : public platform::DialogPresenter {
  public:
    DialogRecorder();
    ~DialogRecorder() override;
    DialogRecorder(const DialogRecorder &) = delete;
    DialogRecorder &operator=(const DialogRecorder &) = delete;

    const std::vector<RecordedDialog> &Dialogs() const { return m_dialogs; }
    void Clear() { m_dialogs.clear(); }

    // Runs while a box is "open", e.g. to raise events that arrive during a modal box.
    std::function<void(const RecordedDialog &)> whileOpen;

    void ShowMessageBox(const QString &caption, const QString &text) override;
    void ShowErrorDialog(const QString &caption, const QString &text) override;

  private:
    void Record(RecordedDialog dialog);

    platform::DialogPresenter *m_previous;
    std::vector<RecordedDialog> m_dialogs;
};

// Installed for the whole test run: a box that no recorder expects fails the test, and so
// does any real QDialog that is shown (it is rejected at once so nothing blocks).
void InstallDialogGuard();
void RemoveDialogGuard();

// While alive, real dialogs may be shown (for a test of the real boxes themselves).
class AllowRealDialogs {
  public:
    AllowRealDialogs();
    ~AllowRealDialogs();
    AllowRealDialogs(const AllowRealDialogs &) = delete;
    AllowRealDialogs &operator=(const AllowRealDialogs &) = delete;

  private:
    bool m_previous;
};

}  // namespace uitest
