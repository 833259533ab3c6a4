#include "platform/Edit.h"

#include <QFocusEvent>
#include <QMouseEvent>

TEdit::TEdit(QWidget *parent) : QLineEdit(parent) {
    setMouseTracking(true);
    // textEdited comes only from the user's own changes, once per change; writes by program
    // raise OnChange in setText.
    connect(this, &QLineEdit::textEdited, this, &TEdit::OnChange);
}

void TEdit::setText(const QString &text) {
    if (text == QLineEdit::text()) {
        return;
    }
    QLineEdit::setText(text);
    emit OnChange();
}

QColor TEdit::Color() const {
    return palette().color(QPalette::Base);
}

void TEdit::setColor(const QColor &color) {
    QPalette p = palette();
    p.setColor(QPalette::Base, color);
    setPalette(p);
}

QColor TEdit::FontColor() const {
    return palette().color(QPalette::Text);
}

void TEdit::setFontColor(const QColor &color) {
    QPalette p = palette();
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

void TEdit::focusInEvent(QFocusEvent *event) {
    QLineEdit::focusInEvent(event);
    if (m_enter.FocusIn(event->reason())) {
        emit OnEnter();
    }
}

void TEdit::focusOutEvent(QFocusEvent *event) {
    m_enter.FocusOut(event->reason());
    QLineEdit::focusOutEvent(event);
}

void TEdit::mouseMoveEvent(QMouseEvent *event) {
    QLineEdit::mouseMoveEvent(event);
    event->accept();
    emit OnMouseMove();
}
