/*
 * Draws a sunken frame and reports mouse moves over it.
 */
#include "platform/Bevel.h"

#include <QMouseEvent>

TBevel::TBevel(QWidget *parent) : QFrame(parent) {
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setLineWidth(1);
    // Without tracking, Qt sends moves only while a button is held.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

void TBevel::mouseMoveEvent(QMouseEvent *event) {
    event->accept();
    emit OnMouseMove();
}
