#include "platform/CheckBox.h"

TCheckBox::TCheckBox(QWidget *parent) : ControlEvents(parent) {
    setMouseTracking(true);
    // toggled follows every change of state, whoever made it.
    connect(this, &QCheckBox::toggled, this, &TCheckBox::OnClick);
}
