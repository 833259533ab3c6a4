/*
 * Checks the error boxes, the application's title, the opening of addresses and the ending of the
 * event loop. A DialogRecorder or UrlRecorder set up at the start of a test collects what the
 * platform functions are asked to show or open, so those tests compare lists and need no window.
 * The RealBoxesTest cases take actual boxes from CreateBox instead, and the ones that show a box
 * set up AllowRealDialogs first.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "tests/support/UiTest.h"

namespace {

using uitest::RecordedDialog;

struct TitleCase {
    const char *path;
    const char *title;
};

class ApplicationTitleTest : public ::testing::TestWithParam<TitleCase> {};

// Only the part after the last slash counts: "/opt/x.y/DiscPlan.Bin.old" loses its folder, dot
// included, then "DiscPlan.Bin.old" is cut at its first dot to "DiscPlan" and becomes "Discplan".
// The first letter stays as it was, so "discplan" is not capitalised.
TEST_P(ApplicationTitleTest, NameCutAtTheFirstDotWithTheRestInLowerCase) {
    EXPECT_EQ(platform::ApplicationTitleFromPath(GetParam().path), GetParam().title);
}

// "ÄBC" must become "Äbc", so lowering the case has to leave a first letter outside ASCII whole. A
// name that starts with its dot leaves an empty title.
INSTANTIATE_TEST_SUITE_P(Paths, ApplicationTitleTest,
                         ::testing::Values(TitleCase{"C:/Programs/DISCPLAN.EXE", "Discplan"},
                                           TitleCase{"/usr/bin/discplan", "discplan"},
                                           TitleCase{"/opt/x.y/DiscPlan.Bin.old", "Discplan"},
                                           TitleCase{"/opt/ÄBC.exe", "Äbc"},
                                           TitleCase{"/opt/.hidden", ""},
                                           TitleCase{"/opt/X", "X"}));

TEST(DialogRecorderTest, RecordsTheErrorReportsBoxesInOrder) {
    uitest::DialogRecorder recorder;
    platform::ShowErrorMessageBox("'abc' is not a valid integer value.");
    platform::ShowErrorDialog("Unable to calculate bitrate.");
    platform::ShowException("EZeroDivide");
    const QString title = platform::ApplicationTitle();
    // Message boxes carry the application's title, error dialogs the fixed caption "Error".
    // ShowException also puts a full stop after its text: "EZeroDivide" goes in and "EZeroDivide."
    // is recorded.
    EXPECT_EQ(recorder.Dialogs(),
              (std::vector<RecordedDialog>{
                  {RecordedDialog::MessageBox, title, "'abc' is not a valid integer value."},
                  {RecordedDialog::ErrorDialog, "Error", "Unable to calculate bitrate."},
                  {RecordedDialog::MessageBox, title, "EZeroDivide."}}));
}

TEST(DialogRecorderTest, TheRecorderBeforeComesBackAfterANestedOne) {
    uitest::DialogRecorder outer;
    {
        // While this one lives it alone receives the dialogs; the end of the block must hand
        // recording back to outer.
        uitest::DialogRecorder inner;
        platform::ShowErrorDialog("inner");
        EXPECT_EQ(inner.Dialogs().size(), 1u);
    }
    platform::ShowErrorDialog("outer");
    // Exactly one entry proves that "inner" did not reach outer as well. ASSERT stops the test
    // here, because the next line reads element 0.
    ASSERT_EQ(outer.Dialogs().size(), 1u);
    EXPECT_EQ(outer.Dialogs()[0].text, "outer");
}

TEST(RealBoxesTest, StopIconOneOkThatIsDefaultAndAnswersEsc) {
    for (auto kind : {platform::BoxKind::MessageBox, platform::BoxKind::ErrorDialog}) {
        const auto box = platform::CreateBox(kind, "Caption", "Text.");
        EXPECT_EQ(box->windowTitle(), "Caption");
        EXPECT_EQ(box->text(), "Text.");
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        ASSERT_EQ(box->buttons().size(), 1);
        EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
        // defaultButton() returns a QPushButton pointer and button() a QAbstractButton one, so the
        // cast brings both to one type for the comparison.
        EXPECT_EQ(static_cast<QAbstractButton *>(box->defaultButton()),
                  box->button(QMessageBox::Ok));
        EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::Ok));
        EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
    }
}

TEST(RealBoxesTest, ErrorDialogSitsAtTheCentreOfTheScreen) {
    uitest::AllowRealDialogs allow;
    const auto box = platform::CreateBox(platform::BoxKind::ErrorDialog, "Error", "Unable.");
    // CreateBox makes the box application modal. The change comes before show() because Qt applies
    // a new modality only when a window is next shown.
    box->setWindowModality(Qt::NonModal);
    box->show();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // One pixel of difference is allowed, since QRect::center() rounds down: a span of 100 pixels
    // from 0 has its centre at 49, one of 101 at 50.
    EXPECT_LE(std::abs(box->frameGeometry().center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(box->frameGeometry().center().y() - screen.center().y()), 1);
    // Esc must count as a press of OK, not merely hide the box, which is why clickedButton() is
    // checked as well.
    QTest::keyClick(box.get(), Qt::Key_Escape);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(box->clickedButton(), box->button(QMessageBox::Ok));
}

// A title bar shows its icon and the usual buttons beside the caption; the box is wide enough
// for the caption whole, short ("discplan", the application's title) or long.
TEST(RealBoxesTest, BoxIsWideEnoughForItsCaptionBesideTheTitleBarButtons) {
    uitest::AllowRealDialogs allow;
    QFont titleFont = QApplication::font();
    // The caption is measured in bold, which makes the required width more generous than the plain
    // application font would.
    titleFont.setBold(true);
    const QFontMetrics title(titleFont);
    // The last caption is much longer than the message "EZeroDivide.", so a box sized by its text
    // alone would fail here.
    for (const char *caption :
         {"discplan", "Error", "A caption far longer than the short text of its own message"}) {
        for (auto kind : {platform::BoxKind::MessageBox, platform::BoxKind::ErrorDialog}) {
            const auto box = platform::CreateBox(kind, caption, "EZeroDivide.");
            box->setWindowModality(Qt::NonModal);
            box->show();
            // The box sizes itself again on every layout request: the width must hold after.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            // The 140 pixels on top of the caption are the room kept for the title bar's icon and
            // buttons.
            EXPECT_GE(box->width(), title.horizontalAdvance(caption) + 140) << caption;
            box->close();
        }
    }
}

TEST(OpenUrlTest, HandsTheAddressOverUnchanged) {
    uitest::UrlRecorder recorder;
    // The double slash inside the address must come through as it stands, with no tidying of the
    // path.
    platform::OpenUrl("http://www.example.com//zi2/tollmere/programs/progindex.html");
    platform::OpenUrl("mailto:someone@example.org");
    EXPECT_EQ(recorder.Texts(),
              (QStringList{"http://www.example.com//zi2/tollmere/programs/progindex.html",
                           "mailto:someone@example.org"}));
}

TEST(ApplicationTest, TerminateEndsTheLoopWithoutClosingWindows) {
    QWidget window;
    window.show();
    // A zero timer fires only once exec() is running, so the call to terminate comes from inside
    // the loop it has to end.
    QTimer::singleShot(0, [] { platform::TerminateApplication(); });
    EXPECT_EQ(QApplication::exec(), 0);
    // A window that is still visible shows that the loop ended by the call itself and not because
    // the last window was closed.
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(platform::ApplicationTerminated());
}

}  // namespace
