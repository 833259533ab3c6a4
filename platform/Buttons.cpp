#include "platform/Buttons.h"

#include <QFocusEvent>
#include <QKeySequence>
#include <QMouseEvent>

#include "platform/Geometry.h"

TButtonBase::TButtonBase(QWidget *parent) : QPushButton(parent) {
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

void TButtonBase::focusInEvent(QFocusEvent *event) {
    QPushButton::focusInEvent(event);
    if (m_enter.FocusIn(event->reason())) {
        emit OnEnter();
    }
}

void TButtonBase::focusOutEvent(QFocusEvent *event) {
    m_enter.FocusOut(event->reason());
    QPushButton::focusOutEvent(event);
}

void TButtonBase::mouseMoveEvent(QMouseEvent *event) {
    QPushButton::mouseMoveEvent(event);
    event->accept();
    emit OnMouseMove();
}
