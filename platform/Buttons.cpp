#include "platform/Buttons.h"

#include <QKeySequence>

#include "platform/Geometry.h"

TButtonBase::TButtonBase(QWidget *parent) : ControlEvents(parent) {
    setMouseTracking(true);
    // Enter on a focused button presses it, as on any window of the desktop.
    setAutoDefault(true);
    connect(this, &QPushButton::clicked, this, &TButtonBase::Click);
}

void TButtonBase::setCaption(const QString &caption) {
    m_caption = caption;
    setText(platform::QtMnemonicText(caption));
    // Only the window's dispatch may act on the mnemonic (first-created control wins).
    setShortcut(QKeySequence());
}

QColor TButtonBase::FontColor() const {
    return palette().color(QPalette::ButtonText);
}

void TButtonBase::setFontColor(const QColor &color) {
    platform::SetPaletteColor(this, QPalette::ButtonText, color);
}

QChar TButtonBase::MnemonicLetter() const {
    return platform::ParseCaption(m_caption).mnemonic;
}

void TButtonBase::Click() {
    // The window's modalResult property (a TForm's) ends its modal showing; buttons need not
    // know the form class for that.
    if (m_modalResult != 0 && window()->metaObject()->indexOfProperty("modalResult") >= 0) {
        window()->setProperty("modalResult", m_modalResult);
    }
    emit OnClick();
}
