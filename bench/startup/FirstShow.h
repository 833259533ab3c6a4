#pragma once

// Stamps the moment a window shows its first complete frame, then ends the program.
//
// The stamp is taken by a zero timer posted from the window's first paint event: Qt paints a
// window and all its child controls in one pass and hands the frame to the platform before it
// returns to the event loop, so the timer runs once every control has been painted, the picture
// included, and the frame flushed. (Stamping in the paint event itself would come before any
// child is painted.)

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>
#include <functional>
#include <utility>

namespace startup {

inline double Now() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Calls `done` once, after the first complete frame of the first window accepted by `which`.
class FirstFrameProbe : public QObject {
  public:
    FirstFrameProbe(std::function<bool(QWidget *)> which, std::function<void()> done)
        : m_which(std::move(which)), m_done(std::move(done)) {
        QCoreApplication::instance()->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && !m_seen && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget->isWindow() && m_which(widget)) {
                m_seen = true;
                QTimer::singleShot(0, this, [this] { m_done(); });
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<bool(QWidget *)> m_which;
    std::function<void()> m_done;
    bool m_seen = false;
};

// Prints the wall-clock time of `window`'s first complete frame for the harness (which started
// the process and takes the difference), then quits.
inline void ReportFirstFrameAndQuit(QWidget *window) {
    auto *probe = new FirstFrameProbe([window](QWidget *w) { return w == window; },
                                      [] {
                                          std::printf("%.9f\n", Now());
                                          std::fflush(stdout);
                                          QCoreApplication::quit();
                                      });
    probe->setParent(window);
}

}  // namespace startup
