/*
 * Turns local files dropped anywhere on the main window into its running time. One event filter,
 * installed on the window and its child widgets, accepts the drag and passes the dropped paths to
 * TakeFiles, which fills DurationEdit and the status bar and opens the disc set for several files.
 * The filter then remembers the bar's text and the control dropped on, so that this control's hint
 * does not replace the report.
 */
#include "ui/main/MainDrop.h"

#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QUrl>

#include "calc/Conversions.h"
#include "media/Reader.h"
#include "platform/Drops.h"
#include "text/Translate.h"
#include "ui/main/Main.h"

namespace discplan {
namespace {

// Takes the drops for every control of the window, and keeps the status bar's report of what
// was read until the mouse moves to another control.
class DropFilter : public QObject {
  public:
    explicit DropFilter(TMainForm &form) : QObject(&form), m_form(form) {}

    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                auto *drag = static_cast<QDragMoveEvent *>(event);
                // False leaves a drag without local files, such as selected text, to the control's
                // own handling.
                if (platform::LocalFiles(drag->mimeData()).empty()) {
                    return false;
                }
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
                return true;
            }
            case QEvent::Drop: {
                auto *drop = static_cast<QDropEvent *>(event);
                const std::vector<std::string> paths = platform::LocalFiles(drop->mimeData());
                if (paths.empty()) {
                    return false;
                }
                drop->setDropAction(Qt::CopyAction);
                drop->accept();
                QWidget *target = static_cast<QWidget *>(watched);
                // A drop on a child that takes none itself arrives at the window, so the child is
                // looked up by position; over bare window the window stays the target.
                if (target == &m_form) {
                    if (QWidget *child = m_form.childAt(drop->position().toPoint())) {
                        target = child;
                    }
                }
                if (TakeFiles(m_form, paths)) {
                    m_reportOwner = target;
                    m_report = m_form.StatusBar1->PanelText();
                }
                return true;
            }
            case QEvent::Enter:
            case QEvent::MouseMove:
                return KeepReport(watched, event);
            default:
                return false;
        }
    }

  private:
    // True to hold back a mouse move over the control the files were dropped on, whose own
    // hint would replace the report.
    bool KeepReport(QObject *watched, QEvent *event) {
        if (m_report.isEmpty()) {
            return false;
        }
        // Something else has written to the bar since the drop, so there is no report left to
        // keep.
        if (m_form.StatusBar1->PanelText() != m_report) {
            m_report.clear();
            return false;
        }
        // Moves with a button held still pass, so text can be selected by dragging.
        if (watched == m_reportOwner) {
            return event->type() == QEvent::MouseMove &&
                   static_cast<QMouseEvent *>(event)->buttons() == Qt::NoButton;
        }
        if (watched == &m_form) {
            return false;
        }
        // The mouse is on another control: the bar is emptied before the event goes on, so that
        // control's own hint can follow.
        m_report.clear();
        m_form.StatusBar1->setPanelText(QString());
        return false;
    }

    TMainForm &m_form;
    QPointer<QObject> m_reportOwner;
    QString m_report;
};

}  // namespace

bool SetRunningTimeFromFiles(TMainForm &form, const std::vector<std::string> &paths) {
    media::Sources sources;
    try {
        sources = media::ReadFiles(paths);
    } catch (const media::ReadError &failure) {
        form.ShowErrorDialog(failure.what());
        return false;
    }
    // DurationEdit's change handler parses the text with the form's separator, so the minutes must
    // be written with it.
    const std::string minutes = calc::WithDecimalSeparator(media::MinutesText(sources.microseconds),
                                                           form.DecimalSeparator());
    form.DurationEdit->setText(QString::fromStdString(minutes));
    form.StatusBar1->setPanelText(QFile::decodeName(media::Summary(sources).c_str()));
    return true;
}

bool TakeFiles(TMainForm &form, const std::vector<std::string> &paths) {
    if (!SetRunningTimeFromFiles(form, paths)) {
        return false;
    }
    if (paths.size() > 1) {
        form.OpenDiscSet(paths);
    }
    return true;
}

void AcceptDroppedFiles(TMainForm &form) {
    auto *filter = new DropFilter(form);
    form.setAcceptDrops(true);
    form.installEventFilter(filter);
    // Fields that accept drops themselves would take the files before the window saw them.
    // Controls added after this call are not covered.
    for (QWidget *control : form.findChildren<QWidget *>()) {
        control->installEventFilter(filter);
    }
}

}  // namespace discplan
