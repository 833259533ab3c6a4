/*
 * Pairs a left press with the release that follows and tests the release position, so dragging off
 * the control gives no click.
 */
#include "platform/ClickTracker.h"

#include <QMouseEvent>
#include <QWidget>

namespace platform {

void ClickTracker::Press(QMouseEvent *event) {
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

bool ClickTracker::Release(const QWidget *control, QMouseEvent *event) {
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       control->rect().contains(event->position().toPoint());
    // Another button's release also ends the press.
    m_pressed = false;
    event->accept();
    return click;
}

}  // namespace platform
