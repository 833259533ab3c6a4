#pragma once

#include <QString>
#include <QStringList>

namespace uitest {

// Installs the handler that turns every Qt warning or critical message into a failure of the
// running test (a broken connection in a .ui file then fails instead of passing quietly).
void InstallQtMessageGuard();
void RemoveQtMessageGuard();
// Messages that arrived while no test was running, during the test run.
int MessagesOutsideTests();

// While alive, Qt warnings are collected here instead of failing the test, for a test that
// expects one.
class ExpectQtWarnings {
  public:
    ExpectQtWarnings();
    ~ExpectQtWarnings();
    ExpectQtWarnings(const ExpectQtWarnings &) = delete;
    ExpectQtWarnings &operator=(const ExpectQtWarnings &) = delete;

    const QStringList &Messages() const { return m_messages; }
    void Add(const QString &message) { m_messages.append(message); }

  private:
    ExpectQtWarnings *m_previous;
    QStringList m_messages;
};

}  // namespace uitest
