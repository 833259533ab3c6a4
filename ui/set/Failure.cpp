#include "ui/set/Failure.h"

#include <QCoreApplication>
#include <QFile>

#include <filesystem>
#include <system_error>

#include "handoff/run/RunError.h"

namespace discplan {

namespace {

QString Detail(const std::system_error &failure) {
    return QString::fromLocal8Bit(failure.code().message().c_str());
}

}  // namespace

QString FailureText(const std::exception &failure) {
    if (const auto *run = dynamic_cast<const handoff::RunError *>(&failure)) {
        return QString::fromStdString(run->Sentence().Local());
    }
    if (const auto *files = dynamic_cast<const std::filesystem::filesystem_error *>(&failure);
        files != nullptr && !files->path1().empty()) {
        // TRANSLATORS: %1 is a file's or a folder's name, %2 the system's reason.
        return QCoreApplication::translate("discplan::MakingPanel", "Could not use '%1': %2")
            .arg(QFile::decodeName(files->path1().c_str()), Detail(*files));
    }
    const auto *system = dynamic_cast<const std::system_error *>(&failure);
    // TRANSLATORS: %1 is what went wrong, in the system's words.
    return QCoreApplication::translate("discplan::MakingPanel", "The discs could not be made: %1")
        .arg(system != nullptr ? Detail(*system) : QString::fromLocal8Bit(failure.what()));
}

}  // namespace discplan
