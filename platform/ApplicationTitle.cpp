/*
 * Derives the application's title from the running program's file name.
 */
#include "platform/ApplicationTitle.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace platform {

QString ApplicationTitleFromPath(const QString &programFile) {
    QString name = QFileInfo(programFile).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        name.truncate(dot);
    }
    // A name that starts with a dot, such as ".tool", is cut to nothing and returned empty.
    if (name.size() <= 1) {
        return name;
    }
    return name.left(1) + name.mid(1).toLower();
}

QString ApplicationTitle() {
    return ApplicationTitleFromPath(QCoreApplication::applicationFilePath());
}

}  // namespace platform
