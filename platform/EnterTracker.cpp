#include "platform/EnterTracker.h"

#include <QApplication>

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
    // While a drop-down list is open the focus only visits it.
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
           QApplication::activePopupWidget() == nullptr;
}

}  // namespace platform
