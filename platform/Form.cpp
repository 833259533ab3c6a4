/*
 * Gives a window its frame, size and place, runs it modally and turns keys into button clicks. The
 * property setters may come in any order before the first show, when showEvent() fixes the size
 * and then places the window, once. ShowModal() runs a local event loop that setModalResult() and
 * closeEvent() reach through m_modalLoop. Alt keys are caught in eventFilter() ahead of the
 * focused widget, while Enter and Escape arrive in keyPressEvent() after it has left them.
 */
#include "platform/Form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

#include <algorithm>

#include "platform/Buttons.h"
#include "platform/Geometry.h"
#include "platform/Mnemonics.h"

namespace {

// The letter that Alt was pressed with, or a null QChar when the key is no letter or digit.
QChar PressedLetter(const QKeyEvent *event) {
    // Qt's codes for these keys equal the characters' own, so Alt+f gives Key_F and thus 'F',
    // whatever the event's text holds.
    const int key = event->key();
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
        return QChar(key);
    }
    const QString text = event->text();
    if (text.size() == 1 && text.at(0).isLetterOrNumber()) {
        return text.at(0);
    }
    return {};
}

// The first-created enabled, visible button of `form` with the wanted role.
TButtonBase *FindRoleButton(TForm *form, bool wantDefault) {
    // findChildren() follows the object tree, not creation, so the lowest CreationOrder() is
    // sought over the whole list.
    TButtonBase *found = nullptr;
    for (TButtonBase *button : form->findChildren<TButtonBase *>()) {
        // Buttons in a child window belong to that window's own keys.
        if (button->window() != form || !button->isEnabled() || !button->isVisibleTo(form)) {
            continue;
        }
        const bool hasRole = wantDefault ? button->isDefault() : button->Cancel();
        if (hasRole && (found == nullptr || button->CreationOrder() < found->CreationOrder())) {
            found = button;
        }
    }
    return found;
}

}  // namespace

TForm::TForm(QWidget *parent) : QWidget(parent, Qt::Window) {
    setMouseTracking(true);
    // The look is stored with the window; the desktop's palette does not reach it.
    setPalette(platform::LightPalette());
    ApplyWindowFlags();
    // Alt+letter must reach the window before the focused field can take the letter as text.
    if (qApp != nullptr) {
        qApp->installEventFilter(this);
    }
}

TForm::~TForm() {
    if (m_modalLoop) {
        m_modalLoop->exit(0);
    }
}

void TForm::setBorderStyle(TBorderStyle style) {
    m_borderStyle = style;
    ApplyWindowFlags();
}

void TForm::setStayOnTop(bool on) {
    m_stayOnTop = on;
    ApplyWindowFlags();
}

void TForm::setPosition(TPosition position) {
    // Read only at the first show; a later change moves nothing.
    m_position = position;
}

void TForm::setClientSize(const QSize &size) {
    setFixedSize(size);
    m_sizeFixed = true;
}

void TForm::ApplyWindowFlags() {
    // CustomizeWindowHint turns off the default title-bar buttons, leaving those named here.
    Qt::WindowFlags flags = Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (m_borderStyle == bsDialog) {
        flags |= Qt::Dialog;
    } else {
        flags |= Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint;
    }
    if (m_stayOnTop) {
        flags |= Qt::WindowStaysOnTopHint;
    }
    // setWindowFlags() hides the window, so its visibility is read first and restored after.
    const bool wasVisible = isVisible();
    setWindowFlags(flags);
    if (wasVisible) {
        show();
    }
}

void TForm::showEvent(QShowEvent *event) {
    if (!m_shownBefore) {
        m_shownBefore = true;
        // The size is settled before placing, since centring depends on it.
        if (!m_sizeFixed) {
            setClientSize(size());
        }
        PlaceAtFirstShow();
    }
    QWidget::showEvent(event);
}

void TForm::PlaceAtFirstShow() {
    if (m_position == poDesigned) {
        return;
    }
    QScreen *screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    // The virtual geometry spans all screens: with two of 1920 side by side the centre is x =
    // 1920, on their shared edge.
    platform::MoveToCentre(
        this, m_position == poDesktopCenter ? screen->virtualGeometry() : screen->geometry());
}

int TForm::ShowModal() {
    if (m_modalLoop) {
        return 0;  // already showing modally
    }
    m_modalResult = 0;
    setWindowModality(Qt::ApplicationModal);
    show();
    activateWindow();
    // A result set while the window was being shown had no loop to end; entering one now would
    // wait for a second result.
    if (m_modalResult == 0) {
        QEventLoop loop;
        m_modalLoop = &loop;
        loop.exec(QEventLoop::DialogExec);
    }
    m_modalLoop = nullptr;
    hide();
    setWindowModality(Qt::NonModal);
    return m_modalResult;
}

void TForm::setModalResult(int result) {
    m_modalResult = result;
    // Zero is stored but keeps a modal showing open.
    if (result != 0 && m_modalLoop) {
        m_modalLoop->exit(0);
    }
}

void TForm::closeEvent(QCloseEvent *event) {
    // Handlers run before the event is accepted, so they cannot keep the window open by ignoring
    // it.
    emit OnClose();
    event->accept();
    if (m_modalLoop) {
        setModalResult(mrCancel);
    }
}

void TForm::mouseMoveEvent(QMouseEvent *event) {
    event->accept();
    emit OnMouseMove();
}

bool TForm::eventFilter(QObject *watched, QEvent *event) {
    // The filter sits on the application and sees events of every window, so keys for other
    // windows pass through.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->window() == this) {
        return HandleMnemonicKey(static_cast<QKeyEvent *>(event));
    }
    return QWidget::eventFilter(watched, event);
}

bool TForm::HandleMnemonicKey(QKeyEvent *event) {
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Ctrl+Alt is left alone because AltGr can arrive as that pair and types characters.
    if (!(mods & Qt::AltModifier) || (mods & (Qt::ControlModifier | Qt::MetaModifier))) {
        return false;
    }
    const QChar letter = PressedLetter(event);
    if (letter.isNull()) {
        return false;
    }
    // Alt+letter never types into a field, whether or not a control claims the letter.
    platform::DispatchMnemonic(this, letter);
    event->accept();
    return true;
}

void TForm::keyPressEvent(QKeyEvent *event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool escape = event->key() == Qt::Key_Escape;
    // The keypad's Enter carries KeypadModifier, which is masked out so that it counts as plain
    // Enter.
    if ((enter || escape) && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // Enter looks for the default button, Escape for the cancel button; without one the key
        // goes on to QWidget.
        if (TButtonBase *button = FindRoleButton(this, enter)) {
            event->accept();
            button->Click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}
