// What a screen reader hears of the values the main window shows: the item each pick-only list
// has chosen, the check mark, the results, and the events that tell it each change.

#include <QAbstractItemView>
#include <QAccessible>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "tests/support/ScreenReader.h"
#include "tests/ui/main/MainWindowFixture.h"

namespace {

// The interface belongs to Qt's accessibility cache, so the tests do not delete it. It goes away
// with its object, so one fetched before the window is rebuilt must not be used afterwards.
QAccessibleInterface *Describe(QObject *object) {
    return QAccessible::queryAccessibleInterface(object);
}

// What a list tells of its chosen item, the three ways a screen reader may look for it.
struct Chosen {
    QString value;         // the list's value
    QString text;          // its text
    QStringList selected;  // the rows its drop-down list marks as selected

    // Compares the three fields, so a single EXPECT_EQ demands that the three ways of asking
    // agree.
    bool operator==(const Chosen &) const = default;
};

// GoogleTest finds this by argument type and uses it to print both sides when a comparison fails.
void PrintTo(const Chosen &c, std::ostream *os) {
    *os << "value \"" << c.value.toStdString() << "\", text \"" << c.text.toStdString()
        << "\", selected {" << c.selected.join(", ").toStdString() << "}";
}

// Reads the list through its accessible interface alone, not through the widget's own text, so a
// widget that shows the right item but describes another one is noticed.
Chosen ChosenOf(QComboBox *list) {
    QAccessibleInterface *iface = Describe(list);
    Chosen chosen;
    chosen.value = iface->text(QAccessible::Value);
    if (QAccessibleTextInterface *text = iface->textInterface()) {
        chosen.text = text->text(0, text->characterCount());
    } else {
        // The marker keeps a list without a text interface apart from one whose text is empty.
        chosen.text = QStringLiteral("(no text)");
    }
    // For a combo box Qt gives the drop-down list as child 0, and its rows can be read while it is
    // closed. If there is no such child, the selection stays empty and does not match Showing.
    QAccessibleInterface *dropDown = iface->child(0);
    for (int i = 0; dropDown != nullptr && i < dropDown->childCount(); ++i) {
        QAccessibleInterface *row = dropDown->child(i);
        if (row->state().selected) {
            chosen.selected.append(row->text(QAccessible::Name));
        }
    }
    return chosen;
}

// Showing("DVD") expects the value DVD, the text DVD and exactly one selected row, DVD. A second
// row still marked from an earlier choice makes the comparison fail.
Chosen Showing(const QString &item) {
    return {item, item, {item}};
}

// A change to a list and the item it leads to.
struct Step {
    const char *how;
    std::function<void(TMainForm &)> act;
    QString item;
};

// The steps run in order in one window, each from the item the step before it left. Each must
// really change the list, because the test expects exactly one value change per step.
struct ListCase {
    const char *name;
    // Takes the form as an argument because the window is rebuilt for each case, so a stored
    // widget pointer would be left dangling.
    std::function<TComboBox *(TMainForm &)> list;
    QString caption;  // what the list is named by, whatever it shows
    QString atStart;
    std::vector<Step> steps;
};

// The first click opens the drop-down and the second picks the row, counted from 0.
void PickWithMouse(QComboBox *list, int row) {
    QTest::mouseClick(list, Qt::LeftButton);
    uitest::ClickDropDownRow(list, row);
}

// The list must be closed, because in an open one the arrow keys move the mark without choosing.
// The ASSERT ends this helper but not the test, whose own check of the item then shows that
// nothing was chosen.
void PressOnClosedList(QComboBox *list, Qt::Key key) {
    list->setFocus(Qt::TabFocusReason);
    ASSERT_FALSE(list->view()->isVisible());
    QTest::keyClick(list, key);
}

// For TypeBox the rows run DVD 0, cDVD 1, SVCD 2, DivX 3: the mouse picks 1, Down leads to 2, Up
// back to 1, and the program writes 3. SizeBox goes to KB, Bytes and KB again, so the DVD preset
// has something to turn back into GB, although DVD is already the chosen media type.
// BitsPerKiloBox likewise stands at 1024 before its preset writes 1000.
std::vector<ListCase> ListCases() {
    return {
        {"TypeBox",
         [](TMainForm &w) { return w.TypeBox; },
         "Media Type:",
         "DVD",
         {
             {"picked with the mouse", [](TMainForm &w) { PickWithMouse(w.TypeBox, 1); }, "cDVD"},
             {"Down on the closed list",
              [](TMainForm &w) { PressOnClosedList(w.TypeBox, Qt::Key_Down); }, "SVCD"},
             {"Up on the closed list",
              [](TMainForm &w) { PressOnClosedList(w.TypeBox, Qt::Key_Up); }, "cDVD"},
             {"written by program", [](TMainForm &w) { w.TypeBox->setItemIndex(3); }, "DivX"},
         }},
        {"SizeBox",
         [](TMainForm &w) { return w.SizeBox; },
         "Unit of the size of disk",
         "GB",
         {
             {"picked with the mouse", [](TMainForm &w) { PickWithMouse(w.SizeBox, 2); }, "KB"},
             {"Down on the closed list",
              [](TMainForm &w) { PressOnClosedList(w.SizeBox, Qt::Key_Down); }, "Bytes"},
             {"Up on the closed list",
              [](TMainForm &w) { PressOnClosedList(w.SizeBox, Qt::Key_Up); }, "KB"},
             {"written by the DVD preset", [](TMainForm &w) { PickWithMouse(w.TypeBox, 0); }, "GB"},
             {"written by the SVCD preset",
              [](TMainForm &w) { PressOnClosedList(w.TypeBox, Qt::Key_Down); }, "MB"},
         }},
        {"BitsPerKiloBox",
         [](TMainForm &w) { return w.BitsPerKiloBox; },
         "Bits per kilobit:",
         "1000",
         {
             {"picked with the mouse", [](TMainForm &w) { PickWithMouse(w.BitsPerKiloBox, 1); },
              "1024"},
             {"Up on the closed list",
              [](TMainForm &w) { PressOnClosedList(w.BitsPerKiloBox, Qt::Key_Up); }, "1000"},
             {"Down on the closed list",
              [](TMainForm &w) { PressOnClosedList(w.BitsPerKiloBox, Qt::Key_Down); }, "1024"},
             {"written by the cDVD preset", [](TMainForm &w) { PickWithMouse(w.TypeBox, 1); },
              "1000"},
         }},
    };
}

TEST_F(MainWindowTest, EachListTellsItsChosenItemAfterEveryKindOfChange) {
    for (const ListCase &c : ListCases()) {
        SCOPED_TRACE(c.name);
        // Each list from a fresh window.
        TearDown();
        // The fixture has already built a window, so each round takes that one down first and
        // leaves a new one for the fixture's final TearDown. Pointers to the list and its
        // interface are fetched after this point.
        SetUp();
        TComboBox *list = c.list(w());
        QAccessibleInterface *iface = Describe(list);
        EXPECT_EQ(ChosenOf(list), Showing(c.atStart)) << "at start";
        uitest::ScreenReader reader;
        for (const Step &step : c.steps) {
            SCOPED_TRACE(step.how);
            // Drops what was heard in earlier steps, so the value changes counted below belong to
            // this step.
            reader.Forget();
            step.act(w());
            // Checked on the widget first. If the step chose nothing, comparing what the list
            // tells would say nothing about accessibility.
            ASSERT_EQ(list->Text(), step.item) << "the step did not choose the item";
            EXPECT_EQ(ChosenOf(list), Showing(step.item));
            // One value change carries the new item (over AT-SPI, Qt tells a list's value
            // change as a name change and a selection change), and the drop-down list tells
            // that its selection moved.
            EXPECT_EQ(reader.ValuesOf(list), QStringList{step.item});
            EXPECT_TRUE(reader.HeardOf(list->view(), {QAccessible::SelectionAdd}));
            // The name has to stay the caption while the item changes, so the list is still
            // announced by what it is for.
            EXPECT_EQ(iface->text(QAccessible::Name), c.caption);
        }
    }
}

TEST_F(MainWindowTest, AnOpenedAndDismissedDropDownKeepsMarkingTheChosenItem) {
    TComboBox *list = w().TypeBox;
    QTest::mouseClick(list, Qt::LeftButton);
    ASSERT_TRUE(uitest::WaitFor([list] { return list->view()->isVisible(); }));
    // The keys move the mark in the open list without choosing.
    QTest::keyClick(list->view(), Qt::Key_Down);
    // Two presses move the mark from row 0 to row 2, SVCD, while the list's text stays DVD. This
    // is the state that dismissing the drop-down has to undo.
    QTest::keyClick(list->view(), Qt::Key_Down);
    EXPECT_EQ(list->Text(), "DVD");
    QTest::keyClick(list->view(), Qt::Key_Escape);
    ASSERT_TRUE(uitest::WaitFor([list] { return !list->view()->isVisible(); }));
    // Lets work queued by the closing drop-down run before the selected rows are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(ChosenOf(list), Showing("DVD"));
}

TEST_F(MainWindowTest, TheEditableListKeepsItsFieldAndHasNoTextOfItsOwn) {
    // Its field is what holds and tells the text, as with Qt's own editable lists.
    QAccessibleInterface *audio = Describe(w().AudioBox);
    // ChosenOf would report "(no text)" for this list, which is why it has no entry in ListCases
    // and is examined here through child 1, its edit field.
    EXPECT_EQ(audio->textInterface(), nullptr);
    ASSERT_EQ(audio->childCount(), 2);
    EXPECT_NE(audio->child(1)->textInterface(), nullptr);
    EXPECT_EQ(audio->child(1)->text(QAccessible::Value), "224");
}

TEST_F(MainWindowTest, TheCheckBoxTellsItsState) {
    QAccessibleInterface *box = Describe(w().IgnoreMaxChkBox);
    EXPECT_TRUE(box->state().checkable);
    EXPECT_FALSE(box->state().checked);
    uitest::ScreenReader reader;
    const std::pair<const char *, std::function<void()>> changes[] = {
        {"clicked", [this] { QTest::mouseClick(w().IgnoreMaxChkBox, Qt::LeftButton); }},
        {"written by program", [this] { w().IgnoreMaxChkBox->setChecked(false); }},
        {"Space", [this] {
             w().IgnoreMaxChkBox->setFocus(Qt::TabFocusReason);
             QTest::keyClick(w().IgnoreMaxChkBox, Qt::Key_Space);
         }}};
    // Follows the state the box should have. Each change must flip it: the click checks it, the
    // program's write clears it, and Space checks it again. Reordering them could turn the write
    // of false into no change, with no event to hear.
    bool checked = false;
    for (const auto &[how, change] : changes) {
        SCOPED_TRACE(how);
        reader.Forget();
        change();
        checked = !checked;
        ASSERT_EQ(w().IgnoreMaxChkBox->Checked(), checked);
        EXPECT_EQ(static_cast<bool>(box->state().checked), checked);
        const bool told = std::any_of(
            reader.Told().begin(), reader.Told().end(), [this](const uitest::ToldEvent &t) {
                // The event must say that the checked state changed. A StateChanged alone is not
                // enough, since moving the focus to the box before Space can cause one as well.
                return t.object == w().IgnoreMaxChkBox && t.type == QAccessible::StateChanged &&
                       t.changed.checked;
            });
        EXPECT_TRUE(told);
    }
}

// Every control that shows a value a sighted user reads, how its value reads, and the events
// that may tell a screen reader of a new one.
struct Shown {
    const char *name;
    std::function<QWidget *(TMainForm &)> control;
    std::function<QString(QAccessibleInterface *)> reading;
    // An initializer_list does not own its elements. They live in the locals of the test that
    // builds the table, so a Shown must not be kept beyond it.
    std::initializer_list<QAccessible::Event> told;
};

QString ValueOf(QAccessibleInterface *iface) {
    return iface->text(QAccessible::Value);
}

// Used for the labels and the status bar, whose shown text is their accessible name. The lists and
// fields have a separate caption as their name and are read by value.
QString NameOf(QAccessibleInterface *iface) {
    return iface->text(QAccessible::Name);
}

// Reads each control before and after a change and asks for an event where the reading differs.
// The changes build on one another: Up reaches cDVD because the change before it picked SVCD, one
// row below.
TEST_F(MainWindowTest, NothingThatShowsAValueIsSilent) {
    using E = QAccessible::Event;
    const std::initializer_list<E> textEvents{E::TextUpdated, E::TextInserted, E::TextRemoved,
                                              E::ValueChanged};
    const std::initializer_list<E> nameEvents{E::NameChanged};
    const Shown shown[] = {
        {"TypeBox", [](TMainForm &w) { return w.TypeBox; }, ValueOf, textEvents},
        {"SizeBox", [](TMainForm &w) { return w.SizeBox; }, ValueOf, textEvents},
        {"BitsPerKiloBox", [](TMainForm &w) { return w.BitsPerKiloBox; }, ValueOf, textEvents},
        {"AudioBox", [](TMainForm &w) { return w.AudioBox; }, ValueOf, textEvents},
        {"DurationEdit", [](TMainForm &w) { return w.DurationEdit; }, ValueOf, textEvents},
        {"SizeEdit", [](TMainForm &w) { return w.SizeEdit; }, ValueOf, textEvents},
        {"FreeSpaceEdit", [](TMainForm &w) { return w.FreeSpaceEdit; }, ValueOf, textEvents},
        {"NumTracksEdit", [](TMainForm &w) { return w.NumTracksEdit; }, ValueOf, {E::ValueChanged}},
        {"NumDisksEdit", [](TMainForm &w) { return w.NumDisksEdit; }, ValueOf, {E::ValueChanged}},
        {"OverheadEdit", [](TMainForm &w) { return w.OverheadEdit; }, ValueOf, textEvents},
        {"BitrateEdit", [](TMainForm &w) { return w.BitrateEdit; }, ValueOf, textEvents},
        {"BitrateBitsEdit", [](TMainForm &w) { return w.BitrateBitsEdit; }, ValueOf, textEvents},
        {"DVDMaxLbl", [](TMainForm &w) { return w.DVDMaxLbl; }, NameOf, nameEvents},
        {"cDVDMaxLbl", [](TMainForm &w) { return w.cDVDMaxLbl; }, NameOf, nameEvents},
        {"SVCDMaxLbl", [](TMainForm &w) { return w.SVCDMaxLbl; }, NameOf, nameEvents},
        {"AudioFileSizeLbl", [](TMainForm &w) { return w.AudioFileSizeLbl; }, NameOf, nameEvents},
        {"DiskSpaceLbl", [](TMainForm &w) { return w.DiskSpaceLbl; }, NameOf, nameEvents},
        {"TotalISOSizeLbl", [](TMainForm &w) { return w.TotalISOSizeLbl; }, NameOf, nameEvents},
        {"StatusBar1", [](TMainForm &w) { return w.StatusBar1; }, NameOf, nameEvents},
    };
    // Changes a user makes that between them change every one of the values above.
    const std::pair<const char *, std::function<void()>> changes[] = {
        {"1024 bits picked", [this] { PickWithMouse(w().BitsPerKiloBox, 1); }},
        {"SVCD picked", [this] { PickWithMouse(w().TypeBox, 2); }},
        {"cDVD by Up", [this] { PressOnClosedList(w().TypeBox, Qt::Key_Up); }},
        {"a track added", [this] { QTest::keyClick(FieldOf(w().NumTracksEdit), Qt::Key_Up); }},
        {"a running time typed", [this] { TypeOver(FieldOf(w().DurationEdit), "75"); }},
        {"the Calculate hint", [this] { w().GoBtnMouseMove(); }},
    };
    std::map<QString, QString> before;
    for (const Shown &s : shown) {
        before[s.name] = s.reading(Describe(s.control(w())));
    }
    // Collects the names of controls whose reading changed at least once, for the check after the
    // loop.
    std::set<QString> changed;
    for (const auto &[how, change] : changes) {
        SCOPED_TRACE(how);
        // A new reader for each change, made before it runs, so an event from an earlier change
        // cannot excuse a silent one now.
        uitest::ScreenReader reader;
        change();
        for (const Shown &s : shown) {
            QWidget *control = s.control(w());
            const QString now = s.reading(Describe(control));
            // A control whose reading stayed the same owes no event, so it is passed over for this
            // change.
            if (now != before[s.name]) {
                changed.insert(s.name);
                EXPECT_TRUE(reader.HeardOf(control, s.told))
                    << s.name << " went silently from \"" << before[s.name].toStdString()
                    << "\" to \"" << now.toStdString() << "\"";
                // The next change is compared with this reading. Without the update, one
                // difference would be demanded again after each later change, when no new event is
                // due.
                before[s.name] = now;
            }
        }
    }
    // A new row in the table needs a change above that alters its reading, or this check fails.
    for (const Shown &s : shown) {
        EXPECT_TRUE(changed.count(s.name)) << s.name << " never changed: the test proves nothing";
    }
}

}  // namespace
