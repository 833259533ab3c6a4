#pragma once

class QMouseEvent;
class QWidget;

namespace platform {

// A click, as the controls that are not buttons raise it: the left button pressed on the control
// and released over it.
class ClickTracker {
  public:
    void Press(QMouseEvent *event);
    // True when this release completes a click on `control`.
    bool Release(const QWidget *control, QMouseEvent *event);

  private:
    bool m_pressed = false;
};

}  // namespace platform
