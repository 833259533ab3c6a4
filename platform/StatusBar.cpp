/*
 * Holds one line of text and paints it in a sunken panel; a changed text queues a repaint and
 * notifies accessibility clients.
 */
#include "platform/StatusBar.h"

#include <qdrawutil.h>
#include <QAccessible>
#include <QPainter>

TStatusBar::TStatusBar(QWidget *parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

void TStatusBar::setPanelText(const QString &text) {
    ++m_writeCount;
    if (text == m_panelText) {
        return;
    }
    m_panelText = text;
    update();
    // Screen readers know the bar by its text.
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

void TStatusBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // The top two pixels stay plain background, which sets the panel off from what lies above.
    const QRect panel = rect().adjusted(0, 2, 0, 0);
    qDrawShadePanel(&painter, panel, palette(), true, 1);
    painter.setPen(palette().color(QPalette::WindowText));
    // Clipping keeps a long text off the one-pixel shade lines.
    painter.setClipRect(panel.adjusted(1, 1, -1, -1));
    painter.drawText(panel.adjusted(3, 1, -3, -1),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_panelText);
}
