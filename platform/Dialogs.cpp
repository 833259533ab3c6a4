#include "platform/Dialogs.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSpacerItem>

#include <algorithm>

#include "calc/Exceptions.h"
#include "platform/ApplicationTitle.h"
#include "platform/Geometry.h"

namespace platform {

namespace {

// A box at least as wide as its caption needs beside the title bar's icon and buttons. The box
// sizes itself to its layout's least width whenever its layout changes, so the caption's width
// goes into the layout as a spacer across its columns.
class PlatformMessageBox : public QMessageBox {
  public:
    using QMessageBox::QMessageBox;

  protected:
    void showEvent(QShowEvent *event) override {
        KeepCaptionWidth();
        QMessageBox::showEvent(event);  // settles the box's size
    }

  private:
    void KeepCaptionWidth() {
        auto *grid = qobject_cast<QGridLayout *>(layout());
        if (grid == nullptr) {
            return;
        }
        if (m_spacerLayout != grid) {  // a new layout (the box builds it anew on some changes)
            m_spacer = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
            grid->addItem(m_spacer, 0, 0, 1, grid->columnCount());
            m_spacerLayout = grid;
        }
        int needed = BoxWidthForCaption(windowTitle());
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            needed = std::min(needed, screen->availableGeometry().width());
        }
        const QMargins margins = grid->contentsMargins() + contentsMargins();
        m_spacer->changeSize(std::max(0, needed - margins.left() - margins.right()), 0,
                             QSizePolicy::Fixed, QSizePolicy::Minimum);
        grid->invalidate();
    }

    QPointer<QGridLayout> m_spacerLayout;
    QSpacerItem *m_spacer = nullptr;  // owned by m_spacerLayout
};

// The message dialog sits at the centre of the screen, not over the window that was active.
class CentredMessageBox : public PlatformMessageBox {
  public:
    using PlatformMessageBox::PlatformMessageBox;

  protected:
    void showEvent(QShowEvent *event) override {
        PlatformMessageBox::showEvent(event);  // settles the box's size first
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            MoveToCentre(this, screen->geometry());
        }
    }
};

class RealPresenter : public DialogPresenter {
  public:
    void ShowMessageBox(const QString &caption, const QString &text) override {
        CreateBox(BoxKind::MessageBox, caption, text)->exec();
    }
    void ShowErrorDialog(const QString &caption, const QString &text) override {
        CreateBox(BoxKind::ErrorDialog, caption, text)->exec();
    }
};

RealPresenter g_realPresenter;
DialogPresenter *g_presenter = &g_realPresenter;

}  // namespace

DialogPresenter::~DialogPresenter() = default;

void SetDialogPresenter(DialogPresenter *presenter) {
    g_presenter = presenter != nullptr ? presenter : &g_realPresenter;
}

DialogPresenter *CurrentDialogPresenter() {
    return g_presenter;
}

int BoxWidthForCaption(const QString &caption) {
    // Title bars draw their caption in a bold variant of the application font.
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    return QFontMetrics(titleFont).horizontalAdvance(caption) + kTitleBarAllowance;
}

std::unique_ptr<QMessageBox> CreateBox(BoxKind kind, const QString &caption, const QString &text) {
    std::unique_ptr<QMessageBox> box;
    if (kind == BoxKind::ErrorDialog) {
        box = std::make_unique<CentredMessageBox>();
    } else {
        box = std::make_unique<PlatformMessageBox>();
    }
    box->setIcon(QMessageBox::Critical);
    box->setWindowTitle(caption);
    box->setText(text);
    box->setTextFormat(Qt::PlainText);
    box->setStandardButtons(QMessageBox::Ok);
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    box->setWindowModality(Qt::ApplicationModal);
    return box;
}

void ShowErrorMessageBox(const QString &text) {
    g_presenter->ShowMessageBox(ApplicationTitle(), text);
}

void ShowErrorDialog(const QString &text) {
    g_presenter->ShowErrorDialog(QCoreApplication::translate("platform", "Error"), text);
}

void ShowException(const QString &message) {
    g_presenter->ShowMessageBox(ApplicationTitle(),
                                QString::fromStdString(calc::ReportMessage(message.toStdString())));
}

}  // namespace platform
