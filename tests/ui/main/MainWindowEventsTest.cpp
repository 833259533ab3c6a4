// The main window's events: presets, guarded recalculation, hints, the check box, closing.

#include <QApplication>
#include <QComboBox>
#include <QTest>

#include "platform/Application.h"
#include "tests/ui/main/MainWindowFixture.h"

namespace {

// Drives the main window with simulated mouse and keyboard input and checks its fields, its
// results, the status bar hints and how often it recalculated. Tests read RecalculationCount
// before an action and compare it afterwards, which shows a superfluous or absent run even when
// the results look the same. Writing to a text field by program raises its change event, while
// setting a list's index by program does not, and many of the expected counts rest on that
// difference. Presets and input guards are tested from tables of cases; wrong input is watched
// through a recorder of the dialogs shown.
const char *const kNote =
    "Note: Some encoders use 1024 bits in a kilobit. File sizes may vary slightly from these "
    "calculations.";
const char *const kTableHint = "A higher bitrate should not be used per item.";
const char *const kFreeHint = "5MB suggested for SVCD and 25MB suggested for DVD.";
const char *const kKilobitHint = "Most encoders use 1000 bits per kbit.";

// `index` is the position in the media type list. The two lists are compared by position, so their
// order must stay that of Inputs() and of the fixture's Outputs().
struct PresetCase {
    int index;
    QStringList inputs;   // duration, audio, tracks, unit, size, discs, kilobit, free
    QStringList outputs;  // the three maximum labels, overhead, bitrates, size lines
};

void PrintTo(const PresetCase &c, std::ostream *os) {
    *os << "media type " << c.index;
}

class PresetTest : public MainWindowTest, public ::testing::WithParamInterface<PresetCase> {
  protected:
    // Reads what the controls show, as text, so number formatting is compared as well.
    QStringList Inputs() {
        return {w().DurationEdit->Text(),   w().AudioBox->Text(),     w().NumTracksEdit->Text(),
                w().SizeBox->Text(),        w().SizeEdit->Text(),     w().NumDisksEdit->Text(),
                w().BitsPerKiloBox->Text(), w().FreeSpaceEdit->Text()};
    }
};

// The list is first moved to the next type, with index 3 wrapping to 0, so that the mouse choice
// is a real change even for the type shown at start.
TEST_P(PresetTest, ChoosingAMediaTypeLoadsItsPresetAndRecalculates) {
    const PresetCase &c = GetParam();
    // Change some inputs first, and tick the box the preset must leave alone.
    w().IgnoreMaxChkBox->setChecked(true);
    w().NumTracksEdit->setText("3");
    // Choices by program raise nothing.
    w().TypeBox->setItemIndex((c.index + 1) % 4);
    w().SizeBox->setItemIndex(2);
    // Index 1 is 1024 bits; all four presets must bring 1000 back.
    w().BitsPerKiloBox->setItemIndex(1);
    const int before = w().RecalculationCount();
    const int toChoose = c.index;
    ChooseWithMouse(w().TypeBox, toChoose);
    EXPECT_EQ(Inputs(), c.inputs);
    EXPECT_TRUE(w().IgnoreMaxChkBox->Checked());
    w().IgnoreMaxChkBox->setChecked(false);  // one more run, with the limit applied
    EXPECT_EQ(Outputs(), c.outputs);
    // Clearing the check box accounts for one run, so more than one proves that the preset itself
    // recalculated.
    EXPECT_GT(w().RecalculationCount(), before + 1);
}

// The rows can be worked out by hand. For index 1: 700 MB is 716800 KB; less 5120 for the free
// space, 86400 for the audio and 14336 for 14 MB of overhead leaves 610944 KB, and x 8192 / 3600 s
// gives 1390237 bits/second. Free space counts per disc, so two discs at 5 MB make 10 MB in the
// third row. In these rows only the maximum of the chosen type follows the audio rate: 9603
// appears for index 1 and 2591 for index 2.
INSTANTIATE_TEST_SUITE_P(
    FourMediaTypes, PresetTest,
    ::testing::Values(PresetCase{0,
                                 {"90", "224", "1", "GB", "4.375", "1", "1000", "25"},
                                 {"9570", "9570", "2556", "92", "6548", "6548308",
                                  "Audio size = 151200 KB (147 MB)",
                                  "Video size = 4316512 KB (4215 MB)", "Total ISO size = 25 MB"}},
                      PresetCase{1,
                                 {"60", "192", "1", "MB", "700", "1", "1000", "5"},
                                 {"9570", "9603", "2556", "14", "1390", "1390237",
                                  "Audio size = 86400 KB (84 MB)",
                                  "Video size = 610944 KB (596 MB)", "Total ISO size = 5 MB"}},
                      PresetCase{2,
                                 {"90", "192", "1", "MB", "797", "2", "1000", "5"},
                                 {"9570", "9570", "2591", "31", "2215", "2215893",
                                  "Audio size = 129600 KB (126 MB)",
                                  "Video size = 1460671 KB (1426 MB)", "Total ISO size = 10 MB"}},
                      PresetCase{3,
                                 {"90", "192", "1", "MB", "700", "1", "1000", "5"},
                                 {"9570", "9570", "2556", "0", "883", "883036",
                                  "Audio size = 129600 KB (126 MB)",
                                  "Video size = 582080 KB (568 MB)", "Total ISO size = 5 MB"}}));

// The window under a decimal comma: the presets' numbers are written with it, and what the user
// types is read with it alone.
class DecimalCommaTest : public MainWindowTest {
  protected:
    // Replaces the fixture's own set-up without calling it, so that the window is built with a
    // comma from the start. MainForm is read only after CreateWindows.
    void SetUp() override {
        discplan::CreateWindows(",");
        uitest::ShowAndActivate(MainForm);
    }
};

TEST_F(DecimalCommaTest, PresetsWriteTheirSizeWithTheCommaAndTypingReadsIt) {
    uitest::DialogRecorder boxes;
    // Going to another type and back makes the preset write 4,375 over 700, rather than leaving
    // the start text in place.
    ChooseWithMouse(w().TypeBox, 1);
    ChooseWithMouse(w().TypeBox, 0);
    EXPECT_EQ(boxes.Dialogs(), std::vector<uitest::RecordedDialog>{});
    EXPECT_EQ(w().SizeEdit->Text(), "4,375");
    // The second maximum stays at 9603, left from the type chosen in between, whose audio rate is
    // 192; returning to the first type does not reset it.
    EXPECT_EQ(Outputs(),
              (QStringList{"9570", "9603", "2556", "92", "6548", "6548308",
                           "Audio size = 151200 KB (147 MB)", "Video size = 4316512 KB (4215 MB)",
                           "Total ISO size = 25 MB"}));

    const int before = w().RecalculationCount();
    TypeOver(FieldOf(w().SizeEdit), "4,7");
    EXPECT_EQ(w().RecalculationCount(), before + 3);  // "4", "4," and "4,7"
    EXPECT_EQ(w().OverheadEdit->Text(), "98");
    // A point is no decimal symbol here: the guard stops it silently.
    TypeOver(FieldOf(w().SizeEdit), "4.7");
    // Still counted from the same `before`: three runs for the comma text and one more for "4".
    // The texts "4." and "4.7" add none.
    EXPECT_EQ(w().RecalculationCount(), before + 4);  // only "4"
    EXPECT_EQ(boxes.Dialogs(), std::vector<uitest::RecordedDialog>{});
}

// The spin boxes take the window's separator, not the point or the locale's own.
TEST_F(DecimalCommaTest, SpinBoxesTakeTheWindowsSeparator) {
    for (TCSpinEdit *spin : {w().NumTracksEdit, w().NumDisksEdit}) {
        EXPECT_EQ(spin->DecimalSeparator(), ",");
    }
    int beeps = 0;
    // The handler holds a reference to the local counter, so it must be removed before the test
    // returns. The checks in between are EXPECT and not ASSERT, so a failure cannot skip the
    // removal.
    platform::SetBeepHandler([&] { ++beeps; });
    w().NumTracksEdit->setFocus();
    // The key goes to whatever has the focus, because the spin box passes the focus to the field
    // inside it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Comma);
    EXPECT_EQ(beeps, 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Period);
    EXPECT_EQ(beeps, 1);
    platform::SetBeepHandler({});
}

TEST_F(MainWindowTest, PresetRecalculatesOnceForEachChangedFieldThenOnceMore) {
    // From start-up to "cDVD": duration, audio, size and free space change (one run each),
    // tracks and discs already hold "1", the two list choices raise nothing; then the press.
    const int before = w().RecalculationCount();
    ChooseWithMouse(w().TypeBox, 1);
    EXPECT_EQ(w().RecalculationCount(), before + 5);
}

TEST_F(MainWindowTest, CdvdWithBadFreeSpaceReportsUntilTheFreeSpaceIsWritten) {
    uitest::DialogRecorder boxes;
    w().FreeSpaceEdit->setText("abc");  // with a valid duration this already recalculates
    // Drops the dialogs that the line above has already caused, so that only those of the preset
    // are counted.
    boxes.Clear();
    ChooseWithMouse(w().TypeBox, 1);
    const auto &shown = boxes.Dialogs();
    // A failing run shows two dialogs, the conversion error and then the general message, so two
    // failing runs make four.
    ASSERT_GE(shown.size(), 4u);  // at least the duration's and the size's runs fail
    // An even count guarantees that `i + 1` in the loop is a valid index.
    ASSERT_EQ(shown.size() % 2, 0u);
    for (std::size_t i = 0; i < shown.size(); i += 2) {
        EXPECT_EQ(shown[i].text, "'abc' is not a valid floating point value.");
        EXPECT_EQ(shown[i + 1].text, "Unable to calculate bitrate.");
    }
    EXPECT_EQ(w().FreeSpaceEdit->Text(), "5");
    // Same result as the clean preset for this type: the last run sees the new free space, so
    // nothing of the failed runs remains.
    EXPECT_EQ(w().BitrateBitsEdit->Text(), "1390237");
    EXPECT_EQ(w().DiskSpaceLbl->Caption(), "Video size = 610944 KB (596 MB)");
}

struct GuardCase {
    const char *field;  // object name
    const char *text;
    bool recalculates;
};

void PrintTo(const GuardCase &c, std::ostream *os) {
    *os << c.field << " '" << c.text << "'";
}

class GuardTest : public MainWindowTest, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(GuardTest, TypingRecalculatesOnlyWhatPassesTheGuard) {
    const GuardCase &c = GetParam();
    auto *control = w().findChild<QWidget *>(c.field);
    ASSERT_NE(control, nullptr);
    const QStringList before = Outputs();
    const int runs = w().RecalculationCount();
    // Typing goes key by key, so a case marked false needs its partial texts to be refused too:
    // "-5" passes through "-".
    TypeOver(FieldOf(control), c.text);
    // A replaced selection is one change; a spin box refilled with its minimum is another.
    if (c.recalculates) {
        // Only "more" is checked, since "45" already gives a run for "4" and another for the whole
        // text.
        EXPECT_GT(w().RecalculationCount(), runs);
    } else {
        EXPECT_EQ(w().RecalculationCount(), runs);
        EXPECT_EQ(Outputs(), before);
    }
}

// The guards differ at zero: a duration or track count of 0 is refused, while an audio rate or a
// size of 0 is accepted. Negative numbers and letters are refused where they are tried.
INSTANTIATE_TEST_SUITE_P(
    Fields, GuardTest,
    ::testing::Values(GuardCase{"DurationEdit", "", false}, GuardCase{"DurationEdit", "0", false},
                      GuardCase{"DurationEdit", "-5", false}, GuardCase{"DurationEdit", "x", false},
                      GuardCase{"DurationEdit", "45", true}, GuardCase{"AudioBox", "0", true},
                      GuardCase{"AudioBox", "-1", false}, GuardCase{"AudioBox", "q", false},
                      GuardCase{"SizeEdit", "0", true}, GuardCase{"SizeEdit", "-4", false},
                      GuardCase{"NumTracksEdit", "0", false}, GuardCase{"NumTracksEdit", "2", true},
                      GuardCase{"NumDisksEdit", "3", true}));

TEST_F(MainWindowTest, ZeroTracksByTheDownArrowDoesNotRecalculate) {
    const int runs = w().RecalculationCount();
    FieldOf(w().NumTracksEdit)->setFocus();
    QTest::keyClick(FieldOf(w().NumTracksEdit), Qt::Key_Down);
    // The field does show 0, while the results below still belong to one track.
    EXPECT_EQ(w().NumTracksEdit->Text(), "0");
    EXPECT_EQ(w().RecalculationCount(), runs);
    EXPECT_EQ(w().AudioFileSizeLbl->Caption(), "Audio size = 151200 KB (147 MB)");
}

TEST_F(MainWindowTest, UnitChangeWhileTheAudioIsBadDoesNotRecalculate) {
    TypeOver(FieldOf(w().AudioBox), "abc");
    // Read after the bad text is typed, so only the unit change is measured.
    const int runs = w().RecalculationCount();
    ChooseWithMouse(w().SizeBox, 1);
    EXPECT_EQ(w().SizeBox->Text(), "MB");
    EXPECT_EQ(w().RecalculationCount(), runs);
}

TEST_F(MainWindowTest, BadFreeSpaceWithAValidDurationReportsTheFailure) {
    uitest::DialogRecorder boxes;
    TypeOver(w().FreeSpaceEdit, "z");
    // One typed character is one change, hence one failed run and its two dialogs.
    ASSERT_EQ(boxes.Dialogs().size(), 2u);
    EXPECT_EQ(boxes.Dialogs()[0].text, "'z' is not a valid floating point value.");

    // With an empty duration it does nothing at all.
    TypeOver(w().DurationEdit, "");
    boxes.Clear();
    const int runs = w().RecalculationCount();
    // The free space is still unreadable, but the empty duration stops the run before that text is
    // converted, so no dialog appears.
    TypeOver(w().FreeSpaceEdit, "y");
    EXPECT_TRUE(boxes.Dialogs().empty());
    EXPECT_EQ(w().RecalculationCount(), runs);
}

// Mouse moves over the controls, in order, and the status text after each.
TEST_F(MainWindowTest, StatusBarHintsFollowTheMouse) {
    struct Step {
        QWidget *over;
        QPoint at;
        const char *text;
    };
    const Step steps[] = {
        {w().GoBtn, {20, 10}, "Calculate!"},
        {w().DurationEdit, {10, 10}, "Calculate!"},  // no hint of its own: the text stays
        {w().BckGrndImage, {250, 30}, kNote},
        {w().Label15, {5, 5}, kTableHint},
        {w().BckGrndImage, {250, 200}, kNote},
        {w().DVDMaxLbl, {3, 5}, kTableHint},
        {w().FreeSpaceEdit, {10, 10}, kFreeHint},
        {w().IgnoreMaxLbl, {10, 5}, kFreeHint},
    };
    // The steps depend on their order: a control with no hint keeps the text of the step before,
    // so moving or removing a step changes what the next one should expect.
    for (const Step &step : steps) {
        QTest::mouseMove(step.over, step.at);
        EXPECT_EQ(w().StatusBar1->PanelText(), step.text) << step.over->objectName().toStdString();
    }
}

TEST_F(MainWindowTest, MovingOverOneControlWritesTheHintOnce) {
    // Counts writes and not text, since writing the same hint again would leave the panel looking
    // unchanged. The loop makes eleven moves, from x = 5 to 55.
    const int writes = w().StatusBar1->PanelWriteCount();
    for (int x = 5; x < 60; x += 5)
        QTest::mouseMove(w().GoBtn, QPoint(x, 12));
    EXPECT_EQ(w().StatusBar1->PanelWriteCount(), writes + 1);
}

TEST_F(MainWindowTest, TabIntoFreeSpaceShowsItsHint) {
    // This list stands just before the free space field in the tab order; the test relies on that.
    w().BitsPerKiloBox->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(FocusedControl(), w().FreeSpaceEdit);
    EXPECT_EQ(w().StatusBar1->PanelText(), kFreeHint);
}

TEST_F(MainWindowTest, TabIntoBitsPerKilobitShowsItsHintAndRecalculates) {
    FieldOf(w().NumDisksEdit)->setFocus();
    // Read after the focus is set, so only what the Tab key causes is counted.
    const int runs = w().RecalculationCount();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(FocusedControl(), w().BitsPerKiloBox);
    EXPECT_EQ(w().StatusBar1->PanelText(), kKilobitHint);
    EXPECT_EQ(w().RecalculationCount(), runs + 1);
}

TEST_F(MainWindowTest, Choosing1024WithTheMouseRecalculatesThreeTimes) {
    // Puts the focus elsewhere first, so that the mouse click on the list also brings a focus
    // event, the first of the three runs.
    w().DurationEdit->setFocus();
    const int runs = w().RecalculationCount();
    ChooseWithMouse(w().BitsPerKiloBox, 1);
    EXPECT_EQ(w().RecalculationCount(), runs + 3);  // focus, click, change
    EXPECT_EQ(w().DVDMaxLbl->Caption(), "9346");
    // The bits per second stay the same and only the divisor changes: 6548308 / 1024 = 6394.8,
    // shown as 6394, where 1000 gave 6548.
    EXPECT_EQ(w().BitrateEdit->Text(), "6394");
    EXPECT_EQ(w().BitrateBitsEdit->Text(), "6548308");
}

TEST_F(MainWindowTest, ClickingTheCheckBoxLabelTogglesAndRecalculatesOnce) {
    w().DurationEdit->setText("30");
    // Thirty minutes would allow far more, so the result is held at the DVD maximum.
    EXPECT_EQ(w().BitrateEdit->Text(), "9570");
    int runs = w().RecalculationCount();
    QTest::mouseClick(w().IgnoreMaxLbl, Qt::LeftButton, {}, QPoint(20, 6));
    EXPECT_TRUE(w().IgnoreMaxChkBox->Checked());
    EXPECT_EQ(w().RecalculationCount(), runs + 1);
    // Without the limit: 4587520 KB less 25600 free, 50400 audio and 94208 overhead leaves 4417312
    // KB, and x 8192 / 1800 s is 20103677 bits/second, shown as 20103 kilobits.
    EXPECT_EQ(w().BitrateEdit->Text(), "20103");

    runs = w().RecalculationCount();
    // The same toggle on the box itself; through either control it must cost exactly one run.
    QTest::mouseClick(w().IgnoreMaxChkBox, Qt::LeftButton);
    EXPECT_FALSE(w().IgnoreMaxChkBox->Checked());
    EXPECT_EQ(w().RecalculationCount(), runs + 1);
    EXPECT_EQ(w().BitrateEdit->Text(), "9570");
}

TEST_F(MainWindowTest, ClosingTheWindowPressesExit) {
    // The spy has to exist before close(), as it records only signals sent after it is connected.
    // SIGNAL matches by text, so renaming the signal breaks this at run time and not when
    // compiling.
    QSignalSpy exits(w().ExitBtn, SIGNAL(OnClick()));
    w().close();
    EXPECT_EQ(exits.count(), 1);
    EXPECT_TRUE(platform::ApplicationTerminated());
}

}  // namespace
