/*
 * Records the accessibility events Qt sends while a ScreenReader lives and answers questions about
 * them. The constructor installs Record() as Qt's update handler and switches accessibility on;
 * the destructor undoes both. Record() is static and reaches the object through g_listening, so
 * one reader should live at a time.
 */
#include "tests/support/ScreenReader.h"

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

#include <algorithm>

namespace uitest {

namespace {

ScreenReader *g_listening = nullptr;

// Qt sends no accessibility event at all until the platform says a reader is there; only the
// platform layer can say so.
void SetReaderPresent(bool present) {
    if (QPlatformIntegration *integration = QGuiApplicationPrivate::platformIntegration()) {
        if (QPlatformAccessibility *accessibility = integration->accessibility()) {
            accessibility->setActive(present);
        }
    }
}

}  // namespace

ScreenReader::ScreenReader() {
    // Set before the handler is installed, so events sent during activation are recorded too.
    g_listening = this;
    m_previous = QAccessible::installUpdateHandler(&ScreenReader::Record);
    SetReaderPresent(true);
}

ScreenReader::~ScreenReader() {
    SetReaderPresent(false);
    QAccessible::installUpdateHandler(m_previous);
    g_listening = nullptr;
}

void ScreenReader::Record(QAccessibleEvent *event) {
    if (g_listening == nullptr) {
        return;
    }
    // The event belongs to the caller, so what the queries need is copied out of it here.
    ToldEvent told{event->object(), event->type(), event->child(), {}, {}};
    if (event->type() == QAccessible::ValueChanged) {
        // The event's type decides its class, which is what makes this cast and the next one
        // valid.
        told.value = static_cast<QAccessibleValueChangeEvent *>(event)->value();
    } else if (event->type() == QAccessible::StateChanged) {
        told.changed = static_cast<QAccessibleStateChangeEvent *>(event)->changedStates();
    }
    g_listening->m_told.push_back(told);
}

QStringList ScreenReader::ValuesOf(const QObject *object) const {
    QStringList values;
    for (const ToldEvent &told : m_told) {
        if (told.object == object && told.type == QAccessible::ValueChanged) {
            values.append(told.value.toString());
        }
    }
    return values;
}

bool ScreenReader::HeardOf(const QObject *object,
                           std::initializer_list<QAccessible::Event> types) const {
    // Unlike the other queries, this one follows the pointer, so the object must still exist. Only
    // direct children count, as they are at the time of the call.
    const QObjectList inside = object->children();
    return std::any_of(m_told.begin(), m_told.end(), [&](const ToldEvent &told) {
        const bool about = told.object == object ||
                           std::find(inside.begin(), inside.end(), told.object) != inside.end();
        return about && std::find(types.begin(), types.end(), told.type) != types.end();
    });
}

int ScreenReader::Count(const QObject *object, QAccessible::Event type) const {
    return static_cast<int>(std::count_if(m_told.begin(), m_told.end(), [&](const ToldEvent &t) {
        return t.object == object && t.type == type;
    }));
}

}  // namespace uitest
