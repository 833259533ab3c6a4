#pragma once

// Mnemonics of captions: the letter after the first "&" is the control's mnemonic and is drawn
// underlined; every "&" mark is left out of the shown text ("&&" shows one "&"). Alt with the
// letter is dispatched by the window (TForm) to the first-created control that claims it.

#include <QChar>
#include <QString>

class QWidget;

namespace platform {

struct ParsedCaption {
    QString shown;        // the caption as drawn, marks removed
    int mnemonicAt = -1;  // index of the underlined letter in `shown`, or -1
    QChar mnemonic;       // the mnemonic letter, or a null QChar
};

ParsedCaption ParseCaption(const QString &caption);

// The caption in Qt's mnemonic notation (exactly one "&" before the underlined letter, literal
// ampersands doubled), for drawing with Qt::TextShowMnemonic.
QString QtMnemonicText(const QString &caption);

// A control that takes part in the window's mnemonic dispatch. Each one is stamped with a
// process-wide creation number, so the window can tell which of two claimants came first
// (the window's child list is reordered by stacking and cannot tell).
class MnemonicControl {
  public:
    MnemonicControl();
    virtual ~MnemonicControl() = default;
    MnemonicControl(const MnemonicControl &) = delete;
    MnemonicControl &operator=(const MnemonicControl &) = delete;

    quint64 CreationOrder() const { return m_creationOrder; }
    virtual QChar MnemonicLetter() const = 0;
    // What Alt+letter does: a label focuses its linked control, a button is pressed.
    virtual void FireMnemonic() = 0;

  private:
    quint64 m_creationOrder;
};

// Finds the first-created enabled, visible control of `window` whose mnemonic is `letter`
// (case-insensitive) and fires it. Returns whether any control claimed the letter.
bool DispatchMnemonic(QWidget *window, QChar letter);

}  // namespace platform
