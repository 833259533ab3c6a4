#pragma once

// Small pieces of window geometry and colour that several control kinds share.

#include <QColor>
#include <QPalette>
#include <QRect>

class QWidget;

namespace platform {

// Moves a top-level window so that its whole frame sits at the centre of `area`.
void MoveToCentre(QWidget *window, const QRect &area);

// Sets one colour role of a widget's own palette (all colour groups), leaving the rest as is.
void SetPaletteColor(QWidget *widget, QPalette::ColorRole role, const QColor &color);

// The one palette our windows draw with, whatever the desktop's: light fields, lists and
// buttons with black text. Every role is set, so nothing of another palette shows through.
QPalette LightPalette();

}  // namespace platform
