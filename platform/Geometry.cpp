/*
 * Centres windows and sets palette colours; a form takes LightPalette() whole, while an edit field
 * changes single roles.
 */
#include "platform/Geometry.h"

#include <QWidget>

namespace platform {

void MoveToCentre(QWidget *window, const QRect &area) {
    // The whole window, frame included, as far as the frame is known yet.
    const QSize outer = window->frameGeometry().size();
    // A 476 wide window in a 1920 wide area at x = 0 lands at 722; one of 2000 lands at -40,
    // overhanging both sides equally.
    window->move(area.x() + (area.width() - outer.width()) / 2,
                 area.y() + (area.height() - outer.height()) / 2);
}

void SetPaletteColor(QWidget *widget, QPalette::ColorRole role, const QColor &color) {
    // Working on a copy of the current palette keeps the other roles.
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}

QPalette LightPalette() {
    const QColor face(240, 240, 240);  // the classic button face
    // By position: window text, button, light, dark, mid, text, bright text, base, window.
    QPalette palette(Qt::black, face, Qt::white, QColor(160, 160, 160), QColor(160, 160, 160),
                     Qt::black, Qt::white, Qt::white, face);
    palette.setColor(QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::Midlight, QColor(227, 227, 227));
    palette.setColor(QPalette::Shadow, QColor(105, 105, 105));
    palette.setColor(QPalette::Highlight, QColor(0, 120, 215));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(245, 245, 245));
    palette.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    palette.setColor(QPalette::PlaceholderText, QColor(120, 120, 120));
    palette.setColor(QPalette::Link, QColor(0, 0, 255));
    palette.setColor(QPalette::LinkVisited, QColor(128, 0, 128));
    // Must follow the calls above: setColor() without a group writes the disabled colours too, so
    // black would replace this grey.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, QColor(120, 120, 120));
    }
    return palette;
}

}  // namespace platform
