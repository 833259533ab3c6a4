/*
 * Turns the URLs of a drag into file paths, all or nothing.
 */
#include "platform/Drops.h"

#include <QFile>
#include <QMimeData>
#include <QUrl>

namespace platform {

std::vector<std::string> LocalFiles(const QMimeData *data) {
    std::vector<std::string> paths;
    if (data == nullptr || !data->hasUrls()) {
        return paths;
    }
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile()) {
            // Paths already gathered are dropped too: two files and one web address give none.
            return {};
        }
        paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    }
    return paths;
}

}  // namespace platform
