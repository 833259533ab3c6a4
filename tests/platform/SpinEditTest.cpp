#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

#include "locale/DecimalSeparator.h"
#include "platform/Application.h"
#include "platform/Edit.h"
#include "platform/Form.h"
#include "platform/SpinEdit.h"
#include "tests/support/UiTest.h"

namespace {

// A spin box on a window, with a change handler that reads the value as the main window's
// handlers do (so a text that is no number is replaced by the minimum from inside the handler).
class SpinFixture {
  public:
    SpinFixture(int min, int max, const QString &text, bool handlerReadsValue = true)
        : spin(new TCSpinEdit(&form)), other(new TEdit(&form)) {
        form.setClientSize(QSize(200, 80));
        spin->setGeometry(10, 10, 47, 22);
        other->setGeometry(10, 40, 100, 21);
        spin->setMinValue(min);
        spin->setMaxValue(max);
        spin->setText(text);
        QObject::connect(spin, &TCSpinEdit::OnChange, [this, handlerReadsValue] {
            seen.append(spin->Text());
            if (handlerReadsValue) {
                valuesRead.append(spin->Value());
            }
        });
        platform::SetBeepHandler([this] { ++beeps; });
        uitest::ShowAndActivate(&form);
        spin->setFocus(Qt::TabFocusReason);
    }
    ~SpinFixture() { platform::SetBeepHandler({}); }

    QLineEdit *Edit() const { return spin->Editor(); }
    QWidget *Button(const char *name) const { return spin->findChild<QWidget *>(name); }
    void ReplaceTextByTyping(const QString &text) {
        QTest::keyClick(Edit(), Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty()) {
            QTest::keyClick(Edit(), Qt::Key_Delete);
        } else {
            QTest::keyClicks(Edit(), text);
        }
    }
    void Forget() {
        seen.clear();
        valuesRead.clear();
    }

    TForm form;
    TCSpinEdit *spin;
    TEdit *other;
    QStringList seen;  // the text as each OnChange handler found it
    QList<int> valuesRead;
    int beeps = 0;
};

enum class Action { TypeThenTab, DeleteAll, KeyUp, KeyDown, UpButton, DownButton };

struct SpinCase {
    const char *name;
    int min;
    int max;
    const char *start;
    Action action;
    const char *typed;       // for TypeThenTab
    const char *expected;    // the text afterwards
    QStringList handlerSaw;  // texts seen by OnChange handlers during the action
};

class SpinContractTest : public ::testing::TestWithParam<SpinCase> {};

TEST_P(SpinContractTest, EndsWithTheExpectedTextAndEvents) {
    const SpinCase &c = GetParam();
    SpinFixture f(c.min, c.max, c.start);
    switch (c.action) {
        case Action::TypeThenTab:
            f.ReplaceTextByTyping(c.typed);
            f.Forget();
            QTest::keyClick(f.Edit(), Qt::Key_Tab);
            EXPECT_TRUE(f.other->hasFocus());
            break;
        case Action::DeleteAll:
            f.Forget();
            f.ReplaceTextByTyping("");
            break;
        case Action::KeyUp:
            f.Forget();
            QTest::keyClick(f.Edit(), Qt::Key_Up);
            break;
        case Action::KeyDown:
            f.Forget();
            QTest::keyClick(f.Edit(), Qt::Key_Down);
            break;
        case Action::UpButton:
            f.Forget();
            QTest::mouseClick(f.Button("upButton"), Qt::LeftButton);
            break;
        case Action::DownButton:
            f.Forget();
            QTest::mouseClick(f.Button("downButton"), Qt::LeftButton);
            break;
    }
    EXPECT_EQ(f.spin->Text(), c.expected);
    EXPECT_EQ(f.seen, c.handlerSaw);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpinContractTest,
    ::testing::Values(
        SpinCase{"ZeroInDisksIsClampedOnTab", 1, 999, "1", Action::TypeThenTab, "0", "1", {"1"}},
        SpinCase{
            "TooManyTracksClampedOnTab", 0, 999, "1", Action::TypeThenTab, "1500", "999", {"999"}},
        SpinCase{"InRangeStaysOnTab", 1, 999, "1", Action::TypeThenTab, "25", "25", {}},
        // A lone sign is no number: the handler's read puts the minimum back while typing.
        SpinCase{"LoneSignBecomesMinimum", 1, 999, "7", Action::TypeThenTab, "-", "1", {}},
        SpinCase{"NoRangeNoClamping", 0, 0, "1", Action::TypeThenTab, "1500", "1500", {}},
        // The handler's read of the empty text writes the minimum back at once, which raises
        // the handler again from inside the read.
        SpinCase{"DeletedDisksBecomeMinimum", 1, 999, "7", Action::DeleteAll, "", "1", {"", "1"}},
        SpinCase{"DeletedTracksBecomeMinimum", 0, 999, "7", Action::DeleteAll, "", "0", {"", "0"}},
        SpinCase{"UpAtMaximumRaisesNothing", 1, 999, "999", Action::KeyUp, "", "999", {}},
        SpinCase{"DownAtMinimumRaisesNothing", 1, 999, "1", Action::KeyDown, "", "1", {}},
        SpinCase{"UpSteps", 1, 999, "5", Action::KeyUp, "", "6", {"6"}},
        SpinCase{"DownSteps", 0, 999, "5", Action::KeyDown, "", "4", {"4"}},
        SpinCase{"UpFromOutOfRangeClamps", 0, 999, "1500", Action::KeyUp, "", "999", {"999"}},
        SpinCase{
            "UpFromNoNumberStartsAtMinimum", 1, 999, "1.5", Action::KeyUp, "", "2", {"1", "2"}},
        SpinCase{"UpButtonSteps", 1, 999, "1", Action::UpButton, "", "2", {"2"}},
        SpinCase{"DownButtonSteps", 0, 999, "1", Action::DownButton, "", "0", {"0"}},
        SpinCase{"DownButtonAtMinimumRaisesNothing", 1, 999, "1", Action::DownButton, "", "1", {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TCSpinEditTest, ProgramWritesFollowTheTextRules) {
    TCSpinEdit spin;
    spin.setMinValue(1);
    spin.setMaxValue(999);
    QStringList seen;
    QObject::connect(&spin, &TCSpinEdit::OnChange, [&] { seen.append(spin.Text()); });
    spin.setText("5");
    spin.setText("5");
    spin.setValue(1500);  // clamped into the range
    spin.setValue(999);
    EXPECT_EQ(seen, (QStringList{"5", "999"}));
}

TEST(TCSpinEditTest, ReadingDoesNotClamp) {
    TCSpinEdit spin;
    spin.setMinValue(1);
    spin.setMaxValue(999);
    spin.setText("1500");
    EXPECT_EQ(spin.Value(), 1500);
    EXPECT_EQ(spin.Text(), "1500");
    spin.setText("$10");
    EXPECT_EQ(spin.Value(), 16);
    EXPECT_EQ(spin.Text(), "$10");
}

TEST(TCSpinEditTest, TypingRefusesEverythingButDigitsSignsAndTheSeparator) {
    struct Case {
        QString given;     // handed to the box; empty: none given
        QString accepted;  // the separator typing takes
        QString refused;   // the other one
    };
    const Case cases[] = {
        {"", ".", ","},
        {".", ".", ","},
        {",", ",", "."},
        // The user's own, as the window hands it over.
        {QString::fromStdString(discplan::UserDecimalSeparator()),
         QString::fromStdString(discplan::UserDecimalSeparator()), "x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        SpinFixture f(0, 999, "", false);
        if (!c.given.isEmpty()) {
            f.spin->SetDecimalSeparator(c.given);
        }
        EXPECT_EQ(f.spin->DecimalSeparator(), c.accepted);
        f.Forget();
        QTest::keyClicks(f.Edit(), "1a2 b");
        EXPECT_EQ(f.spin->Text(), "12");
        EXPECT_EQ(f.beeps, 3);
        QTest::keyClicks(f.Edit(), "+-" + c.accepted + "3");
        EXPECT_EQ(f.spin->Text(), "12+-" + c.accepted + "3");
        EXPECT_EQ(f.beeps, 3);
        QTest::keyClicks(f.Edit(), c.refused);
        EXPECT_EQ(f.spin->Text(), "12+-" + c.accepted + "3");
        EXPECT_EQ(f.beeps, 4);
        // A paste that holds the other separator is refused whole as well.
        f.Edit()->insert("4" + c.refused);
        EXPECT_EQ(f.spin->Text(), "12+-" + c.accepted + "3");
        EXPECT_EQ(f.beeps, 5);
        // Every accepted key was one change; the refused ones raised nothing.
        EXPECT_EQ(f.seen.size(), 6);
    }
}

TEST(TCSpinEditTest, APasteWithARefusedCharacterIsRefusedWhole) {
    SpinFixture f(0, 999, "1");
    f.Forget();
    QTest::keyClick(f.Edit(), Qt::Key_End);
    QGuiApplication::clipboard()->setText("2x3");
    QTest::keyClick(f.Edit(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.spin->Text(), "1");
    EXPECT_EQ(f.beeps, 1);
    // Text that arrives by other ways (a drop, the selection clipboard) is checked as well.
    f.Edit()->insert("7q");
    EXPECT_EQ(f.spin->Text(), "1");
    EXPECT_EQ(f.beeps, 2);
    EXPECT_TRUE(f.seen.isEmpty());
    QGuiApplication::clipboard()->setText("23");
    QTest::keyClick(f.Edit(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.spin->Text(), "123");
    EXPECT_EQ(f.seen, QStringList{"123"});
}

TEST(TCSpinEditTest, PressingAButtonMovesTheFocusIntoTheBox) {
    SpinFixture f(1, 999, "1");
    f.other->setFocus(Qt::TabFocusReason);
    int enters = 0;
    QObject::connect(f.spin, &TCSpinEdit::OnEnter, [&] { ++enters; });
    QTest::mousePress(f.Button("upButton"), Qt::LeftButton);
    EXPECT_TRUE(f.Edit()->hasFocus());
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(f.spin->Text(), "1");  // the step comes with the release
    QTest::mouseRelease(f.Button("upButton"), Qt::LeftButton);
    EXPECT_EQ(f.spin->Text(), "2");
}

TEST(TCSpinEditTest, HoldingAButtonRepeatsTheStep) {
    SpinFixture f(0, 999, "0");
    QWidget *up = f.Button("upButton");
    QElapsedTimer held;
    held.start();
    QTest::mousePress(up, Qt::LeftButton);
    QTest::qWait(1500);
    QTest::mouseRelease(up, Qt::LeftButton);
    const qint64 elapsed = held.elapsed();
    const int steps = f.spin->Value();
    // At least one repetition besides the step of the release; never more than the timer
    // (first after 400 ms, then every 100 ms) can have made in the time held.
    EXPECT_GE(steps, 3);
    EXPECT_LE(steps,
              1 + 1 + (elapsed - TCSpinEdit::kRepeatDelayMs) / TCSpinEdit::kRepeatIntervalMs);
}

TEST(TCSpinEditTest, RepetitionStopsWhileThePointerIsOffTheButton) {
    SpinFixture f(0, 999, "0");
    QWidget *up = f.Button("upButton");
    QTest::mousePress(up, Qt::LeftButton);
    QTest::mouseMove(up, QPoint(-30, 5));
    QTest::qWait(900);
    QTest::mouseRelease(up, Qt::LeftButton, {}, QPoint(-30, 5));
    EXPECT_EQ(f.spin->Text(), "0");
}

// What may arrive while an arrow button is held when assistive technology reads the box: the
// press again, a double-click press, enter and move events, and repeat timer wake-ups with no
// time passed, one of them from inside a step. The clock is the test's own, so the count is
// exact: repeats at 400, 500, ..., 1000 ms and one more step on the release.
TEST(TCSpinEditTest, HeldButtonStepsByTheTimeHeldWhateverEventsArrive) {
    qint64 now = 0;
    TCSpinEdit::SetRepeatClock([&now] { return now; });
    {
        SpinFixture f(0, 999, "0");
        QWidget *up = f.Button("upButton");
        auto *timer = up->findChild<QTimer *>(QStringLiteral("repeatTimer"));
        ASSERT_NE(timer, nullptr);
        const auto wake = [timer] { QMetaObject::invokeMethod(timer, "timeout"); };
        bool wokeFromStep = false;
        QObject::connect(f.spin, &TCSpinEdit::OnChange, [&] {
            if (!wokeFromStep) {
                wokeFromStep = true;
                wake();
            }
        });
        const auto send = [up](QEvent::Type type) {
            const QPointF at(5, 4);
            const Qt::MouseButton button =
                type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent event(type, at, up->mapToGlobal(at), button, Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(up, &event);
        };
        QTest::mousePress(up, Qt::LeftButton, {}, QPoint(5, 4));
        for (now = 50; now <= 1000; now += 50) {
            send(QEvent::MouseButtonPress);
            send(QEvent::MouseButtonDblClick);
            send(QEvent::MouseMove);
            QEnterEvent enter(QPointF(5, 4), QPointF(5, 4), up->mapToGlobal(QPointF(5, 4)));
            QApplication::sendEvent(up, &enter);
            wake();
            wake();
        }
        EXPECT_EQ(f.spin->Text(), "7");
        QTest::mouseRelease(up, Qt::LeftButton, {}, QPoint(5, 4));
        EXPECT_EQ(f.spin->Text(), "8");
        EXPECT_EQ(f.seen.size(), 8);
    }
    TCSpinEdit::SetRepeatClock({});
}

TEST(TCSpinEditTest, RepeatsDueWhileThePointerWasOffTheButtonAreNotMadeLater) {
    qint64 now = 0;
    TCSpinEdit::SetRepeatClock([&now] { return now; });
    {
        SpinFixture f(0, 999, "0");
        QWidget *up = f.Button("upButton");
        QTest::mousePress(up, Qt::LeftButton, {}, QPoint(5, 4));
        now = 450;  // the first repeat is due, the pointer still on the button
        QTest::mouseMove(up, QPoint(-30, 4));
        EXPECT_EQ(f.spin->Text(), "1");
        now = 900;  // five more due while off
        QTest::mouseMove(up, QPoint(5, 4));
        now = 1000;  // one more, back on the button
        QTest::mouseRelease(up, Qt::LeftButton, {}, QPoint(5, 4));
        EXPECT_EQ(f.spin->Text(), "3");
    }
    TCSpinEdit::SetRepeatClock({});
}

}  // namespace
