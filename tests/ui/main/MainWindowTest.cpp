// The main window as it opens: its state after start-up, its controls, keyboard and boxes.

#include <QFile>
#include <QStyle>
#include <QTimer>

#include "platform/Application.h"
#include "platform/jpeg/JpegDecoder.h"
#include "tests/support/ImageCompare.h"
#include "tests/ui/main/MainWindowFixture.h"
#include "version.h"

namespace {

struct StartUpCase {
    const char *separator;  // the user's decimal symbol
    QString size;           // the disc size as the window shows it
};

void PrintTo(const StartUpCase &c, std::ostream *os) {
    *os << "decimal symbol '" << c.separator << "'";
}

// The window as start-up creates it, under a given decimal symbol.
class StartUpTest : public MainWindowTest, public ::testing::WithParamInterface<StartUpCase> {
  protected:
    void SetUp() override {
        discplan::CreateWindows(GetParam().separator);
        uitest::ShowAndActivate(MainForm);
    }

    uitest::DialogRecorder m_boxes;  // records from before the window is created
};

TEST_P(StartUpTest, OpensWithTheDvdPresetCalculated) {
    EXPECT_EQ(m_boxes.Dialogs(), std::vector<uitest::RecordedDialog>{});
    EXPECT_EQ(w().SizeEdit->Text(), GetParam().size);
    EXPECT_EQ(w().TypeBox->Text(), "DVD");
    EXPECT_EQ(w().SizeBox->Text(), "GB");
    EXPECT_EQ(w().BitsPerKiloBox->Text(), "1000");
    EXPECT_FALSE(w().IgnoreMaxChkBox->Checked());
    EXPECT_EQ(Outputs(),
              (QStringList{"9570", "9570", "2556", "92", "6548", "6548308",
                           "Audio size = 151200 KB (147 MB)", "Video size = 4316512 KB (4215 MB)",
                           "Total ISO size = 25 MB"}));
    // Only the constructor's own run: choosing the first items raised no change handler, and
    // writing the stored size with the user's decimal symbol raised none either.
    EXPECT_EQ(w().RecalculationCount(), 1);
    EXPECT_EQ(w().StatusBar1->PanelText(),
              "Note: Some encoders use 1024 bits in a kilobit. File sizes may vary slightly from "
              "these calculations.");
    EXPECT_EQ(platform::HintHidePause(), 8500);
}

INSTANTIATE_TEST_SUITE_P(DecimalSymbols, StartUpTest,
                         ::testing::Values(StartUpCase{".", "4.375"}, StartUpCase{",", "4,375"},
                                           // a symbol of more than one byte in UTF-8
                                           StartUpCase{"\xd9\xab", QString::fromUtf8("4\xd9\xab"
                                                                                     "375")}));

TEST_F(MainWindowTest, WindowIsFixedWithoutMaximiseButton) {
    EXPECT_EQ(w().size(), QSize(476, 312));
    EXPECT_EQ(w().minimumSize(), w().maximumSize());
    EXPECT_FALSE(w().windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w().windowFlags() & Qt::WindowMinimizeButtonHint);
    w().resize(640, 480);
    EXPECT_EQ(w().size(), QSize(476, 312));
    EXPECT_EQ(w().windowTitle(), "Discplan - Version " DISCPLAN_VERSION "      Tollmere Software");
    EXPECT_FALSE(w().windowIcon().isNull());
}

TEST_F(MainWindowTest, SizeLinesGrowToShowTheirWholeText) {
    for (TLabel *line : {w().AudioFileSizeLbl, w().DiskSpaceLbl, w().TotalISOSizeLbl}) {
        const int needed = line->fontMetrics().horizontalAdvance(line->ShownText());
        EXPECT_GE(line->width(), needed) << line->objectName().toStdString();
    }
}

TEST_F(MainWindowTest, BackgroundPictureIsStretchedUnderEverything) {
    EXPECT_EQ(w().BckGrndImage->geometry(), QRect(0, 0, 640, 480));
    EXPECT_EQ(w().BckGrndImage->Picture().size(), QSize(1500, 870));
    EXPECT_EQ(w().childAt(250, 30), w().BckGrndImage);
    EXPECT_EQ(w().childAt(20, 300), w().StatusBar1);
}

// The window decodes only the part of the picture it shows; what it shows is the whole picture
// decoded at full size and stretched to the control, up to resampling noise.
TEST_F(MainWindowTest, BackgroundShowsTheWholePictureStretched) {
    QFile file(QStringLiteral(":/background.jpg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QRect visible(0, 0, 476, 312);
    const QImage reference = DecodeJpeg(file.readAll())
                                 .scaled(640, 480, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                 .copy(visible);
    const QImage shown = w().BckGrndImage->grab(visible).toImage();
    EXPECT_GE(uitest::Psnr(shown, reference), 40.0);
}

// Start-up builds only the main window; the About button builds the About window the first time
// and opens that same window every time.
TEST_F(MainWindowTest, AboutWindowIsBuiltOnItsFirstOpening) {
    EXPECT_EQ(AboutForm, nullptr);
    std::vector<TAboutForm *> opened;
    for (int i = 0; i < 2; ++i) {
        QTimer::singleShot(0, [&opened] {
            opened.push_back(AboutForm);
            QTest::mouseClick(AboutForm->Button1, Qt::LeftButton);
        });
        QTest::mouseClick(w().AboutBtn, Qt::LeftButton);
    }
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_NE(opened[0], nullptr);
    EXPECT_EQ(opened[1], opened[0]);
    EXPECT_EQ(AboutForm, opened[0]);
    EXPECT_FALSE(AboutForm->isVisible());
}

TEST_F(MainWindowTest, TabOrder) {
    const std::vector<QWidget *> order = {
        w().TypeBox,       w().DurationEdit,    w().AudioBox,        w().NumTracksEdit,
        w().SizeEdit,      w().SizeBox,         w().NumDisksEdit,    w().BitsPerKiloBox,
        w().FreeSpaceEdit, w().IgnoreMaxChkBox, w().GoBtn,           w().AboutBtn,
        w().ExitBtn,       w().BitrateEdit,     w().BitrateBitsEdit, w().OverheadEdit};
    w().TypeBox->setFocus();
    ASSERT_TRUE(uitest::WaitFor([&] { return FocusedControl() == w().TypeBox; }));
    for (std::size_t i = 1; i <= order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(FocusedControl(), order[i % order.size()]) << "after tab " << i;
    }
    EXPECT_EQ(w().StatusBar1->focusPolicy(), Qt::NoFocus);
}

struct MnemonicCase {
    Qt::Key key;
    const char *control;  // the control that gets the focus; nullptr: it stays where it was
};

TEST_F(MainWindowTest, MnemonicsMoveTheFocusFirstCreatedLabelWins) {
    const MnemonicCase cases[] = {
        {Qt::Key_I, "TypeBox"},      {Qt::Key_D, "DurationEdit"},   {Qt::Key_N, "NumTracksEdit"},
        {Qt::Key_S, "SizeEdit"},     {Qt::Key_K, "BitsPerKiloBox"}, {Qt::Key_E, "FreeSpaceEdit"},
        {Qt::Key_M, "OverheadEdit"}, {Qt::Key_A, nullptr},          {Qt::Key_R, nullptr},
    };
    for (const MnemonicCase &c : cases) {
        w().GoBtn->setFocus();
        ASSERT_TRUE(uitest::WaitFor([&] { return FocusedControl() == w().GoBtn; }));
        QTest::keyClick(QApplication::focusWidget(), c.key, Qt::AltModifier);
        const QString expected = c.control ? c.control : "GoBtn";
        EXPECT_EQ(FocusedControl()->objectName(), expected)
            << "Alt+" << QKeySequence(c.key).toString().toStdString();
    }
}

TEST_F(MainWindowTest, MnemonicMarksAreNotDrawn) {
    EXPECT_EQ(w().Label17->ShownText(), "Number of Disks:");
    EXPECT_EQ(w().Label22->ShownText(), "Media Type:");
    EXPECT_EQ(w().Label17->MnemonicLetter(), QChar('N'));
}

TEST_F(MainWindowTest, AltCPressesCalculate) {
    uitest::DialogRecorder boxes;
    w().DurationEdit->setText("0");  // rejected by its guard: no recalculation yet
    const int before = w().RecalculationCount();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(w().RecalculationCount(), before + 1);
    EXPECT_EQ(boxes.Dialogs().size(), 2u);
}

TEST_F(MainWindowTest, ZeroDurationWithCalculateShowsBothBoxes) {
    uitest::DialogRecorder boxes;
    TypeOver(w().DurationEdit, "0");
    EXPECT_TRUE(boxes.Dialogs().empty());
    QTest::mouseClick(w().GoBtn, Qt::LeftButton);
    using uitest::RecordedDialog;
    EXPECT_EQ(boxes.Dialogs(),
              (std::vector<RecordedDialog>{
                  {RecordedDialog::MessageBox, platform::ApplicationTitle(), "EZeroDivide."},
                  {RecordedDialog::ErrorDialog, "Error", "Unable to calculate bitrate."}}));
    EXPECT_EQ(w().AudioFileSizeLbl->Caption(), "Audio size = 0 KB (0 MB)");
    EXPECT_EQ(w().BitrateEdit->Text(), "6548");
    EXPECT_EQ(w().DiskSpaceLbl->Caption(), "Video size = 4316512 KB (4215 MB)");
    EXPECT_FALSE(w().Calculating());
}

TEST_F(MainWindowTest, TitleComesFromTheProgramFile) {
    // The file's name, its first letter as it is and the others in lower case.
    EXPECT_EQ(platform::ApplicationTitle(), "main_window_tests");
}

// The spin boxes, driven through the window.
TEST_F(MainWindowTest, SpinBoxesClampOnLeavingAndRefillWhenEmptied) {
    TypeOver(FieldOf(w().NumDisksEdit), "0");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(w().NumDisksEdit->Text(), "1");

    TypeOver(FieldOf(w().NumTracksEdit), "1500");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(w().NumTracksEdit->Text(), "999");

    // Emptied: the change handler reads the value, which puts the minimum back at once.
    TypeOver(FieldOf(w().NumDisksEdit), "");
    EXPECT_EQ(w().NumDisksEdit->Text(), "1");
    TypeOver(FieldOf(w().NumTracksEdit), "");
    EXPECT_EQ(w().NumTracksEdit->Text(), "0");
}

TEST_F(MainWindowTest, UpArrowAtTheMaximumChangesNothing) {
    w().NumDisksEdit->setText("999");
    const int before = w().RecalculationCount();
    FieldOf(w().NumDisksEdit)->setFocus();
    QTest::keyClick(FieldOf(w().NumDisksEdit), Qt::Key_Up);
    EXPECT_EQ(w().NumDisksEdit->Text(), "999");
    EXPECT_EQ(w().RecalculationCount(), before);
    QTest::keyClick(FieldOf(w().NumDisksEdit), Qt::Key_Down);
    EXPECT_EQ(w().NumDisksEdit->Text(), "998");
    EXPECT_EQ(w().RecalculationCount(), before + 1);
}

}  // namespace
