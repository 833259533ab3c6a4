/*
 * Checks when a TEdit raises OnChange and OnEnter, for writes by the program, for typing and for
 * focus changes. The fixture puts two fields on a form and records the text at each OnChange and
 * the number of OnEnter signals of the first; the second field is there to take the focus away.
 */
#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>

#include "platform/Edit.h"
#include "platform/Form.h"
#include "tests/support/UiTest.h"

namespace {

class TEditTest : public ::testing::Test {
  protected:
    // The form is the parent of both fields and deletes them, so the plain pointers need no
    // delete. It is declared before them because it must exist when they are constructed.
    TEditTest() : edit(new TEdit(&form)), other(new TEdit(&form)) {
        form.setClientSize(QSize(200, 80));
        edit->setGeometry(10, 10, 100, 21);
        other->setGeometry(10, 40, 100, 21);
        QObject::connect(edit, &TEdit::OnChange, [this] { textsSeen.append(edit->Text()); });
        QObject::connect(edit, &TEdit::OnEnter, [this] { ++enters; });
    }

    TForm form;
    TEdit *edit;
    TEdit *other;
    QStringList textsSeen;  // the text as each OnChange handler saw it
    int enters = 0;
};

TEST_F(TEditTest, ProgramWriteRaisesOnChangeOnceAndOnlyForADifferentText) {
    edit->setText("90");
    EXPECT_EQ(textsSeen, QStringList{"90"});  // the handler ran before setText returned
    edit->setText("90");
    EXPECT_EQ(textsSeen, QStringList{"90"});
    // An empty text differs from "90" and so counts as a change of its own.
    edit->setText("");
    edit->setText("4.375");
    EXPECT_EQ(textsSeen, (QStringList{"90", "", "4.375"}));
}

TEST_F(TEditTest, EachChangeByTheUserRaisesOnChangeOnce) {
    uitest::ShowAndActivate(&form);
    edit->setFocus();
    QTest::keyClicks(edit, "12");
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Left);  // moving the cursor changes nothing
    QGuiApplication::clipboard()->setText("5");
    // Left put the cursor before the "1", so pasting "5" gives "51"; without that step it would be
    // "15".
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(textsSeen, (QStringList{"1", "12", "1", "51"}));
}

TEST_F(TEditTest, ReadOnlyFieldTakesFocusAndCopiesButKeepsItsText) {
    edit->setText("5000");
    edit->setReadOnly(true);
    // The write of "5000" above was itself a change; clearing the list leaves only what the keys
    // below might cause.
    textsSeen.clear();
    uitest::ShowAndActivate(&form);
    QTest::mouseClick(edit, Qt::LeftButton);
    EXPECT_TRUE(edit->hasFocus());
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "5000");
    QTest::keyClicks(edit, "7");
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->Text(), "5000");
    EXPECT_TRUE(textsSeen.isEmpty());
}

TEST_F(TEditTest, OnEnterOnEachRealArrivalOfTheFocus) {
    uitest::ShowAndActivate(&form);
    other->setFocus(Qt::OtherFocusReason);
    // Activating the form may already have given the field the focus, so counting starts once the
    // other field holds it.
    enters = 0;
    edit->setFocus(Qt::OtherFocusReason);  // by program
    EXPECT_EQ(enters, 1);
    QTest::keyClick(edit, Qt::Key_Tab);  // leaves
    EXPECT_TRUE(other->hasFocus());
    QTest::keyClick(other, Qt::Key_Backtab);  // comes back by Tab
    EXPECT_EQ(enters, 2);
    QTest::mouseClick(other, Qt::LeftButton);
    QTest::mouseClick(edit, Qt::LeftButton);  // by a click
    EXPECT_EQ(enters, 3);

    // The focus coming back after a popup or another window is no new entry.
    for (Qt::FocusReason reason : {Qt::PopupFocusReason, Qt::ActiveWindowFocusReason}) {
        // The events are sent straight to the field because no real popup or second window opens
        // here; the reason they carry is what has to keep the count at 3.
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(edit, &out);
        QFocusEvent in(QEvent::FocusIn, reason);
        QApplication::sendEvent(edit, &in);
    }
    EXPECT_EQ(enters, 3);
}

}  // namespace
