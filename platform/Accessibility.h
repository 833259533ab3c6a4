#pragma once

// How our control kinds describe themselves to screen readers. Qt's own descriptions serve
// the kinds built on Qt's fields, lists, buttons and check boxes; the kinds that paint
// themselves (labels, spin boxes, the status bar, the window) get theirs here.
//
// Names: a control is named by its own accessibleName (stored in the window's .ui where no
// label is linked to it), otherwise by the caption, as drawn, of the first-created label whose
// focusControlName links to it.

#include <QString>

class QWidget;
class TLabel;

namespace platform {

// Registers the descriptions with Qt, and names the linked controls of every window at its first
// showing (NameLinkedControls). Once, from start-up, before any window is created; later calls
// do nothing.
void InstallAccessibility();

// The first-created label of `control`'s window linked to it, or none.
TLabel *LinkedLabel(const QWidget *control);

// Gives every control of `window` that has no accessibleName the caption of its linked label
// (a spin box's field too), so that Qt's own descriptions name it.
void NameLinkedControls(QWidget *window);

}  // namespace platform
