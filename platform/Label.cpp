/*
 * Draws a one-line caption and, while auto-size is on, holds the widget at the caption's measured
 * size. A new caption or font drops the cached measurement before refitting, whereas polish,
 * resize and auto-size changes refit from whatever is cached. ParseCaption and QtMnemonicText
 * interpret the marks, and the linked control is looked up only on request.
 */
#include "platform/Label.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "platform/Geometry.h"

TLabel::TLabel(QWidget *parent) : QWidget(parent) {
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

void TLabel::setCaption(const QString &caption) {
    if (caption == m_caption) {
        return;
    }
    m_caption = caption;
    m_fittingSize = QSize();
    FitToCaption();
    update();
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

QColor TLabel::FontColor() const {
    return palette().color(QPalette::WindowText);
}

void TLabel::setFontColor(const QColor &color) {
    platform::SetPaletteColor(this, QPalette::WindowText, color);
}

// A widget set directly wins over the name. If that widget is destroyed, the QPointer reads as
// null and the name saved by setFocusControl takes over, so a replacement with the same object
// name in this window is found.
QWidget *TLabel::FocusControl() const {
    if (m_focusControl) {
        return m_focusControl;
    }
    if (m_focusControlName.isEmpty()) {
        return nullptr;
    }
    QWidget *top = window();
    // A name equal to the window's own links to nothing, even if a child shares it.
    if (top->objectName() == m_focusControlName) {
        return nullptr;
    }
    return top->findChild<QWidget *>(m_focusControlName);
}

void TLabel::setFocusControl(QWidget *control) {
    m_focusControl = control;
    m_focusControlName = control != nullptr ? control->objectName() : QString();
}

void TLabel::setFocusControlName(const QString &name) {
    m_focusControlName = name;
    // FocusControl prefers the pointer, so an old one would hide the new name.
    m_focusControl = nullptr;
}

void TLabel::setAutoSize(bool on) {
    m_autoSize = on;
    FitToCaption();
}

void TLabel::setAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    update();
}

void TLabel::setTransparent(bool on) {
    m_transparent = on;
    setAutoFillBackground(!on);
    update();
}

QString TLabel::ShownText() const {
    return platform::ParseCaption(m_caption).shown;
}

QChar TLabel::MnemonicLetter() const {
    return platform::ParseCaption(m_caption).mnemonic;
}

void TLabel::FireMnemonic() {
    QWidget *target = FocusControl();
    // With a disabled or hidden target the focus stays put, yet DispatchMnemonic still counts the
    // letter as claimed.
    if (target != nullptr && target->isEnabled() && target->isVisibleTo(window())) {
        target->setFocus(Qt::ShortcutFocusReason);
    }
}

QSize TLabel::FittingSize() const {
    if (m_fittingSize.isValid()) {
        return m_fittingSize;
    }
    QString shown = ShownText();
    if (shown.isEmpty()) {
        shown = QStringLiteral(" ");  // an empty label keeps the height of a line
    }
    const QFontMetricsF metrics(font());
    // Rounded up so that a fractional advance is not cut off: 41.2 wide gives 42.
    m_fittingSize = QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(shown))),
                          static_cast<int>(std::ceil(metrics.height())));
    return m_fittingSize;
}

QSize TLabel::sizeHint() const {
    return m_autoSize ? FittingSize() : size();
}

void TLabel::FitToCaption() {
    if (!m_autoSize) {
        return;
    }
    const QSize fitting = FittingSize();
    // The resize leads back here through resizeEvent; equal sizes then end the recursion.
    if (size() != fitting) {
        resize(fitting);
    }
}

bool TLabel::event(QEvent *event) {
    // A label whose caption is never set gets its one-line height here, because setCaption returns
    // early when the text is unchanged.
    if (event->type() == QEvent::Polish) {
        FitToCaption();
    }
    return QWidget::event(event);
}

void TLabel::changeEvent(QEvent *event) {
    if (event->type() == QEvent::FontChange) {
        m_fittingSize = QSize();
        FitToCaption();
    }
    QWidget::changeEvent(event);
}

void TLabel::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // A stored geometry must not clip the caption of a fitting label.
    FitToCaption();
}

void TLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    painter.drawText(rect(),
                     static_cast<int>(m_alignment) | Qt::TextSingleLine | Qt::TextShowMnemonic,
                     platform::QtMnemonicText(m_caption));
}

void TLabel::mouseMoveEvent(QMouseEvent *event) {
    event->accept();
    emit OnMouseMove();
}

void TLabel::mousePressEvent(QMouseEvent *event) {
    m_click.Press(event);
}

void TLabel::mouseReleaseEvent(QMouseEvent *event) {
    if (m_click.Release(this, event)) {
        emit OnClick();
    }
}
