#pragma once

// TEdit: a one-line edit field.
//
// Properties a .ui file sets:
//   text       <string>90</string>
//   readOnly   <bool>true</bool>  (still takes the focus; the text can be selected and copied)
//   color      <color><red>0</red><green>0</green><blue>255</blue></color>  field background
//   fontColor  <color><red>255</red><green>255</green><blue>255</blue></color>  text colour
//   font, toolTip, focusPolicy: Qt's own
// Signals (events): OnChange(), OnEnter(), OnMouseMove().
//
// OnChange: writing a different text with setText raises it once, before setText returns;
// writing the text already there raises nothing; each change the user makes (typing, deleting,
// pasting, undo) raises it once. Use setText, not QLineEdit's own, to keep to this.

#include <QLineEdit>

#include "platform/ControlEvents.h"

class TEdit : public platform::ControlEvents<TEdit, QLineEdit> {
    Q_OBJECT
    Q_PROPERTY(QString text READ Text WRITE setText)
    Q_PROPERTY(QColor color READ Color WRITE setColor)
    Q_PROPERTY(QColor fontColor READ FontColor WRITE setFontColor)

  public:
    explicit TEdit(QWidget *parent = nullptr);

    QString Text() const { return QLineEdit::text(); }
    void setText(const QString &text);

    QColor Color() const;
    void setColor(const QColor &color);
    QColor FontColor() const;
    void setFontColor(const QColor &color);

  signals:
    void OnChange();
    void OnEnter();
    void OnMouseMove();
};
