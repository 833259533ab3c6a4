// The stored layout read back from the real main window, and the wiring and start-up state that
// only the real window shows: focus at start, hover hints, re-choices, the About button.

#include <QAbstractItemView>
#include <QFontInfo>
#include <QTimer>

#include <optional>

#include "platform/Application.h"
#include "platform/Bevel.h"
#include "tests/ui/main/MainWindowFixture.h"

namespace {

// QColor equality compares the colour spec and alpha as well as the components, so these opaque
// RGB constants match only properties that hold opaque RGB colours.
const QColor kNavy(0, 0, 128);
const QColor kMaroon(128, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kSilver(192, 192, 192);
const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);

// One expected control. An empty optional colour means that the test does not compare it, not that
// the control has no colour.
struct LayoutRow {
    // The object name, which serves both to find the control in the window and to name the test
    // instance, so it must be unique in the table and hold only letters, digits and underscores.
    const char *control;
    const char *caption;  // caption or text as the window shows it; nullptr: an output
    // In the parent's coordinates. For labels the width is not compared.
    QRect geometry;
    std::optional<QColor> textColour;
    std::optional<QColor> background;  // the fields with a colour of their own
};

// Lets a failing row print its control's name. GoogleTest finds it by argument-dependent lookup,
// so it has to stay in the namespace of LayoutRow.
void PrintTo(const LayoutRow &row, std::ostream *os) {
    *os << row.control;
}

// The inherited SetUp and TearDown run for each row, so every row is checked against a newly
// created window and no row sees changes made by another.
class StoredLayoutTest : public MainWindowTest, public ::testing::WithParamInterface<LayoutRow> {};

TEST_P(StoredLayoutTest, ControlShowsItsStoredCaptionColourFontAndPlace) {
    const LayoutRow &row = GetParam();
    auto *control = w().findChild<QWidget *>(row.control);
    ASSERT_NE(control, nullptr);
    if (row.caption != nullptr) {
        const QMetaObject *meta = control->metaObject();
        // A class without a "caption" property gives -1 here, and its "text" is read instead. The
        // caption still carries its mnemonic marks: Label17 is expected as "&Numbe&r of Disks:",
        // although its ShownText() is "Number of Disks:".
        const int caption = meta->indexOfProperty("caption");
        const QVariant shown =
            caption >= 0 ? meta->property(caption).read(control) : control->property("text");
        EXPECT_EQ(shown.toString(), row.caption);
    }
    // Labels size themselves to their text: their place and height are the stored ones.
    if (qobject_cast<TLabel *>(control) != nullptr) {
        EXPECT_EQ(control->pos(), row.geometry.topLeft());
        EXPECT_EQ(control->height(), row.geometry.height());
    } else {
        // Controls other than labels keep their stored size, so all four numbers must match.
        EXPECT_EQ(control->geometry(), row.geometry);
    }
    // Read by property name. A control without the property gives an invalid QColor, which differs
    // from the row's colour, so the check fails rather than passing unnoticed.
    if (row.textColour) {
        EXPECT_EQ(control->property("fontColor").value<QColor>(), *row.textColour);
    }
    if (row.background) {
        EXPECT_EQ(control->property("color").value<QColor>(), *row.background);
    }
    // Everything is drawn in the window's "MS Sans Serif" at 8 points (its look-alike).
    EXPECT_EQ(control->font().pointSize(), 8);
    // QFontInfo reports the font really used, not the one requested. Comparing it with the
    // window's own lets the check hold where the requested family is replaced by another.
    EXPECT_EQ(QFontInfo(control->font()).family(), QFontInfo(w().font()).family());
}

// Takes a width and a height, not a right and bottom edge: R(16, 40, 43, 13) covers x from 16 to
// 58 and y from 40 to 52.
const QRect R(int left, int top, int width, int height) {
    return QRect(left, top, width, height);
}

// The last argument turns each row's control name into the suffix of its test name, so a single
// control can be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(
    MainWindow, StoredLayoutTest,
    ::testing::Values(
        LayoutRow{"Label1", "&Duration:", R(16, 40, 43, 13), kNavy, {}},
        LayoutRow{"Label2", "&Size of Disk:", R(16, 136, 59, 13), kNavy, {}},
        LayoutRow{"Label3", "minutes.", R(136, 40, 39, 13), kNavy, {}},
        LayoutRow{"Label4", "&Audio Bitrate:", R(16, 64, 63, 13), kNavy, {}},
        LayoutRow{"Label5", "kilobits/second.", R(160, 64, 75, 13), kNavy, {}},
        LayoutRow{"Label10", "Bitrate needs to be", R(16, 240, 89, 13), kNavy, {}},
        LayoutRow{"Label11", "kilobits/second.", R(224, 240, 75, 13), kNavy, {}},
        LayoutRow{"Label12", "Bits per &kilobit:", R(280, 120, 68, 13), kNavy, {}},
        LayoutRow{"Label13", "bits/second.", R(224, 264, 59, 13), kNavy, {}},
        LayoutRow{"Label14", "Bitrate needs to be", R(16, 264, 89, 13), kNavy, {}},
        LayoutRow{"Label6", "DVD   =", R(336, 40, 38, 13), kNavy, {}},
        LayoutRow{"Label8", "cDVD =", R(336, 56, 38, 13), kNavy, {}},
        LayoutRow{"Label7", "SVCD =", R(336, 72, 38, 13), kNavy, {}},
        LayoutRow{"Label9", "DivX   = ?", R(336, 88, 47, 13), kNavy, {}},
        LayoutRow{"Label15", "Max bitrate table (kbits/second)", R(296, 16, 149, 13), kNavy, {}},
        LayoutRow{"Label16", "&Number of Audio Tracks:", R(40, 88, 118, 13), kNavy, {}},
        LayoutRow{"Label17", "&Numbe&r of Disks:", R(40, 160, 81, 13), kNavy, {}},
        LayoutRow{"Label18", "Ke&ep", R(280, 144, 25, 13), kNavy, {}},
        LayoutRow{"Label19", "MB free for ISO files.", R(352, 144, 97, 13), kNavy, {}},
        LayoutRow{"Label20", "&MPEG/Author Overhead:", R(280, 192, 120, 13), kMaroon, {}},
        LayoutRow{"Label21", "MB", R(440, 192, 16, 13), kMaroon, {}},
        LayoutRow{"Label22", "Med&ia Type:", R(16, 16, 59, 13), kNavy, {}},
        LayoutRow{"DVDMaxLbl", nullptr, R(380, 40, 24, 13), kNavy, {}},
        // Kept from the stored layout until their media type is chosen.
        LayoutRow{"cDVDMaxLbl", "9570", R(380, 56, 24, 13), kNavy, {}},
        LayoutRow{"SVCDMaxLbl", "2556", R(380, 72, 24, 13), kNavy, {}},
        LayoutRow{"AudioFileSizeLbl", nullptr, R(40, 112, 97, 13), kMaroon, {}},
        LayoutRow{"DiskSpaceLbl", nullptr, R(40, 184, 97, 13), kMaroon, {}},
        LayoutRow{"TotalISOSizeLbl", nullptr, R(280, 168, 109, 13), kMaroon, {}},
        LayoutRow{"IgnoreMaxLbl", " Ignore max bitrate limit", R(237, 214, 107, 13), kNavy, {}},
        LayoutRow{"DurationEdit", "90", R(64, 37, 65, 21), {}, {}},
        LayoutRow{"SizeEdit", "4.375", R(80, 133, 105, 21), {}, {}},
        LayoutRow{"SizeBox", "GB", R(184, 133, 57, 21), {}, {}},
        LayoutRow{"ExitBtn", "E&xit", R(384, 256, 75, 25), kNavy, {}},
        LayoutRow{"StatusBar1", nullptr, R(0, 293, 476, 19), {}, {}},
        LayoutRow{"BitrateEdit", nullptr, R(112, 237, 105, 21), kWhite, kBlue},
        LayoutRow{"GoBtn", "&Calculate!", R(120, 208, 89, 25), kNavy, {}},
        LayoutRow{"BitsPerKiloBox", "1000", R(352, 117, 81, 21), {}, {}},
        LayoutRow{"BitrateBitsEdit", nullptr, R(112, 261, 105, 21), kWhite, kBlue},
        LayoutRow{"AboutBtn", "A&bout", R(384, 224, 75, 25), kNavy, {}},
        LayoutRow{"NumTracksEdit", "1", R(162, 85, 47, 22), {}, {}},
        LayoutRow{"NumDisksEdit", "1", R(125, 157, 47, 22), {}, {}},
        LayoutRow{"FreeSpaceEdit", "25", R(312, 141, 33, 21), {}, {}},
        LayoutRow{"OverheadEdit", nullptr, R(403, 189, 33, 21), kBlack, kSilver},
        LayoutRow{"TypeBox", "DVD", R(80, 13, 73, 21), {}, {}},
        LayoutRow{"AudioBox", "224", R(80, 61, 73, 21), {}, {}},
        LayoutRow{"IgnoreMaxChkBox", nullptr, R(224, 214, 14, 14), {}, {}}),
    [](const auto &info) { return std::string(info.param.control); });

TEST_F(MainWindowTest, TheFrameCarriesTheOneTooltip) {
    EXPECT_EQ(w().Bevel1->geometry(), QRect(288, 32, 169, 78));
    EXPECT_EQ(w().Bevel1->toolTip(),
              "The maximum bitrates are based on a set amount minus the audio.");
    // findChildren also returns the widgets nested inside other controls. The parent check limits
    // the rule to the window's direct children.
    for (QWidget *control : w().findChildren<QWidget *>()) {
        if (control != w().Bevel1 && control->parentWidget() == MainForm) {
            EXPECT_TRUE(control->toolTip().isEmpty()) << control->objectName().toStdString();
        }
    }
}

// Every list opens with rows of the stored item height.
TEST_F(MainWindowTest, EveryListOpensWithRowsOf13Pixels) {
    for (TComboBox *list : {w().TypeBox, w().SizeBox, w().BitsPerKiloBox, w().AudioBox}) {
        EXPECT_EQ(list->ItemHeight(), 13) << list->objectName().toStdString();
        // The row is measured in the opened list, because the height reported by ItemHeight()
        // alone would not prove what is laid out. The wait lets the popup appear before its first
        // row is measured.
        list->showPopup();
        ASSERT_TRUE(uitest::WaitFor([list] { return list->view()->isVisible(); }));
        EXPECT_EQ(list->view()->visualRect(list->model()->index(0, 0)).height(), 13)
            << list->objectName().toStdString();
        // Closed before the next list is opened, so that an open popup does not take the input
        // meant for another control.
        list->hidePopup();
    }
}

// The table of maximum bitrates: its title, names and values each show the table's hint.
class TableHoverTest : public MainWindowTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(TableHoverTest, MovingOverItShowsTheTableHint) {
    auto *control = w().findChild<QWidget *>(GetParam());
    ASSERT_NE(control, nullptr);
    // Starts over the bare background and requires a different panel text first. Otherwise a hint
    // that was already there would let the last check pass without the control doing anything.
    QTest::mouseMove(w().BckGrndImage, QPoint(250, 200));
    ASSERT_NE(w().StatusBar1->PanelText(), "A higher bitrate should not be used per item.");
    // The point is relative to the control and lies inside even the smallest stored label, 24 by
    // 13.
    QTest::mouseMove(control, QPoint(3, 5));
    EXPECT_EQ(w().StatusBar1->PanelText(), "A higher bitrate should not be used per item.");
}

INSTANTIATE_TEST_SUITE_P(MaximumBitrateTable, TableHoverTest,
                         ::testing::Values("Label6", "Label8", "Label7", "Label9", "Label15",
                                           "DVDMaxLbl", "cDVDMaxLbl", "SVCDMaxLbl"),
                         [](const auto &info) { return std::string(info.param); });

TEST_F(MainWindowTest, FocusStartsOnTheMediaListSoReturnAndSpacePressNoButton) {
    EXPECT_EQ(FocusedControl(), w().TypeBox);
    QSignalSpy exits(w().ExitBtn, SIGNAL(OnClick()));
    QSignalSpy goes(w().GoBtn, SIGNAL(OnClick()));
    QSignalSpy abouts(w().AboutBtn, SIGNAL(OnClick()));
    // Qt has separate key codes for the main Return key and the keypad's Enter, so both are sent.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    w().TypeBox->hidePopup();  // a space may open the list
    EXPECT_EQ(exits.count(), 0);
    EXPECT_EQ(goes.count(), 0);
    EXPECT_EQ(abouts.count(), 0);
    EXPECT_TRUE(w().isVisible());
    // The keys must not have changed the choice either.
    EXPECT_EQ(w().TypeBox->Text(), "DVD");
}

TEST_F(MainWindowTest, ChoosingDvdAgainRestoresItsPreset) {
    TypeOver(w().DurationEdit, "45");
    TypeOver(w().FreeSpaceEdit, "3");
    // Proves that the two edits moved the result away from the preset's 6548. Without this, the
    // checks below could pass even if choosing DVD did nothing.
    ASSERT_NE(w().BitrateEdit->Text(), "6548");
    // Row 0 is already the current one, so its index does not change; the preset has to be
    // restored by the act of choosing.
    ChooseWithMouse(w().TypeBox, 0);
    EXPECT_EQ(w().DurationEdit->Text(), "90");
    EXPECT_EQ(w().FreeSpaceEdit->Text(), "25");
    EXPECT_EQ(w().BitrateEdit->Text(), "6548");
    EXPECT_EQ(w().DiskSpaceLbl->Caption(), "Video size = 4316512 KB (4215 MB)");
}

TEST_F(MainWindowTest, Choosing1000AgainWithTheMouseRecalculatesThreeTimes) {
    // The focus must begin elsewhere, since its move to the list accounts for one of the three
    // runs. The count is read after this call, so a run caused by it would not be included.
    w().DurationEdit->setFocus();
    const int runs = w().RecalculationCount();
    ChooseWithMouse(w().BitsPerKiloBox, 0);
    EXPECT_EQ(w().RecalculationCount(), runs + 3);  // focus, click, change
    EXPECT_EQ(w().StatusBar1->PanelText(), "Most encoders use 1000 bits per kbit.");
}

TEST_F(MainWindowTest, AboutOpensTheAboutWindowModally) {
    // A test before may have ended the application's loop (Exit), after which every new loop
    // ends at once; one pass of the application's loop clears that.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    // Returns once the queued exit(0) has run. Without this pass, the About window's loop could
    // end before the timer below looks at it, leaving both flags false.
    QCoreApplication::exec();
    bool modal = false;
    bool mainBlocked = false;
    int waited = 0;
    // Looks from inside the loop once the window shows, then closes it with OK; a window that
    // never shows ends the wait after a while, so the test cannot hang.
    QTimer look;
    look.setInterval(10);
    // The captured flags and counter are declared before the timer, so they outlive it and the
    // references stay valid for as long as it can fire.
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (AboutForm->isVisible()) {
            // Stopped before the click, so no later tick looks at the window or clicks it again
            // while it closes.
            look.stop();
            modal = AboutForm->windowModality() == Qt::ApplicationModal;
            // Both facts are read before the click on Button1, because a closed window is no
            // longer the active modal widget.
            mainBlocked = QApplication::activeModalWidget() == AboutForm;
            QTest::mouseClick(AboutForm->Button1, Qt::LeftButton);
        } else if (++waited > 500) {
            // Reached on the 501st tick without a visible window, about five seconds at 10 ms
            // each. Both flags are then still false and the expectations below fail.
            look.stop();
        }
    });
    look.start();
    // The click returns only after the modal loop has ended, so the timer has to be running
    // already, and the flags are final when they are checked.
    QTest::mouseClick(w().AboutBtn, Qt::LeftButton);
    EXPECT_TRUE(modal);
    EXPECT_TRUE(mainBlocked);
    EXPECT_FALSE(AboutForm->isVisible());
    EXPECT_TRUE(w().isVisible());
}

}  // namespace
