#pragma once

// TComboBox: a drop-down list, pick-only (the default) or editable.
//
// Properties a .ui file sets (declare the class with <extends>QComboBox</extends> so that
// <item>s are allowed):
//   <item><property name="text"><string>DVD</string></property></item>  the items
//   editable    <bool>true</bool>  free text with the items as suggestions (default: pick-only,
//               the text is always the chosen item)
//   text        <string>224</string>  the editable list's text
//   itemIndex   <number>0</number>  the chosen item (a list is stored with none chosen: -1)
//   itemHeight  <number>13</number>  height of a row in the drop-down list (0: the style's)
//   font, toolTip: Qt's own
// Signals (events): OnClick(), OnChange(), OnEnter(), OnMouseMove().
//
// Events:
//  - setItemIndex by program raises nothing.
//  - The user's choice (from the drop-down list, by the arrow keys, by typing a letter or by
//    the wheel) first puts the chosen item's text in place, then raises OnClick, then OnChange,
//    also when the item chosen is the one already chosen. The same holds for a pick from the
//    editable list; Enter in its field raises OnChange only when that changed the text.
//  - Editable list: each change the user types raises OnChange once; setText with a different
//    text raises OnChange once, synchronously (the same text: nothing).
//
// Screen readers: the chosen item is the list's value (and, pick-only, its text); it is the
// selected row of the drop-down list, open or closed, and each change of it, by the user or by
// program, is told to them as Qt's own lists tell it (a value change with the new item).

#include <QComboBox>

#include "platform/ControlEvents.h"

class TComboBox : public platform::ControlEvents<TComboBox, QComboBox> {
    Q_OBJECT
    Q_PROPERTY(bool editable READ isEditable WRITE setEditable)
    Q_PROPERTY(QString text READ Text WRITE setText)
    Q_PROPERTY(int itemIndex READ ItemIndex WRITE setItemIndex)
    Q_PROPERTY(int itemHeight READ ItemHeight WRITE setItemHeight)

  public:
    explicit TComboBox(QWidget *parent = nullptr);

    void setEditable(bool editable);

    int ItemIndex() const { return currentIndex(); }
    void setItemIndex(int index);
    QString Text() const { return currentText(); }
    void setText(const QString &text);
    int ItemHeight() const { return m_itemHeight; }
    void setItemHeight(int height);

    void showPopup() override;

  signals:
    void OnClick();
    void OnChange();
    void OnEnter();
    void OnMouseMove();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

  private:
    void NoteStateBeforeUserAction();
    void UserChose();
    void KeepStateOverInsert();
    void SelectChosenRow();

    int m_itemHeight = 0;
    bool m_confirmingText = false;
    QString m_textBefore;
    int m_indexBeforeInsert = -1;
    QString m_textBeforeInsert;
};
