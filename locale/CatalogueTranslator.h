#pragma once

#include <QTranslator>

#include "locale/Catalogue.h"

namespace discplan {

// Answers Qt's translate() calls (the windows' retranslateUi and tr()) from the same gettext
// catalogue that serves the engine and discplan-calc. The context is tried as a gettext
// context first, then the English text alone.
class CatalogueTranslator : public QTranslator {
  public:
    explicit CatalogueTranslator(const Catalogue &catalogue, QObject *parent = nullptr);

    QString translate(const char *context, const char *sourceText,
                      const char *disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override;

  private:
    const Catalogue &m_catalogue;
};

// Installs, for the language of the process's catalogue (locale/Messages.h), our translator
// and Qt's own catalogue of that language where the system has it (its buttons' texts).
// Nothing for English. Call after the application object exists, before windows are made.
// Returns what it installed (owned by the application), so a test can take them out again.
QList<QTranslator *> InstallTranslators();

}  // namespace discplan
