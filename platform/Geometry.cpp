#include "platform/Geometry.h"

#include <QWidget>

namespace platform {

void MoveToCentre(QWidget *window, const QRect &area) {
    // The whole window, frame included, as far as the frame is known yet.
    const QSize outer = window->frameGeometry().size();
    window->move(area.x() + (area.width() - outer.width()) / 2,
                 area.y() + (area.height() - outer.height()) / 2);
}

void SetPaletteColor(QWidget *widget, QPalette::ColorRole role, const QColor &color) {
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}

}  // namespace platform
