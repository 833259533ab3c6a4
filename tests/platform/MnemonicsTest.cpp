/*
 * Checks how "&" marks in captions are read, how Alt with a letter reaches the right control, and
 * how captions are drawn. The first group feeds captions to ParseCaption and QtMnemonicText
 * without any window. The dispatch tests press Alt keys in a shown ProbeForm, starting from
 * BitrateEdit, and look at the focus and the log. The drawing tests compare label widths and
 * rendered images.
 */
#include <QApplication>
#include <QFontMetrics>

#include "ProbeForm.h"
#include "platform/Mnemonics.h"
#include "tests/support/UiTest.h"

namespace {

struct CaptionCase {
    const char *caption;
    const char *shown;
    // Index into the shown text, not into the caption with its marks; -1 when no letter is marked.
    int mnemonicAt;
    const char *qtText;
};

class CaptionTest : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(CaptionTest, FirstMarkMarksEveryMarkIsHidden) {
    const CaptionCase &c = GetParam();
    const platform::ParsedCaption parsed = platform::ParseCaption(c.caption);
    EXPECT_EQ(parsed.shown, c.shown);
    EXPECT_EQ(parsed.mnemonicAt, c.mnemonicAt);
    EXPECT_EQ(platform::QtMnemonicText(c.caption), c.qtText);
}

// In "&& &x" the double mark becomes one "&", so the shown text is "& x" and the marked letter
// sits at 2. In "&Numbe&r of Disks:" the second mark vanishes from the shown text and from Qt's
// text. The mark in "end&" has no letter after it and is dropped.
INSTANTIATE_TEST_SUITE_P(
    Captions, CaptionTest,
    ::testing::Values(CaptionCase{"&Duration:", "Duration:", 0, "&Duration:"},
                      CaptionCase{"&Numbe&r of Disks:", "Number of Disks:", 0, "&Number of Disks:"},
                      CaptionCase{"Ke&ep", "Keep", 2, "Ke&ep"},
                      CaptionCase{"Fish && Chips", "Fish & Chips", -1, "Fish && Chips"},
                      CaptionCase{"&& &x", "& x", 2, "&& &x"},
                      CaptionCase{"minutes.", "minutes.", -1, "minutes."},
                      CaptionCase{"end&", "end", -1, "end"}));

class MnemonicDispatchTest : public ::testing::Test {
  protected:
    MnemonicDispatchTest() {
        uitest::ShowAndActivate(&form);
        form.ui.BitrateEdit->setFocus();
    }
    // The key goes to whichever widget has the focus, as a real key press would, and must find its
    // label or button from there.
    void AltKey(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier); }

    ProbeForm form;
};

TEST_F(MnemonicDispatchTest, LabelMovesTheFocusToItsLinkedControl) {
    AltKey(Qt::Key_D);
    EXPECT_TRUE(form.ui.DurationEdit->hasFocus());
    EXPECT_EQ(form.Count("DurationEditEnter"), 1);
    AltKey(Qt::Key_I);
    EXPECT_TRUE(form.ui.TypeBox->hasFocus());
    EXPECT_EQ(form.ui.DurationEdit->Text(), "90");  // the letter was not typed into the field
}

TEST_F(MnemonicDispatchTest, FirstCreatedLabelTakesASharedLetter) {
    AltKey(Qt::Key_N);
    // The focus lands on the field inside the spin box, while the Enter handler that runs is the
    // spin box's own.
    EXPECT_TRUE(form.ui.NumTracksEdit->Editor()->hasFocus());
    EXPECT_EQ(form.Count("NumTracksEditEnter"), 1);
    form.ui.BitrateEdit->setFocus();
    // Qt's own shortcuts step through the candidates when several share a key; here a second press
    // must reach the same control again.
    AltKey(Qt::Key_N);
    EXPECT_TRUE(form.ui.NumTracksEdit->Editor()->hasFocus());
    // The later label's second mark is no mnemonic: Alt+R reaches nothing.
    form.ui.BitrateEdit->setFocus();
    AltKey(Qt::Key_R);
    EXPECT_TRUE(form.ui.BitrateEdit->hasFocus());
}

TEST_F(MnemonicDispatchTest, LabelWithoutLinkedControlDoesNothing) {
    form.ui.DurationEdit->setFocus();
    const QString before = form.ui.DurationEdit->Text();
    // The letter belongs to a label with no linked control, so the focus must stay and the key
    // must not end up as text.
    AltKey(Qt::Key_A);
    EXPECT_TRUE(form.ui.DurationEdit->hasFocus());
    EXPECT_EQ(form.ui.DurationEdit->Text(), before);
    EXPECT_EQ(form.Count("DurationEditChange"), 0);
}

TEST_F(MnemonicDispatchTest, ButtonMnemonicPressesTheButton) {
    AltKey(Qt::Key_C);
    EXPECT_EQ(form.log, QStringList{"GoBtnClick"});
    AltKey(Qt::Key_X);
    EXPECT_EQ(form.log, (QStringList{"GoBtnClick", "ExitBtnClick"}));
    // Pressing a button by its letter leaves the focus where it was.
    EXPECT_TRUE(form.ui.BitrateEdit->hasFocus());
}

TEST_F(MnemonicDispatchTest, LetterCaseDoesNotMatter) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_TRUE(form.ui.DurationEdit->hasFocus());
}

TEST(MnemonicDrawingTest, MarksAreNotDrawnAndLabelsFitTheirCaptions) {
    ProbeForm form;
    form.show();
    TLabel *label = form.ui.Label17;
    EXPECT_EQ(label->ShownText(), "Number of Disks:");
    const QFontMetrics metrics(label->font());
    EXPECT_GE(label->width(), metrics.horizontalAdvance("Number of Disks:"));
    // Measured with its marks the caption would be wider, so a label sized by the raw text fails
    // here.
    EXPECT_LT(label->width(), metrics.horizontalAdvance("&Numbe&r of Disks:"));

    // A caption far longer than the stored size still shows whole.
    TLabel *size = form.ui.Label6;
    size->setCaption("Audio size = 1234567 KB (1205 MB)");
    EXPECT_GE(size->width(), metrics.horizontalAdvance("Audio size = 1234567 KB (1205 MB)"));
    // The label grows to fit but keeps its stored top left corner.
    EXPECT_EQ(size->pos(), QPoint(336, 40));

    // A fixed label keeps its stored size.
    EXPECT_EQ(form.ui.FixedLabel->size(), QSize(137, 13));
}

TEST(MnemonicDrawingTest, OnlyTheMnemonicLetterIsUnderlined) {
    // Drawn with one "&" the caption looks exactly like the plain text with an underlined N.
    TLabel marked;
    marked.setCaption("&Numbe&r");
    TLabel single;
    single.setCaption("&Number");
    EXPECT_EQ(marked.size(), single.size());
    EXPECT_EQ(marked.grab().toImage(), single.grab().toImage());
    TLabel plain;
    plain.setCaption("Number");
    // This comparison gives the one above its worth: if underlines were not drawn at all, every
    // image here would be alike.
    EXPECT_NE(plain.grab().toImage(), single.grab().toImage());
}

}  // namespace
