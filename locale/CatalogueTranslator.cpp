/*
 * Connects Qt's translation lookup to a gettext catalogue. InstallTranslators reads the process's
 * catalogue, so that must be chosen beforehand; it then installs Qt's own texts, if they load, and
 * a CatalogueTranslator over them.
 */
#include "locale/CatalogueTranslator.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

#include "locale/Messages.h"

namespace discplan {

// Only a reference is kept, so the catalogue must outlive the translator.
CatalogueTranslator::CatalogueTranslator(const Catalogue &catalogue, QObject *parent)
    : QTranslator(parent), m_catalogue(catalogue) {}

QString CatalogueTranslator::translate(const char *context, const char *sourceText,
                                       const char * /*disambiguation*/, int /*n*/) const {
    if (sourceText == nullptr) {
        return {};
    }
    const std::string *found =
        m_catalogue.Find(sourceText, context != nullptr ? std::string_view(context) : "");
    // A null QString tells Qt that nothing was found, and it goes on to the next translator.
    return found != nullptr ? QString::fromStdString(*found) : QString();
}

bool CatalogueTranslator::isEmpty() const {
    return m_catalogue.Empty();
}

QList<QTranslator *> InstallTranslators() {
    QList<QTranslator *> installed;
    const UserCatalogue &current = CurrentCatalogue();
    if (current.language.empty()) {
        return installed;
    }
    auto *app = QCoreApplication::instance();
    auto *qt = new QTranslator(app);
    if (qt->load(QLocale(QString::fromStdString(current.language)), QStringLiteral("qtbase"),
                 QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qt);
        installed.append(qt);
    } else {
        delete qt;
    }
    // Installed last, so it is asked first.
    installed.append(new CatalogueTranslator(current.catalogue, app));
    QCoreApplication::installTranslator(installed.last());
    return installed;
}

}  // namespace discplan
