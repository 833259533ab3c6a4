/*
 * Passes an address, leniently parsed, to the desktop's URL handler.
 */
#include "platform/Shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace platform {

void OpenUrl(const QString &target) {
    QDesktopServices::openUrl(QUrl(target, QUrl::TolerantMode));
}

}  // namespace platform
