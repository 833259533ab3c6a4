#include "platform/CheckBox.h"

#include <QFocusEvent>
#include <QMouseEvent>

TCheckBox::TCheckBox(QWidget *parent) : QCheckBox(parent) {
    setMouseTracking(true);
    // toggled follows every change of state, whoever made it.
    connect(this, &QCheckBox::toggled, this, &TCheckBox::OnClick);
}

void TCheckBox::focusInEvent(QFocusEvent *event) {
    QCheckBox::focusInEvent(event);
    if (m_enter.FocusIn(event->reason())) {
        emit OnEnter();
    }
}

void TCheckBox::focusOutEvent(QFocusEvent *event) {
    m_enter.FocusOut(event->reason());
    QCheckBox::focusOutEvent(event);
}

void TCheckBox::mouseMoveEvent(QMouseEvent *event) {
    QCheckBox::mouseMoveEvent(event);
    event->accept();
    emit OnMouseMove();
}
