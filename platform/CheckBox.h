#pragma once

// TCheckBox: a check box without a caption (its text lives in a separate label).
//
// Properties a .ui file sets:
//   checked  <bool>false</bool>  (Qt's own)
//   cursor   <cursorShape>PointingHandCursor</cursorShape>  (Qt's own)
// Signals (events): OnClick(), OnEnter(), OnMouseMove().
// OnClick is raised whenever the state changes: by the user's click or key, or by setChecked
// from the program. A write that leaves the state as it is raises nothing.

#include <QCheckBox>

#include "platform/ControlEvents.h"

class TCheckBox : public platform::ControlEvents<TCheckBox, QCheckBox> {
    Q_OBJECT

  public:
    explicit TCheckBox(QWidget *parent = nullptr);

    bool Checked() const { return isChecked(); }

  signals:
    void OnClick();
    void OnEnter();
    void OnMouseMove();
};
