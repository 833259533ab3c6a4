/*
 * Checks which control hears a mouse move, when tooltips come and go, and which installed fonts
 * replace the ones named in the layout. The mouse tests clear ProbeForm's log, move the pointer
 * and compare the handlers that ran. The tooltip tests change a pause that outlives the form, so
 * it is put back at the end. The font tests depend on the look-alike fonts being installed.
 */
#include <QApplication>
#include <QFontInfo>
#include <QStyle>
#include <QToolTip>

#include "ProbeForm.h"
#include "platform/Application.h"
#include "tests/support/UiTest.h"

namespace {

class MouseMoveTest : public ::testing::Test {
  protected:
    MouseMoveTest() { uitest::ShowAndActivate(&form); }

    // Moves the mouse to `pos` of `widget` and returns the handlers that ran.
    QStringList MoveOver(QWidget *widget, QPoint pos) {
        // Showing the form or an earlier move may have logged something, so only handlers run by
        // this move are returned.
        form.log.clear();
        QTest::mouseMove(widget, pos);
        return form.log;
    }
    QStringList MoveOver(QWidget *widget) { return MoveOver(widget, widget->rect().center()); }

    ProbeForm form;
};

TEST_F(MouseMoveTest, TheTopmostControlUnderThePointerGetsTheMove) {
    EXPECT_EQ(MoveOver(form.ui.Label6), QStringList{"Label6MouseMove"});
    // The point is chosen in the picture's own coordinates, at a spot where no other control
    // covers it.
    EXPECT_EQ(MoveOver(form.ui.BackImage, QPoint(250, 150)), QStringList{"BckGrndImageMouseMove"});
    EXPECT_EQ(MoveOver(form.ui.GoBtn), QStringList{"GoBtnMouseMove"});
    EXPECT_EQ(MoveOver(form.ui.DurationEdit), QStringList{"DurationEditMouseMove"});
    // A control without a handler takes the move too: neither the picture beneath nor the
    // window hears of it.
    EXPECT_EQ(MoveOver(form.ui.Label1), QStringList{});
    EXPECT_EQ(MoveOver(form.ui.Bevel1, QPoint(5, 5)), QStringList{});
}

TEST_F(MouseMoveTest, SpinBoxReportsMovesOverItsFieldAndButtons) {
    TCSpinEdit *spin = form.ui.NumTracksEdit;
    // The field and the buttons are widgets of their own inside the spin box, so their moves have
    // to be passed on to it. The button is found by its object name, which the test therefore
    // relies on.
    EXPECT_EQ(MoveOver(spin->Editor(), QPoint(5, 5)), QStringList{"NumTracksEditMouseMove"});
    EXPECT_EQ(MoveOver(spin->findChild<QWidget *>("upButton")),
              QStringList{"NumTracksEditMouseMove"});
}

TEST_F(MouseMoveTest, LabelClickRaisesOnClick) {
    QTest::mouseClick(form.ui.IgnoreMaxLbl, Qt::LeftButton);
    EXPECT_EQ(form.Count("IgnoreMaxLblClick"), 1);
}

TEST(TooltipTest, FrameShowsItsTipAfterThePauseForTheHidePause) {
    // The delay before a tip comes from the application's style, so this also shows that the style
    // in use has the program's own pause.
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay),
              platform::kHintPauseMs);
    ProbeForm form;
    uitest::ShowAndActivate(&form);
    // The pause is not part of the form and would carry over into later tests, hence the saved
    // value.
    const int savedPause = platform::HintHidePause();
    platform::SetHintHidePause(300);

    QTest::mouseMove(form.ui.Bevel1, QPoint(5, 5));
    EXPECT_TRUE(uitest::WaitFor([] { return QToolTip::isVisible(); }));
    EXPECT_EQ(QToolTip::text(), "The frame's own tip.");
    // Qt alone would keep a short tip for ten seconds.
    EXPECT_TRUE(uitest::WaitFor([] { return !QToolTip::isVisible(); }, 5000));
    platform::SetHintHidePause(savedPause);
}

TEST(TooltipTest, LabelInsideTheFrameShowsNone) {
    ProbeForm form;
    uitest::ShowAndActivate(&form);
    // Removes a tip that an earlier test may have left on screen, which would fail the check
    // below.
    QToolTip::hideText();
    QWidget *label = form.ui.Label6;
    // The help event is sent directly, so there is no need to move the mouse and wait for the
    // pause.
    QHelpEvent help(QEvent::ToolTip, label->rect().center(),
                    label->mapToGlobal(label->rect().center()));
    QApplication::sendEvent(label, &help);
    EXPECT_FALSE(QToolTip::isVisible());
}

struct FontCase {
    const char *named;
    const char *installed;
};

class FontSubstitutionTest : public ::testing::TestWithParam<FontCase> {};

TEST_P(FontSubstitutionTest, LayoutFontsMapToInstalledLookAlikes) {
    // QFontInfo tells which font was really matched; QFont::family() would just repeat the name
    // asked for.
    const QFontInfo info(QFont(GetParam().named, 8));
    EXPECT_EQ(info.family(), GetParam().installed);
}

INSTANTIATE_TEST_SUITE_P(Fonts, FontSubstitutionTest,
                         ::testing::Values(FontCase{"MS Sans Serif", "Liberation Sans"},
                                           FontCase{"Times New Roman", "Liberation Serif"},
                                           FontCase{"Comic Sans MS", "DejaVu Sans"}));

TEST(LayoutFontTest, WidgetsGivenALayoutFontShowTheLookAlike) {
    QWidget widget;
    widget.setFont(QFont("MS Sans Serif", 8));
    EXPECT_EQ(QFontInfo(widget.font()).family(), "Liberation Sans");
    // The replacement may change the family and the stretch, but the size must stay as the layout
    // gave it.
    EXPECT_EQ(widget.font().pointSize(), 8);
    EXPECT_LT(widget.font().stretch(), 100);

    QFont stretched("Times New Roman", 8);
    // The stretch is a percentage; 110 must survive the change of family unchanged.
    stretched.setStretch(110);  // a stretch of the layout's own stays
    widget.setFont(stretched);
    EXPECT_EQ(QFontInfo(widget.font()).family(), "Liberation Serif");
    EXPECT_EQ(widget.font().stretch(), 110);
}

TEST(LayoutFontTest, CaptionsKeepTheWidthsTheLayoutWasMadeFor) {
    // Widths stored in the layout, which the captions had in the font the layout names.
    ProbeForm form;
    form.show();
    // Each label is paired with its stored width in pixels.
    const std::pair<TLabel *, int> stored[] = {{form.ui.Label22, 59}, {form.ui.Label1, 43},
                                               {form.ui.Label4, 63},  {form.ui.Label16, 118},
                                               {form.ui.Label17, 81}, {form.ui.IgnoreMaxLbl, 107}};
    for (const auto &[label, width] : stored) {
        // A caption may come out up to a tenth narrower than stored but not wider. For a width of
        // 59 the lower limit is 59 * 9 / 10 = 53 in whole numbers, so 53 to 59 passes.
        EXPECT_LE(label->width(), width) << label->objectName().toStdString();
        EXPECT_GE(label->width(), width * 9 / 10) << label->objectName().toStdString();
    }
}

}  // namespace
