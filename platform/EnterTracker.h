#pragma once

#include <Qt>

namespace platform {

// Decides when a control raises OnEnter: whenever the keyboard focus really arrives (Tab, a
// mnemonic, a click, the program), but not when it merely comes back after a drop-down list or
// a context menu closed, or after the user switched to another window and back.
class EnterTracker {
  public:
    // True when this arrival is an entry.
    bool FocusIn(Qt::FocusReason reason);
    void FocusOut(Qt::FocusReason reason);

    // Whether losing the focus for this reason means leaving the control.
    static bool LeavesControl(Qt::FocusReason reason);

  private:
    bool m_inside = false;
};

}  // namespace platform
