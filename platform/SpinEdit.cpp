#include "platform/SpinEdit.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <limits>

#include "calc/Conversions.h"
#include "platform/Application.h"

namespace {

std::function<qint64()> g_repeatClock;

// Milliseconds on a steady clock, or on the clock a test put in its place.
qint64 RepeatClockNow() {
    if (g_repeatClock) {
        return g_repeatClock();
    }
    static const QElapsedTimer steady = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return steady.elapsed();
}

}  // namespace

// One of the two arrow buttons. It never takes the focus. Its repetition counts the time the
// button is held, not events: a repeat is due 400 ms after the press and then every 100 ms, and
// the timer only wakes the button to make the repeats that are due. So a press that arrives
// again while held, a timer that wakes early or twice, or a step that runs the event loop
// (assistive technology reading the box) adds no step and delays none.
class SpinArrowButton : public QWidget {
  public:
    SpinArrowButton(bool up, QWidget *parent, std::function<void()> pressed,
                    std::function<void()> step)
        : QWidget(parent), m_up(up), m_pressed(std::move(pressed)), m_step(std::move(step)) {
        setFocusPolicy(Qt::NoFocus);
        setMouseTracking(true);
        m_timer.setParent(this);
        m_timer.setObjectName(QStringLiteral("repeatTimer"));
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { Repeat(); });
    }

    void CancelPress() {
        m_timer.stop();
        m_held = false;
        m_under = false;
        update();
    }

  protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        QStyleOptionButton panel;
        panel.initFrom(this);
        panel.rect = rect();
        panel.state |= (m_held && m_under) ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &panel, &painter, this);
        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.rect = rect().adjusted(2, 1, -2, -1);
        style()->drawPrimitive(m_up ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown,
                               &arrow, &painter, this);
    }

    void mousePressEvent(QMouseEvent *event) override {
        event->accept();
        // A press while the button is held (a repeated or a double-click press) starts nothing.
        if (event->button() != Qt::LeftButton || m_held) {
            return;
        }
        m_held = true;
        m_under = true;
        m_pressedAt = RepeatClockNow();
        m_repeatsDone = 0;
        update();
        m_pressed();
        WakeForNextRepeat();
    }

    void mouseMoveEvent(QMouseEvent *event) override {
        if (!m_held) {
            event->ignore();  // the spin box reports the move
            return;
        }
        event->accept();
        const bool under = rect().contains(event->position().toPoint());
        if (under != m_under) {
            MakeDueRepeats();  // those due so far, while the pointer was where it was
            m_under = under;
            update();
        }
    }

    void mouseReleaseEvent(QMouseEvent *event) override {
        event->accept();
        if (event->button() != Qt::LeftButton || !m_held) {
            return;
        }
        MakeDueRepeats();
        const bool over = rect().contains(event->position().toPoint());
        if (!m_held) {
            return;  // a step ended the press
        }
        CancelPress();
        if (over) {
            m_step();
        }
    }

    void hideEvent(QHideEvent *event) override {
        CancelPress();
        QWidget::hideEvent(event);
    }

    void changeEvent(QEvent *event) override {
        if (event->type() == QEvent::EnabledChange && !isEnabled()) {
            CancelPress();
        }
        QWidget::changeEvent(event);
    }

  private:
    void Repeat() {
        if (!m_held) {
            return;
        }
        // A message box or a drop-down list opened meanwhile takes the mouse: the release will
        // never come here, so the repetition must not go on by itself.
        QWidget *modal = QApplication::activeModalWidget();
        if (QApplication::activePopupWidget() != nullptr ||
            (modal != nullptr && modal != window())) {
            CancelPress();
            return;
        }
        MakeDueRepeats();
        if (m_held) {
            WakeForNextRepeat();
        }
    }

    // Makes the repeats that the time held has made due and that are not made yet; they step
    // only while the pointer is over the button.
    void MakeDueRepeats() {
        const qint64 held = RepeatClockNow() - m_pressedAt;
        const qint64 due =
            held < TCSpinEdit::kRepeatDelayMs
                ? 0
                : 1 + (held - TCSpinEdit::kRepeatDelayMs) / TCSpinEdit::kRepeatIntervalMs;
        while (m_held && m_repeatsDone < due) {
            ++m_repeatsDone;  // counted first: a step that re-enters finds it made
            if (m_under) {
                m_step();
            }
        }
    }

    void WakeForNextRepeat() {
        const qint64 next = m_pressedAt + TCSpinEdit::kRepeatDelayMs +
                            m_repeatsDone * TCSpinEdit::kRepeatIntervalMs;
        m_timer.start(static_cast<int>(
            std::clamp<qint64>(next - RepeatClockNow(), 0, TCSpinEdit::kRepeatDelayMs)));
    }

    bool m_up;
    std::function<void()> m_pressed;
    std::function<void()> m_step;
    QTimer m_timer;
    bool m_held = false;
    bool m_under = false;
    qint64 m_pressedAt = 0;
    qint64 m_repeatsDone = 0;
};

void TCSpinEdit::SetRepeatClock(std::function<qint64()> clock) {
    g_repeatClock = std::move(clock);
}

namespace {

constexpr int kButtonWidth = 15;

}  // namespace

QString TCSpinEdit::RefusedCharacters(const QString &text) const {
    QString refused;
    for (QChar c : text) {
        const bool digit = c.unicode() >= u'0' && c.unicode() <= u'9';
        if (!digit && c != u'+' && c != u'-' && !m_separator.contains(c)) {
            refused.append(c);
        }
    }
    return refused;
}

bool TCSpinEdit::AddsRefused(const QString &before, const QString &after) const {
    QString remaining = RefusedCharacters(before);
    for (QChar c : RefusedCharacters(after)) {
        const qsizetype at = remaining.indexOf(c);
        if (at < 0) {
            return true;
        }
        remaining.remove(at, 1);
    }
    return false;
}

TCSpinEdit::TCSpinEdit(QWidget *parent) : QWidget(parent), m_edit(new QLineEdit(this)) {
    m_edit->setObjectName(QStringLiteral("edit"));
    m_up = new SpinArrowButton(
        true, this, [this] { m_edit->setFocus(Qt::MouseFocusReason); }, [this] { StepUp(); });
    m_up->setObjectName(QStringLiteral("upButton"));
    m_down = new SpinArrowButton(
        false, this, [this] { m_edit->setFocus(Qt::MouseFocusReason); }, [this] { StepDown(); });
    m_down->setObjectName(QStringLiteral("downButton"));

    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(m_edit);
    setMouseTracking(true);
    m_edit->setMouseTracking(true);
    m_edit->setAttribute(Qt::WA_NoMousePropagation);
    m_edit->setTextMargins(0, 0, kButtonWidth, 0);
    m_edit->installEventFilter(this);
    connect(m_edit, &QLineEdit::textEdited, this, &TCSpinEdit::UserEdited);
}

TCSpinEdit::~TCSpinEdit() = default;

QString TCSpinEdit::Text() const {
    return m_edit->text();
}

void TCSpinEdit::setText(const QString &text) {
    if (text == m_edit->text()) {
        return;
    }
    m_edit->setText(text);
    m_lastText = text;
    TellNewValue();
    emit OnChange();
}

void TCSpinEdit::TellNewValue() {
    // The field tells its new text itself; the box tells its value.
    QAccessibleValueChangeEvent changed(this, PeekValue());
    QAccessible::updateAccessibility(&changed);
}

std::optional<int> TCSpinEdit::TextValue() const {
    return calc::TryWholeFromText(Text().toStdString());
}

int TCSpinEdit::PeekValue() const {
    return TextValue().value_or(m_minValue);
}

int TCSpinEdit::Value() {
    if (const auto value = TextValue()) {
        return *value;
    }
    setText(QString::number(m_minValue));
    return m_minValue;
}

qint64 TCSpinEdit::Clamped(qint64 value) const {
    if (m_maxValue != m_minValue) {
        if (value < m_minValue) {
            value = m_minValue;
        } else if (value > m_maxValue) {
            value = m_maxValue;
        }
    }
    // A step beyond the 32-bit range stops at its end rather than wrapping round.
    return std::clamp<qint64>(value, std::numeric_limits<qint32>::min(),
                              std::numeric_limits<qint32>::max());
}

void TCSpinEdit::setValue(int value) {
    // A range that is not yet complete (minimum above maximum) clamps nothing.
    const qint64 v = m_minValue <= m_maxValue ? Clamped(value) : value;
    setText(QString::number(v));
}

void TCSpinEdit::Step(int delta) {
    const qint64 next = static_cast<qint64>(Value()) + delta;
    setText(QString::number(Clamped(next)));
}

void TCSpinEdit::UserEdited(const QString &text) {
    if (m_reverting) {
        return;
    }
    if (AddsRefused(m_lastText, text)) {
        // A paste or a drop that slipped past the key filter: undo it whole.
        m_reverting = true;
        m_edit->undo();
        if (m_edit->text() != m_lastText) {
            m_edit->setText(m_lastText);
        }
        m_reverting = false;
        platform::Beep();
        return;
    }
    m_lastText = text;
    TellNewValue();
    emit OnChange();
}

bool TCSpinEdit::FilterKey(QKeyEvent *event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && mods == Qt::NoModifier) {
        event->accept();
        Step(event->key() == Qt::Key_Up ? +1 : -1);
        return true;
    }
    QString inserted;
    if (event->matches(QKeySequence::Paste)) {
        inserted = QGuiApplication::clipboard()->text();
    } else if (!(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        const QString text = event->text();
        if (!text.isEmpty() &&
            std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); })) {
            inserted = text;
        }
    }
    if (!RefusedCharacters(inserted).isEmpty()) {
        event->accept();
        platform::Beep();
        return true;
    }
    return false;
}

void TCSpinEdit::LeaveBox() {
    if (m_minValue == m_maxValue) {
        return;
    }
    const int value = Value();
    const qint64 clamped = Clamped(value);
    if (clamped != value) {
        setText(QString::number(clamped));
    }
}

bool TCSpinEdit::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_edit) {
        switch (event->type()) {
            case QEvent::KeyPress:
                return FilterKey(static_cast<QKeyEvent *>(event));
            case QEvent::FocusIn:
                if (m_enter.FocusIn(static_cast<QFocusEvent *>(event)->reason())) {
                    emit OnEnter();
                }
                break;
            case QEvent::FocusOut: {
                const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
                m_enter.FocusOut(reason);
                if (platform::EnterTracker::LeavesControl(reason)) {
                    LeaveBox();
                }
                break;
            }
            case QEvent::MouseMove:
                emit OnMouseMove();
                break;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TCSpinEdit::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, m_edit);
    const int buttonWidth = std::min(kButtonWidth, width() / 2);
    const int inner = std::max(2, height() - 2 * frame);
    const int upHeight = inner / 2;
    m_edit->setGeometry(rect());
    m_up->setGeometry(width() - frame - buttonWidth, frame, buttonWidth, upHeight);
    m_down->setGeometry(width() - frame - buttonWidth, frame + upHeight, buttonWidth,
                        inner - upHeight);
}

void TCSpinEdit::mouseMoveEvent(QMouseEvent *event) {
    event->accept();
    emit OnMouseMove();
}
