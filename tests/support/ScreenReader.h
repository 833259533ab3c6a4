#pragma once

// A stand-in for a screen reader: while one lives, Qt's accessibility is switched on (as the
// desktop's bridge switches it on when a reader starts) and every event Qt would hand the
// bridge is recorded instead.

#include <QAccessible>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <vector>

namespace uitest {

// One event as Qt hands it to the bridge.
struct ToldEvent {
    const QObject *object;  // compare only: it may be gone
    QAccessible::Event type;
    int child;                   // the child it is about, or -1
    QVariant value;              // of a value change
    QAccessible::State changed;  // of a state change
};

class ScreenReader {
  public:
    ScreenReader();
    ~ScreenReader();
    ScreenReader(const ScreenReader &) = delete;
    ScreenReader &operator=(const ScreenReader &) = delete;

    void Forget() { m_told.clear(); }
    const std::vector<ToldEvent> &Told() const { return m_told; }

    // The values told by the value changes of `object`, in order.
    QStringList ValuesOf(const QObject *object) const;
    // Whether an event of one of `types` was told about `object` or a child object of it (the
    // field inside a spin box or an editable list).
    bool HeardOf(const QObject *object, std::initializer_list<QAccessible::Event> types) const;
    // How many events of `type` were told about `object`.
    int Count(const QObject *object, QAccessible::Event type) const;

  private:
    static void Record(QAccessibleEvent *event);

    QAccessible::UpdateHandler m_previous = nullptr;
    std::vector<ToldEvent> m_told;
};

}  // namespace uitest
