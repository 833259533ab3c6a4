#pragma once

// TCSpinEdit: the integer spin box, an edit field with two small arrow buttons at its right end.
//
// Properties a .ui file sets (write minValue and maxValue before value):
//   minValue  <number>0</number>
//   maxValue  <number>999</number>
//   value     <number>1</number>  (written as the text; clamped when minValue < maxValue)
//   text      <string>1</string>  alternatively the text itself
//   font, toolTip: Qt's own
// Signals (events): OnChange(), OnEnter(), OnMouseMove().
//
// What the window relies on:
//  1. Typing is filtered: digits, "+", "-" and the decimal separator are taken; any other
//     character is refused with the system beep and the text stays (a paste that holds a
//     refused character is refused whole). The separator is "." until whoever creates the box
//     gives the user's (SetDecimalSeparator), as the window does with the one it was given.
//  2. Value() reads the text as a whole number; when the text is none, the minimum is written
//     back (raising OnChange before Value returns) and returned. Reading does not clamp.
//  3. When the focus leaves the box and minValue differs from maxValue, the value is clamped
//     into the range and written back if that changed it.
//  4. Up/Down keys and the arrow buttons step by one: Value(), plus or minus 1, clamped as in 3,
//     written as the text (the text already there raises nothing).
//  5. Pressing an arrow button moves the focus into the box; a click steps once when released
//     over the button; holding repeats 400 ms after the press, then every 100 ms while the
//     button is held under the pointer; releasing over it steps once more.
// Text writes follow TEdit: a different text raises OnChange once, synchronously; the same
// text raises nothing; each change by the user raises it once.
// Child object names: "edit" (the field), "upButton", "downButton".

#include <QWidget>

#include <functional>
#include <optional>

#include "platform/EnterTracker.h"

class QLineEdit;
class SpinArrowButton;

class TCSpinEdit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int minValue READ MinValue WRITE setMinValue)
    Q_PROPERTY(int maxValue READ MaxValue WRITE setMaxValue)
    Q_PROPERTY(int value READ PeekValue WRITE setValue)
    Q_PROPERTY(QString text READ Text WRITE setText)

  public:
    static constexpr int kRepeatDelayMs = 400;
    static constexpr int kRepeatIntervalMs = 100;

    explicit TCSpinEdit(QWidget *parent = nullptr);

    // The clock, in milliseconds, that the arrow buttons' repetition counts by; tests put in
    // their own. An empty function restores the steady clock.
    static void SetRepeatClock(std::function<qint64()> clock);
    ~TCSpinEdit() override;

    int MinValue() const { return m_minValue; }
    void setMinValue(int value) { m_minValue = value; }
    int MaxValue() const { return m_maxValue; }
    void setMaxValue(int value) { m_maxValue = value; }

    // Point 2 above: may write the minimum back, raising OnChange.
    int Value();
    void setValue(int value);
    // The value without any side effect (the minimum when the text is no whole number).
    int PeekValue() const;

    QString Text() const;
    void setText(const QString &text);

    QString DecimalSeparator() const { return m_separator; }
    void SetDecimalSeparator(const QString &separator) { m_separator = separator; }

    void StepUp() { Step(+1); }
    void StepDown() { Step(-1); }

    QLineEdit *Editor() const { return m_edit; }

  signals:
    void OnChange();
    void OnEnter();
    void OnMouseMove();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

  private:
    // The text as a whole number, read by the engine's own conversion.
    std::optional<int> TextValue() const;
    qint64 Clamped(qint64 value) const;
    void Step(int delta);
    void UserEdited(const QString &text);
    void TellNewValue();
    bool FilterKey(QKeyEvent *event);
    // The characters of `text` that typing into the box refuses, in order.
    QString RefusedCharacters(const QString &text) const;
    // Whether `after` holds a refused character that `before` did not.
    bool AddsRefused(const QString &before, const QString &after) const;
    void LeaveBox();

    QLineEdit *m_edit;
    SpinArrowButton *m_up;
    SpinArrowButton *m_down;
    int m_minValue = 0;
    int m_maxValue = 0;
    QString m_lastText;
    QString m_separator = QStringLiteral(".");
    bool m_reverting = false;
    platform::EnterTracker m_enter;
};
