#pragma once

// The focus and mouse events that the focusable control kinds raise alike, in one place.
//
// `Control` is the control class, which declares the signals OnEnter() and OnMouseMove();
// `QtBase` is the Qt widget it is built on:
//   class TEdit : public platform::ControlEvents<TEdit, QLineEdit> { Q_OBJECT ... };
// OnEnter is raised after Qt has taken the focus in, whenever the focus really arrives (see
// EnterTracker). OnMouseMove is raised after Qt's own handling of each move over the control;
// the move is taken, so the window beneath raises none for it.

#include <QFocusEvent>
#include <QMouseEvent>

#include "platform/EnterTracker.h"

namespace platform {

template <class Control, class QtBase>
class ControlEvents : public QtBase {
  public:
    using QtBase::QtBase;

  protected:
    void focusInEvent(QFocusEvent *event) override {
        QtBase::focusInEvent(event);
        if (m_enter.FocusIn(event->reason())) {
            emit Self()->OnEnter();
        }
    }

    void focusOutEvent(QFocusEvent *event) override {
        m_enter.FocusOut(event->reason());
        QtBase::focusOutEvent(event);
    }

    void mouseMoveEvent(QMouseEvent *event) override {
        QtBase::mouseMoveEvent(event);
        event->accept();
        emit Self()->OnMouseMove();
    }

  private:
    Control *Self() { return static_cast<Control *>(this); }

    EnterTracker m_enter;
};

}  // namespace platform
