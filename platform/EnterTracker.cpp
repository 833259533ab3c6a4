#include "platform/EnterTracker.h"

namespace platform {

bool EnterTracker::FocusIn(Qt::FocusReason) {
    if (m_inside) {
        return false;
    }
    m_inside = true;
    return true;
}

void EnterTracker::FocusOut(Qt::FocusReason reason) {
    if (LeavesControl(reason)) {
        m_inside = false;
    }
}

bool EnterTracker::LeavesControl(Qt::FocusReason reason) {
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}

}  // namespace platform
