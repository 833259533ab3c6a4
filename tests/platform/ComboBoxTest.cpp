#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>

#include "platform/ComboBox.h"
#include "platform/Edit.h"
#include "platform/Form.h"
#include "tests/support/UiTest.h"

namespace {

class TComboBoxTest : public ::testing::Test {
  protected:
    TComboBoxTest() : list(new TComboBox(&form)), other(new TEdit(&form)) {
        form.setClientSize(QSize(200, 120));
        list->addItems({"1000", "1024"});
        list->setGeometry(10, 10, 81, 21);
        other->setGeometry(10, 80, 100, 21);
        Watch(list);
    }

    void Watch(TComboBox *box) {
        QObject::connect(box, &TComboBox::OnClick,
                         [this, box] { events.append("Click:" + box->Text()); });
        QObject::connect(box, &TComboBox::OnChange,
                         [this, box] { events.append("Change:" + box->Text()); });
        QObject::connect(box, &TComboBox::OnEnter, [this] { events.append("Enter"); });
    }

    // Opens the drop-down list with a click and clicks the row of `index`.
    void ChooseFromList(TComboBox *box, int index) {
        if (box->isEditable()) {
            box->showPopup();  // a click on an editable list's field does not open it
        } else {
            QTest::mouseClick(box, Qt::LeftButton);
        }
        uitest::ClickDropDownRow(box, index);
    }

    TForm form;
    TComboBox *list;
    TEdit *other;
    QStringList events;
};

TEST_F(TComboBoxTest, StoredListHasNoItemChosenAndProgramChoicesRaiseNothing) {
    EXPECT_EQ(list->ItemIndex(), -1);
    list->setItemIndex(0);
    EXPECT_EQ(list->Text(), "1000");
    list->setItemIndex(1);
    list->setItemIndex(1);
    list->setText("1000");  // a pick-only list takes a text only as the choice of an item
    EXPECT_EQ(list->ItemIndex(), 0);
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(TComboBoxTest, ArrowKeysChooseAndRaiseClickThenChange) {
    list->setItemIndex(0);
    uitest::ShowAndActivate(&form);
    list->setFocus(Qt::TabFocusReason);
    events.clear();
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(events, (QStringList{"Click:1024", "Change:1024"}));
    events.clear();
    QTest::keyClick(list, Qt::Key_Down);  // already the last item: no choice
    EXPECT_TRUE(events.isEmpty());
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(events, (QStringList{"Click:1000", "Change:1000"}));
}

TEST_F(TComboBoxTest, ChoosingFromTheListRaisesEnterClickChange) {
    list->setItemIndex(0);
    uitest::ShowAndActivate(&form);
    other->setFocus(Qt::TabFocusReason);
    events.clear();
    ChooseFromList(list, 1);  // the click takes the focus and opens the list
    EXPECT_EQ(events, (QStringList{"Enter", "Click:1024", "Change:1024"}));

    // The same item again is a choice as well: click and change, and no new entry as the focus
    // comes back.
    events.clear();
    ChooseFromList(list, 1);
    EXPECT_EQ(events, (QStringList{"Click:1024", "Change:1024"}));
}

TEST_F(TComboBoxTest, EnterOnTheEditableListsOwnTextChoosesNothing) {
    auto *audio = new TComboBox(&form);
    audio->setGeometry(100, 10, 73, 21);
    audio->addItems({"192", "224"});
    audio->setEditable(true);
    audio->setText("224");
    Watch(audio);
    uitest::ShowAndActivate(&form);
    audio->setFocus(Qt::TabFocusReason);
    events.clear();
    QTest::keyClick(audio, Qt::Key_Return);
    EXPECT_FALSE(events.contains("Change:224"));
    // Picking the suggestion that is already the text is a choice.
    events.clear();
    ChooseFromList(audio, 1);
    EXPECT_EQ(events, (QStringList{"Click:224", "Change:224"}));
}

// Rows of the drop-down list at the stored item height, for pick-only and editable lists.
TEST_F(TComboBoxTest, DropDownRowsHaveTheItemHeight) {
    auto *audio = new TComboBox(&form);
    audio->setGeometry(100, 10, 73, 21);
    audio->addItems({"192", "224", "256"});
    audio->setEditable(true);
    list->setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    audio->setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    list->setItemHeight(13);
    audio->setItemHeight(13);
    uitest::ShowAndActivate(&form);
    for (TComboBox *box : {list, audio}) {
        box->showPopup();
        ASSERT_TRUE(uitest::WaitFor([box] { return box->view()->isVisible(); }));
        for (int row = 0; row < box->count(); ++row) {
            EXPECT_EQ(box->view()->visualRect(box->model()->index(row, 0)).height(), 13)
                << (box->isEditable() ? "editable" : "pick-only") << " row " << row;
        }
        box->hidePopup();
    }
}

TEST_F(TComboBoxTest, EditableListRaisesChangeOnTypingAndOnAPick) {
    auto *audio = new TComboBox(&form);
    audio->setGeometry(100, 10, 73, 21);
    audio->addItems({"192", "224", "256"});
    audio->setEditable(true);
    audio->setText("224");
    Watch(audio);
    uitest::ShowAndActivate(&form);
    audio->setFocus(Qt::TabFocusReason);
    events.clear();

    QTest::keyClick(audio, Qt::Key_End);
    QTest::keyClick(audio, Qt::Key_Backspace);
    QTest::keyClicks(audio, "5");
    EXPECT_EQ(audio->Text(), "225");  // no completion adds to what was typed
    EXPECT_EQ(events, (QStringList{"Change:22", "Change:225"}));

    events.clear();
    ChooseFromList(audio, 2);
    EXPECT_EQ(events, (QStringList{"Click:256", "Change:256"}));

    events.clear();
    audio->setText("64");
    audio->setText("64");
    EXPECT_EQ(events, QStringList{"Change:64"});
    EXPECT_EQ(audio->count(), 3);  // nothing typed became an item
}

}  // namespace

namespace {

TEST_F(TComboBoxTest, ChoosingWithTheMouseWhileAnEditableListHasTheFocus) {
    auto *audio = new TComboBox(&form);
    audio->setGeometry(100, 10, 73, 21);
    audio->addItems({"192", "224"});
    audio->setEditable(true);
    list->setItemIndex(0);
    uitest::ShowAndActivate(&form);
    audio->lineEdit()->setFocus();
    audio->lineEdit()->selectAll();
    QTest::keyClicks(audio->lineEdit(), "abc");
    events.clear();
    QTest::mouseClick(list, Qt::LeftButton);
    uitest::ClickDropDownRow(list, 1);
    EXPECT_EQ(events, (QStringList{"Enter", "Click:1024", "Change:1024"}));
}

}  // namespace
