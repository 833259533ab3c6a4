#pragma once

// TBevel: a sunken rectangular frame, drawn without a background.
//
// Properties a .ui file sets: geometry, toolTip (Qt's own). It takes the mouse (and so shows
// its tooltip) wherever no later-created control lies on top of it.
// Signals (events): OnMouseMove().

#include <QFrame>

class TBevel : public QFrame {
    Q_OBJECT

  public:
    explicit TBevel(QWidget *parent = nullptr);

  signals:
    void OnMouseMove();

  protected:
    void mouseMoveEvent(QMouseEvent *event) override;
};
