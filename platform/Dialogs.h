#pragma once

// Message boxes. Every box goes through a replaceable presenter, so tests record the boxes
// instead of blocking on them.

#include <QString>

#include <memory>

class QMessageBox;

namespace platform {

class DialogPresenter {
  public:
    virtual ~DialogPresenter();
    // A message box: the caption given, the stop icon, one OK button.
    virtual void ShowMessageBox(const QString &caption, const QString &text) = 0;
    // A message dialog: the caption given, the error icon, one OK button that is the default
    // and also answers Esc, placed at the centre of the screen.
    virtual void ShowErrorDialog(const QString &caption, const QString &text) = 0;
};

// Replaces the presenter (not owned); nullptr restores the real one, which shows modal boxes.
void SetDialogPresenter(DialogPresenter *presenter);
DialogPresenter *CurrentDialogPresenter();

// The first box of an error report: `text` as given, the application's title as caption.
void ShowErrorMessageBox(const QString &text);
// The second box of an error report: `text` under the caption "Error".
void ShowErrorDialog(const QString &text);
// An exception's message shown the way the application object shows one: a message box with
// the application's title, the message closed with a period as calc::ReportMessage does.
void ShowException(const QString &message);

// What a title bar takes besides its caption: the window icon, the usual buttons (minimise,
// maximise, close) and the margins between them.
constexpr int kTitleBarAllowance = 150;
// The least width of a box whose title bar shows `caption` whole.
int BoxWidthForCaption(const QString &caption);

// The box the real presenter shows (not yet shown), for a look at its settings.
enum class BoxKind { MessageBox, ErrorDialog };
std::unique_ptr<QMessageBox> CreateBox(BoxKind kind, const QString &caption, const QString &text);

}  // namespace platform
