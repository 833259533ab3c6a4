// A long, seeded random run of user actions over both windows. After every action the window
// must still answer, its outputs must be the previous texts or freshly calculated ones, and the
// status bar must show one of its own texts.
//
// Replay or lengthen a run:
//   DISCPLAN_STRESS_SEED=123 DISCPLAN_STRESS_ACTIONS=20000
//   build/default/tests/ui/main/main_window_tests --gtest_filter='Stress.*'

#include <QAbstractButton>
#include <QRegularExpression>
#include <QTimer>
#include <cstdlib>
#include <random>

#include "calc/Conversions.h"
#include "calc/Engine.h"
#include "calc/TextControls.h"
#include "locale/DecimalSeparator.h"
#include "tests/ui/main/MainWindowFixture.h"

namespace {

using calc::Control;

// An unset or empty variable gives the fallback. Other text goes through strtoul in base 10, which
// stops at the first character that is no digit: "20x" gives 20 and "abc" gives 0, and with 0
// actions the loop of the test never runs.
unsigned EnvNumber(const char *name, unsigned fallback) {
    const char *text = std::getenv(name);
    return text != nullptr && *text != '\0' ? static_cast<unsigned>(std::strtoul(text, nullptr, 10))
                                            : fallback;
}

// CheckInvariants compares the status bar with these whole strings after each action, so a hint
// that is reworded or added in the window has to change here too, or the run stops at the first
// step that shows it.
const QStringList kStatusTexts = {
    "Note: Some encoders use 1024 bits in a kilobit. File sizes may vary slightly from these "
    "calculations.",
    "A higher bitrate should not be used per item.",
    "5MB suggested for SVCD and 25MB suggested for DVD.",
    "Calculate!",
    "Most encoders use 1000 bits per kbit.",
};

// Snapshot, FreshRun and the final comparison in CheckInvariants walk this list. An output left
// out of it would be neither guarded against changes without a recalculation nor compared with a
// fresh run.
const Control kOutputs[] = {
    Control::DVDMaxLbl,        Control::cDVDMaxLbl,   Control::SVCDMaxLbl,
    Control::OverheadEdit,     Control::BitrateEdit,  Control::BitrateBitsEdit,
    Control::AudioFileSizeLbl, Control::DiskSpaceLbl, Control::TotalISOSizeLbl};

const Control kInputs[] = {Control::DurationEdit, Control::AudioBox,     Control::NumTracksEdit,
                           Control::SizeEdit,     Control::NumDisksEdit, Control::BitsPerKiloBox,
                           Control::FreeSpaceEdit};

// One generator feeds both the choice of action and the details inside it, so a run depends on the
// exact order of the draws. One more or one fewer Pick in a helper shifts what follows, and a seed
// noted earlier then replays a different run.
class Stress : public MainWindowTest {
  protected:
    std::mt19937 rng;

    // Gives 0 to n - 1, both ends included, so n must be at least 1. The result indexes arrays
    // directly, as in Pick(6) for six fields.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    // The text has 0 to 7 characters. Half of the alphabet's 32 characters are digits, with 0 to 5
    // listed twice, so many texts are close to numbers while signs, separators, exponents and
    // letters still break them up. An empty result types nothing and leaves the field as it was.
    QString RandomText() {
        static const QString alphabet =
            QStringLiteral("0123456789012345.,-+eE xX$abcz\u00e9\u20ac");
        QString text;
        const int length = Pick(8);
        for (int i = 0; i < length; ++i)
            text += alphabet[Pick(alphabet.size())];
        // One text in twenty is replaced by a number of up to twelve digits. QString::number
        // writes six significant digits by default, so 123456789012 is typed as 1.23457e+11.
        if (Pick(20) == 0)
            text = QString::number(std::uniform_real_distribution<double>(-1e12, 1e12)(rng));
        // Drawn last, so it wins over the replacement above. Exponents run from 0 to 599, and a
        // double ends near 1.8e308, so close to half of these texts are too large for one.
        if (Pick(40) == 0)
            text = "1e" + QString::number(Pick(600));
        return text;
    }

    // Texts are copied by value, so a snapshot taken before an action can be compared with one
    // taken after it.
    std::map<Control, std::string> Snapshot() {
        std::map<Control, std::string> texts;
        for (Control c : kOutputs)
            texts[c] = w().Text(c);
        return texts;
    }

    // The outputs a fresh run of the engine gives on the window's current inputs.
    calc::TextControls FreshRun() {
        calc::TextControls fresh;
        for (Control c : kInputs)
            fresh.SetText(c, w().Text(c));
        // The outputs are copied as well, so one that the fresh run does not write keeps the
        // window's text and compares equal instead of showing a default.
        for (Control c : kOutputs)
            fresh.SetText(c, w().Text(c));
        // AudioBox is missing here because its typed text, copied with the inputs, is what counts
        // for it.
        for (Control list : {Control::TypeBox, Control::SizeBox, Control::BitsPerKiloBox}) {
            fresh.SetItemIndex(list, w().ItemIndex(list));
        }
        // Set again after the item index so that the window's own text is the last thing written
        // to this control before the run.
        fresh.SetText(Control::BitsPerKiloBox, w().Text(Control::BitsPerKiloBox));
        fresh.ignoreMax = w().IgnoreMaxChecked();
        calc::Engine engine(fresh, discplan::UserDecimalSeparator());
        engine.CalculateBitrate();
        return fresh;
    }

    // Performs one action, numbered 0 to 9. The numbers are used elsewhere: CheckInvariants treats
    // 3 and 8 as actions after which the outputs must fit the current inputs, and the test draws 9
    // separately. Renumbering a case means changing those places too.
    void Act(int action) {
        TCSpinEdit *spins[] = {w().NumTracksEdit, w().NumDisksEdit};
        // The sizes of these arrays are repeated as literals in the Pick calls below, 6 for the
        // fields and 11 for the hover targets, so adding or removing an entry means changing the
        // matching literal.
        QWidget *fields[] = {w().DurationEdit, w().AudioBox,     w().NumTracksEdit,
                             w().SizeEdit,     w().NumDisksEdit, w().FreeSpaceEdit};
        QWidget *all[] = {w().BckGrndImage,  w().Label15,    w().DVDMaxLbl,    w().GoBtn,
                          w().FreeSpaceEdit, w().Bevel1,     w().DurationEdit, w().IgnoreMaxLbl,
                          w().TypeBox,       w().StatusBar1, w().AboutBtn};
        switch (action) {
            case 0: {  // type over a field
                QLineEdit *field = FieldOf(fields[Pick(6)]);
                field->setFocus();
                // Without the selection the new characters go in at the cursor and mix with the
                // old text, which gives longer and stranger values than typing over does.
                if (Pick(2) == 0)
                    field->selectAll();
                for (const QChar ch : RandomText()) {
                    // Of the alphabet, U+00E9 and U+20AC take the second branch, since keyClick
                    // with a char maps ASCII characters to key codes.
                    if (ch.unicode() < 128) {
                        QTest::keyClick(field, ch.toLatin1());
                    } else {  // typed through an input method: text without a key code
                        QTest::sendKeyEvent(QTest::Press, field, Qt::Key_unknown, QString(ch),
                                            Qt::NoModifier);
                        QTest::sendKeyEvent(QTest::Release, field, Qt::Key_unknown, QString(ch),
                                            Qt::NoModifier);
                    }
                }
                break;
            }
            case 1: {  // erase in a field
                QLineEdit *field = FieldOf(fields[Pick(6)]);
                field->setFocus();
                QTest::keyClick(field, Pick(2) ? Qt::Key_Backspace : Qt::Key_Delete);
                break;
            }
            case 2: {  // a list choice by the arrow keys
                QComboBox *lists[] = {w().TypeBox, w().SizeBox, w().BitsPerKiloBox};
                QComboBox *list = lists[Pick(3)];
                list->setFocus();
                QTest::keyClick(list, Pick(2) ? Qt::Key_Down : Qt::Key_Up);
                break;
            }
            case 3:
                // The label is clicked about half the time and counts as the same action, so a
                // click on it must leave outputs that fit the inputs just as a click on the box
                // does.
                QTest::mouseClick(Pick(2) ? static_cast<QWidget *>(w().IgnoreMaxChkBox)
                                          : static_cast<QWidget *>(w().IgnoreMaxLbl),
                                  Qt::LeftButton);
                break;
            case 4: {  // spin box keys and arrow buttons
                TCSpinEdit *spin = spins[Pick(2)];
                if (Pick(2) == 0) {
                    FieldOf(spin)->setFocus();
                    QTest::keyClick(FieldOf(spin), Pick(2) ? Qt::Key_Up : Qt::Key_Down);
                } else {
                    auto *button = spin->findChild<QWidget *>(Pick(2) ? "upButton" : "downButton");
                    QTest::mouseClick(button, Qt::LeftButton);
                }
                break;
            }
            case 5: {
                // There may be no focused widget, in which case the key goes to the main window.
                // One press in three is Shift+Tab and moves backwards.
                QWidget *focus = QApplication::focusWidget();
                QTest::keyClick(focus ? focus : MainForm, Qt::Key_Tab,
                                Pick(3) == 0 ? Qt::ShiftModifier : Qt::NoModifier);
                break;
            }
            case 6: {  // a mnemonic (Alt+X and Alt+B are left to their own actions)
                static const Qt::Key keys[] = {Qt::Key_I, Qt::Key_D, Qt::Key_A, Qt::Key_N,
                                               Qt::Key_S, Qt::Key_K, Qt::Key_E, Qt::Key_M,
                                               Qt::Key_C, Qt::Key_R, Qt::Key_Q};
                QWidget *focus = QApplication::focusWidget();
                QTest::keyClick(focus ? focus : MainForm, keys[Pick(11)], Qt::AltModifier);
                break;
            }
            case 7: {
                QWidget *over = all[Pick(11)];
                // A widget of zero width or height would make the range of Pick empty, hence the
                // lower bound of 1.
                QTest::mouseMove(over, QPoint(Pick(std::max(1, over->width())),
                                              Pick(std::max(1, over->height()))));
                break;
            }
            case 8:
                QTest::mouseClick(w().GoBtn, Qt::LeftButton);
                break;
            case 9:  // About, a little hovering and clicking inside, then OK
                // Queued before the click on AboutBtn because that click returns once the dialog
                // has closed, so the lambda has to run from the dialog's own event loop and end by
                // pressing Button1. AboutForm is read inside the lambda, since the first opening
                // is what builds it.
                QTimer::singleShot(0, [this] {
                    uitest::UrlRecorder links;
                    QWidget *parts[] = {AboutForm->WebsiteLbl, AboutForm->EmailLbl,
                                        AboutForm->QuenbyLbl,  AboutForm->Label3,
                                        AboutForm->Image2,     AboutForm->Button1};
                    for (int i = 0; i < 4; ++i)
                        QTest::mouseMove(parts[Pick(6)], QPoint(3, 3));
                    if (Pick(3) == 0)
                        QTest::mouseClick(AboutForm->EmailLbl, Qt::LeftButton);
                    QTest::mouseClick(AboutForm->Button1, Qt::LeftButton);
                });
                QTest::mouseClick(w().AboutBtn, Qt::LeftButton);
                EXPECT_FALSE(AboutForm->isVisible());
                break;
        }
    }

    // The caller must take runsBefore and before ahead of the action. A failed ASSERT leaves just
    // this function, so the caller asks for failures itself.
    void CheckInvariants(int action, int runsBefore, const std::map<Control, std::string> &before,
                         unsigned step) {
        SCOPED_TRACE("step " + std::to_string(step) + ", action " + std::to_string(action));
        ASSERT_FALSE(w().Calculating());

        // Still answering: a queued call comes back.
        bool answered = false;
        QTimer::singleShot(0, [&] { answered = true; });
        QCoreApplication::processEvents();
        ASSERT_TRUE(uitest::WaitFor([&] { return answered; }, 2000));

        EXPECT_TRUE(kStatusTexts.contains(w().StatusBar1->PanelText()))
            << w().StatusBar1->PanelText().toStdString();

        // Every output is a whole number or a size line, never a wrapped-around one.
        static const QRegularExpression number("^-?[0-9]+$");
        // Accepts "Audio size = 98438 KB (96 MB)" or the fixed "Audio size = 150 MB". Negative
        // numbers pass; "inf", "nan", fractions and exponents do not.
        static const QRegularExpression audio(
            "^Audio size = (-?[0-9]+ KB \\(-?[0-9]+ MB\\)|150 MB)$");
        static const QRegularExpression video(
            "^Video size = (-?[0-9]+ KB \\(-?[0-9]+ MB\\)|150 MB)$");
        static const QRegularExpression total("^Total ISO size = -?[0-9]+ MB$");
        for (Control c : {Control::DVDMaxLbl, Control::cDVDMaxLbl, Control::SVCDMaxLbl,
                          Control::OverheadEdit, Control::BitrateEdit, Control::BitrateBitsEdit}) {
            EXPECT_TRUE(number.match(QString::fromStdString(w().Text(c))).hasMatch())
                << w().Text(c);
        }
        EXPECT_TRUE(audio.match(w().AudioFileSizeLbl->Caption()).hasMatch());
        EXPECT_TRUE(video.match(w().DiskSpaceLbl->Caption()).hasMatch());
        EXPECT_TRUE(total.match(w().TotalISOSizeLbl->Caption()).hasMatch());

        // Typing may change an input without a calculation. The outputs must then still be the old
        // texts, and a comparison with the new inputs would be wrong, so the check ends here.
        if (w().RecalculationCount() == runsBefore) {
            EXPECT_EQ(Snapshot(), before) << "outputs changed without a recalculation";
            return;
        }
        // After a press of Calculate! or a click on the check box, the last run used exactly
        // the current inputs: a fresh run that reports nothing must agree with the window.
        if (action == 3 || action == 8) {
            calc::TextControls fresh = FreshRun();
            if (fresh.reports.empty()) {
                for (Control c : kOutputs) {
                    EXPECT_EQ(w().Text(c), fresh.Text(c)) << "output " << static_cast<int>(c);
                }
            }
        }
    }
};

TEST_F(Stress, RandomUserActionsKeepTheWindowSound) {
    const unsigned seed = EnvNumber("DISCPLAN_STRESS_SEED", 20031215);
    const unsigned actions = EnvNumber("DISCPLAN_STRESS_ACTIONS", 10000);
    std::printf("GUI stress run: seed %u, %u actions\n", seed, actions);
    rng.seed(seed);
    uitest::DialogRecorder boxes;
    for (unsigned step = 0; step < actions; ++step) {
        // Action 9 comes up in 3 of 100 draws, about 300 times in 10000 actions. The other nine
        // share the rest evenly, a little under 11 in 100 each.
        const int action = Pick(100) < 3 ? 9 : Pick(9);
        const int runsBefore = w().RecalculationCount();
        const auto before = Snapshot();
        Act(action);
        CheckInvariants(action, runsBefore, before, step);
        // Covers non-fatal failures too, including one raised inside Act. Stopping at the first
        // keeps the printed step the one that went wrong, before later actions pile further
        // failures on top.
        if (HasFatalFailure() || HasFailure()) {
            std::printf("failed at step %u (seed %u)\n", step, seed);
            return;
        }
        boxes.Clear();
    }
    std::printf("GUI stress run done: %u actions, seed %u\n", actions, seed);
}

}  // namespace
