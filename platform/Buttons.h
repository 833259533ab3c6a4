#pragma once

// TBitBtn and TButton: push buttons with a mnemonic caption and a modal result.
//
// Properties a .ui file sets:
//   caption      <string>E&amp;xit</string>  the "&" marks the mnemonic (Alt+letter presses
//                the button through the window's dispatch; Qt's own shortcut is off)
//   fontColor    <color><red>0</red><green>0</green><blue>128</blue></color>  caption colour
//   modalResult  <number>1</number>  pressing the button sets the window's modal result first
//   default      <bool>true</bool>   Enter in the window presses it (Qt's own property)
//   cancel       <bool>true</bool>   Esc in the window presses it
//   font, cursor, focusPolicy: Qt's own
// Signals (events): OnClick(), OnEnter(), OnMouseMove().
// Click() runs the OnClick handlers at once, exactly as a mouse click does.

#include <QPushButton>

#include "platform/ControlEvents.h"
#include "platform/Mnemonics.h"

class TButtonBase : public platform::ControlEvents<TButtonBase, QPushButton>,
                    public platform::MnemonicControl {
    Q_OBJECT
    Q_PROPERTY(QString caption READ Caption WRITE setCaption)
    Q_PROPERTY(QColor fontColor READ FontColor WRITE setFontColor)
    Q_PROPERTY(int modalResult READ ModalResult WRITE setModalResult)
    Q_PROPERTY(bool cancel READ Cancel WRITE setCancel)

  public:
    explicit TButtonBase(QWidget *parent = nullptr);

    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);
    QColor FontColor() const;
    void setFontColor(const QColor &color);
    int ModalResult() const { return m_modalResult; }
    void setModalResult(int result) { m_modalResult = result; }
    bool Cancel() const { return m_cancel; }
    void setCancel(bool on) { m_cancel = on; }

    // Presses the button by program: the window's modal result is set (when the button has
    // one), then the OnClick handlers run to their end before Click returns.
    void Click();

    QChar MnemonicLetter() const override;
    void FireMnemonic() override { Click(); }

  signals:
    void OnClick();
    void OnEnter();
    void OnMouseMove();

  private:
    QString m_caption;
    int m_modalResult = 0;
    bool m_cancel = false;
};

// A button of the kind that could carry a glyph; ours never do.
class TBitBtn : public TButtonBase {
    Q_OBJECT
  public:
    explicit TBitBtn(QWidget *parent = nullptr) : TButtonBase(parent) {}
};

class TButton : public TButtonBase {
    Q_OBJECT
  public:
    explicit TButton(QWidget *parent = nullptr) : TButtonBase(parent) {}
};
