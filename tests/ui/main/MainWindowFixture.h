#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>

#include "app/Windows.h"
#include "tests/support/UiTest.h"
#include "ui/about/About.h"
#include "ui/main/Main.h"

// The main window, created as the entry routine creates it (the About window is built when it
// is first opened) and shown.
class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        discplan::CreateWindows();
        uitest::ShowAndActivate(MainForm);
    }

    void TearDown() override { discplan::DestroyWindows(); }

    TMainForm &w() { return *MainForm; }

    // The window's control that holds the keyboard focus (a spin box or an editable list,
    // rather than the field inside it).
    QWidget *FocusedControl() {
        QWidget *focus = QApplication::focusWidget();
        while (focus != nullptr && focus->parentWidget() != MainForm) {
            focus = focus->parentWidget();
        }
        return focus;
    }

    // Replaces a field's whole text as a user would: select all, then type.
    static void TypeOver(QLineEdit *field, const QString &text) {
        field->setFocus();
        field->selectAll();
        if (text.isEmpty()) {
            QTest::keyClick(field, Qt::Key_Delete);
        } else {
            QTest::keyClicks(field, text);
        }
    }

    // Opens a pick-only list with the mouse and clicks one of its rows.
    static void ChooseWithMouse(QComboBox *list, int index) {
        QTest::mouseClick(list, Qt::LeftButton);
        uitest::ClickDropDownRow(list, index);
    }

    static QLineEdit *FieldOf(QWidget *control) {
        if (auto *field = qobject_cast<QLineEdit *>(control))
            return field;
        return control->findChild<QLineEdit *>();
    }

    // The outputs of a recalculation, to tell whether anything changed.
    QStringList Outputs() {
        return {w().DVDMaxLbl->Caption(),        w().cDVDMaxLbl->Caption(),
                w().SVCDMaxLbl->Caption(),       w().OverheadEdit->Text(),
                w().BitrateEdit->Text(),         w().BitrateBitsEdit->Text(),
                w().AudioFileSizeLbl->Caption(), w().DiskSpaceLbl->Caption(),
                w().TotalISOSizeLbl->Caption()};
    }
};
