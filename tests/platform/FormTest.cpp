/*
 * Checks TForm's frames, placing and modal showing, the click signals of its buttons and check
 * boxes, the status bar, and the window that setupUi builds for ProbeForm. ProbeForm's handlers
 * only log their names, so most tests drive a control and then compare the log. Modal tests queue
 * their action on a zero timer before calling ShowModal, which returns only when the window has
 * ended.
 */
#include <QApplication>
#include <QScreen>
#include <QTimer>

#include "ProbeForm.h"
#include "platform/Buttons.h"
#include "platform/CheckBox.h"
#include "platform/Form.h"
#include "platform/StatusBar.h"
#include "tests/support/UiTest.h"

namespace {

TEST(TFormTest, SingleFrameHasNoMaximiseButtonAndCannotBeResized) {
    TForm form;
    form.setBorderStyle(TForm::bsSingle);
    form.resize(476, 312);
    uitest::ShowAndActivate(&form);
    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    // Equal minimum and maximum sizes are what fix the window: Qt holds the resize to 600 by 400
    // below within them, and 476 by 312 stays.
    EXPECT_EQ(form.minimumSize(), QSize(476, 312));
    EXPECT_EQ(form.maximumSize(), QSize(476, 312));
    form.resize(600, 400);
    EXPECT_EQ(form.size(), QSize(476, 312));
}

TEST(TFormTest, DialogFrameHasNoTitleBarButtonsAndStaysOnTop) {
    TForm form;
    form.setBorderStyle(TForm::bsDialog);
    form.setStayOnTop(true);
    const Qt::WindowFlags flags = form.windowFlags();
    // The mask takes the window type out of the flags; the hints share the same value and would
    // spoil a direct comparison.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
    // This hint switches off Qt's default title bar, so only buttons asked for by name would
    // appear. Setting stay-on-top afterwards must keep it.
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_FALSE(flags & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
}

TEST(TFormTest, CentredAtTheFirstShowOnly) {
    TForm form;
    form.setClientSize(QSize(300, 200));
    form.setPosition(TForm::poScreenCenter);
    form.show();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_LE(std::abs(form.frameGeometry().center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(form.frameGeometry().center().y() - screen.center().y()), 1);
    form.hide();
    // The move is made while the form is hidden; a second centring at show() would overwrite it.
    form.move(10, 10);
    form.show();
    EXPECT_EQ(form.frameGeometry().topLeft(), QPoint(10, 10));
}

TEST(TFormTest, ShowModalReturnsTheResultOfTheButtonThatEndedIt) {
    ProbeForm form;
    // The click has to be queued first: the timer fires inside ShowModal's own loop, where the
    // button is visible and can be pressed.
    QTimer::singleShot(0, &form, [&] { QTest::mouseClick(form.ui.OkBtn, Qt::LeftButton); });
    EXPECT_EQ(form.ShowModal(), 1);
    EXPECT_FALSE(form.isVisible());
    // OkBtnClick stands alone in the log, so ending by a button raises no FormClose, unlike
    // closing the window.
    EXPECT_EQ(form.log, QStringList{"OkBtnClick"});
    EXPECT_EQ(form.ModalResult(), 1);

    // A second showing starts afresh; Click() by program ends it just the same.
    QTimer::singleShot(0, &form, [&] {
        // The first showing left the result at 1, so ShowModal has to set it back to 0; otherwise
        // the old result could be taken for a new one.
        EXPECT_EQ(form.ModalResult(), 0);
        EXPECT_TRUE(form.isModal());
        form.ui.OkBtn->Click();
    });
    EXPECT_EQ(form.ShowModal(), 1);
}

TEST(TFormTest, ClosingAModalWindowGivesCancelAndRaisesOnClose) {
    ProbeForm form;
    QTimer::singleShot(0, &form, [&] { form.close(); });
    EXPECT_EQ(form.ShowModal(), TForm::mrCancel);
    EXPECT_EQ(form.log, QStringList{"FormClose"});
    EXPECT_FALSE(form.isVisible());
}

TEST(TFormTest, EnterPressesTheDefaultButtonFromAField) {
    ProbeForm form;
    uitest::ShowAndActivate(&form);
    form.ui.DurationEdit->setFocus();
    QTest::keyClick(form.ui.DurationEdit, Qt::Key_Return);
    // The log is counted by name because moving the focus into the field may have logged handlers
    // of its own.
    EXPECT_EQ(form.log.count("OkBtnClick"), 1);
}

TEST(TFormTest, ButtonClickRunsItsHandlerAtOnce) {
    ProbeForm form;
    // The form has not been shown yet, so Click() must work without a visible window.
    form.ui.GoBtn->Click();
    EXPECT_EQ(form.log, QStringList{"GoBtnClick"});  // before Click returned, no event loop run
    uitest::ShowAndActivate(&form);
    QTest::mouseClick(form.ui.GoBtn, Qt::LeftButton);
    EXPECT_EQ(form.log, (QStringList{"GoBtnClick", "GoBtnClick"}));
}

TEST(TFormTest, CheckBoxRaisesClickOnEveryChangeOfState) {
    ProbeForm form;
    TCheckBox *box = form.ui.IgnoreMaxChkBox;
    box->setChecked(true);
    box->setChecked(true);  // no change
    EXPECT_EQ(form.log, QStringList{"IgnoreMaxChkBoxClick"});
    uitest::ShowAndActivate(&form);
    // The box is checked at this point, so the click unchecks it and logs the second entry. The
    // setChecked(false) that follows changes nothing, which leaves the count at 2.
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_FALSE(box->Checked());
    box->setChecked(false);
    EXPECT_EQ(form.Count("IgnoreMaxChkBoxClick"), 2);
}

TEST(TFormTest, StatusBarCountsEveryWrite) {
    TStatusBar bar;
    bar.setPanelText("Calculate!");
    bar.setPanelText("Calculate!");
    EXPECT_EQ(bar.PanelText(), "Calculate!");
    // Writing the same text twice counts as 2: the counter follows the calls, not the changes of
    // text.
    EXPECT_EQ(bar.PanelWriteCount(), 2);
    EXPECT_EQ(bar.focusPolicy(), Qt::NoFocus);
}

}  // namespace

namespace {

TEST(UiFileTest, BuildingTheWindowRunsNoHandlerAndKeepsTheStoredSettings) {
    ProbeForm form;
    // Filling in the stored texts while the window is built would look like changes to the
    // handlers, so an empty log shows that none of them reached one.
    EXPECT_TRUE(form.log.isEmpty());
    EXPECT_EQ(form.size(), QSize(476, 312));
    // The list has four entries but none is chosen at the start.
    EXPECT_EQ(form.ui.TypeBox->ItemIndex(), -1);
    EXPECT_EQ(form.ui.TypeBox->count(), 4);
    EXPECT_EQ(form.ui.AudioBox->Text(), "224");
    EXPECT_EQ(form.ui.NumTracksEdit->Text(), "1");
    EXPECT_EQ(form.ui.NumDisksEdit->MinValue(), 1);
    EXPECT_EQ(form.ui.StatusBar1->PanelText(), "Note: the start-up note.");
    EXPECT_EQ(form.ui.Label1->FocusControl(), form.ui.DurationEdit);
    EXPECT_EQ(form.ui.Label4->FocusControl(), nullptr);
    EXPECT_EQ(form.ui.Label1->FontColor(), QColor(0, 0, 128));
    EXPECT_EQ(form.ui.GoBtn->FontColor(), QColor(0, 0, 128));
    EXPECT_EQ(form.ui.BitrateEdit->Color(), QColor(0, 0, 255));
    EXPECT_EQ(form.ui.BitrateEdit->FontColor(), QColor(255, 255, 255));
    EXPECT_TRUE(form.ui.BitrateEdit->isReadOnly());
    EXPECT_TRUE(form.ui.OkBtn->isDefault());
    EXPECT_EQ(form.ui.IgnoreMaxLbl->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(form.BorderStyle(), TForm::bsSingle);
    EXPECT_EQ(form.Position(), TForm::poScreenCenter);
}

TEST(UiFileTest, TabFollowsTheStoredOrderThroughSpinBoxes) {
    ProbeForm form;
    uitest::ShowAndActivate(&form);
    form.ui.TypeBox->setFocus(Qt::TabFocusReason);
    QStringList visited;
    for (int i = 0; i < 10; ++i) {
        // The key press further down goes to the widget that really has the focus, the inner field
        // of a spin box included; only the recorded name is taken from the spin box.
        QWidget *focus = QApplication::focusWidget();
        // The field inside a spin box stands for the spin box.
        if (qobject_cast<TCSpinEdit *>(focus->parentWidget()) != nullptr) {
            focus = focus->parentWidget();
        }
        visited.append(focus->objectName());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // BitrateEdit is read-only and is still a stop. The status bar takes no focus and so does not
    // appear.
    EXPECT_EQ(visited,
              (QStringList{"TypeBox", "DurationEdit", "AudioBox", "NumTracksEdit", "NumDisksEdit",
                           "IgnoreMaxChkBox", "GoBtn", "ExitBtn", "OkBtn", "BitrateEdit"}));
    EXPECT_EQ(form.ui.StatusBar1->focusPolicy(), Qt::NoFocus);
}

}  // namespace
