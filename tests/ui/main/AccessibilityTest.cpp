// What a screen reader learns from the two windows: roles, names, values and their changes.

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>

#include <map>

#include "tests/ui/main/MainWindowFixture.h"

namespace {

// Asks Qt's accessibility interfaces what they report for the main window and the About window,
// and compares the answers with fixed texts. The first test walks the whole tree into a map keyed
// by object name and checks it against a table; the others fetch the interface of one control at a
// time through Describe and look at its relations, value, actions or children. The expected
// numbers are those of the window as it starts, so a changed start preset changes them too. Steps
// that alter a field do so after the start values have been checked.
struct Described {
    QAccessible::Role role;
    QString name;
};

bool operator==(const Described &a, const Described &b) {
    return a.role == b.role && a.name == b.name;
}

// GoogleTest finds this by argument-dependent lookup and uses it when a comparison fails. The
// switch back to std::dec matters because the stream goes on to print the rest of the message.
void PrintTo(const Described &d, std::ostream *os) {
    *os << "role 0x" << std::hex << d.role << std::dec << " \"" << d.name.toStdString() << "\"";
}

// Every object of the tree below `iface` that has an object name, as a screen reader sees it.
void Walk(QAccessibleInterface *iface, std::map<QString, Described> &seen) {
    // ASSERT_ macros need a function that returns void, which is why the result comes back through
    // `seen`. A failure leaves only this call; the callers go on with the next sibling.
    ASSERT_NE(iface, nullptr);
    // An interface without an object, or with an unnamed one, is not recorded, but its children
    // are still visited below.
    if (iface->object() != nullptr && !iface->object()->objectName().isEmpty()) {
        // The key is the object name alone, so if two objects share one, the later in the walk
        // replaces the earlier.
        seen[iface->object()->objectName()] = {iface->role(), iface->text(QAccessible::Name)};
    }
    for (int i = 0; i < iface->childCount(); ++i) {
        Walk(iface->child(i), seen);
    }
}

// Qt keeps the interface in its own cache and owns it, so callers must not delete it. Asking again
// for the same living object gives the same interface.
QAccessibleInterface *Describe(QObject *object) {
    return QAccessible::queryAccessibleInterface(object);
}

TEST_F(MainWindowTest, EveryControlHasTheRoleAndNameOfWhatItShows) {
    using R = QAccessible::Role;
    // The texts must match to the character, leading and repeated spaces included. The size lines
    // follow from the start values: 224 kilobits x 5400 s / 8 = 151200 KB, and 151200 / 1024 =
    // 147.7, shown as 147 MB. A new control needs its own row, since objects found in the tree but
    // absent here are not compared.
    const std::map<QString, Described> expected{
        {"MainForm", {R::Window, "Discplan - Version 1.0.0.2      Tollmere Software"}},
        {"Label1", {R::StaticText, "Duration:"}},
        {"DurationEdit", {R::EditableText, "Duration:"}},
        {"Label2", {R::StaticText, "Size of Disk:"}},
        {"SizeEdit", {R::EditableText, "Size of Disk:"}},
        {"SizeBox", {R::ComboBox, "Unit of the size of disk"}},
        {"ExitBtn", {R::Button, "Exit"}},
        {"Label3", {R::StaticText, "minutes."}},
        {"Label4", {R::StaticText, "Audio Bitrate:"}},
        {"AudioBox", {R::ComboBox, "Audio Bitrate:"}},
        {"Label5", {R::StaticText, "kilobits/second."}},
        {"StatusBar1",
         {R::StatusBar,
          "Note: Some encoders use 1024 bits in a kilobit. File sizes may vary "
          "slightly from these calculations."}},
        {"Label10", {R::StaticText, "Bitrate needs to be"}},
        {"BitrateEdit", {R::EditableText, "Bitrate needs to be, kilobits/second"}},
        {"Label11", {R::StaticText, "kilobits/second."}},
        {"GoBtn", {R::Button, "Calculate!"}},
        {"Label12", {R::StaticText, "Bits per kilobit:"}},
        {"BitsPerKiloBox", {R::ComboBox, "Bits per kilobit:"}},
        {"BitrateBitsEdit", {R::EditableText, "Bitrate needs to be, bits/second"}},
        {"Label13", {R::StaticText, "bits/second."}},
        {"Label14", {R::StaticText, "Bitrate needs to be"}},
        {"AboutBtn", {R::Button, "About"}},
        {"Bevel1", {R::Grouping, "Max bitrate table (kbits/second)"}},
        {"Label6", {R::StaticText, "DVD   ="}},
        {"Label8", {R::StaticText, "cDVD ="}},
        {"Label7", {R::StaticText, "SVCD ="}},
        {"Label9", {R::StaticText, "DivX   = ?"}},
        {"Label15", {R::StaticText, "Max bitrate table (kbits/second)"}},
        {"Label16", {R::StaticText, "Number of Audio Tracks:"}},
        {"NumTracksEdit", {R::SpinBox, "Number of Audio Tracks:"}},
        {"Label17", {R::StaticText, "Number of Disks:"}},
        {"NumDisksEdit", {R::SpinBox, "Number of Disks:"}},
        {"Label18", {R::StaticText, "Keep"}},
        {"FreeSpaceEdit", {R::EditableText, "Keep"}},
        {"Label19", {R::StaticText, "MB free for ISO files."}},
        {"Label20", {R::StaticText, "MPEG/Author Overhead:"}},
        {"OverheadEdit", {R::EditableText, "MPEG/Author Overhead:"}},
        {"TypeBox", {R::ComboBox, "Media Type:"}},
        {"Label21", {R::StaticText, "MB"}},
        {"Label22", {R::StaticText, "Media Type:"}},
        {"DVDMaxLbl", {R::StaticText, "9570"}},
        {"cDVDMaxLbl", {R::StaticText, "9570"}},
        {"SVCDMaxLbl", {R::StaticText, "2556"}},
        {"AudioFileSizeLbl", {R::StaticText, "Audio size = 151200 KB (147 MB)"}},
        {"DiskSpaceLbl", {R::StaticText, "Video size = 4316512 KB (4215 MB)"}},
        {"TotalISOSizeLbl", {R::StaticText, "Total ISO size = 25 MB"}},
        {"IgnoreMaxChkBox", {R::CheckBox, " Ignore max bitrate limit"}},
        {"IgnoreMaxLbl", {R::StaticText, " Ignore max bitrate limit"}},
    };
    std::map<QString, Described> seen;
    Walk(Describe(&w()), seen);
    for (const auto &[name, described] : expected) {
        // This comes before `seen[name]`, which would otherwise insert an empty entry for a
        // missing control and report a wrong role instead of a missing object.
        ASSERT_TRUE(seen.count(name)) << name.toStdString() << " is not in the tree";
        EXPECT_EQ(seen[name], described) << name.toStdString();
    }
}

TEST_F(MainWindowTest, LabelsLabelTheirControls) {
    // Asked of a label, Labelled gives the objects it labels; asked of a control, as further down,
    // Label gives its label. Each pair holds the other interface first and the relation second.
    const auto labelled = Describe(w().Label1)->relations(QAccessible::Labelled);
    // The size is asserted because first() may not be called on an empty list.
    ASSERT_EQ(labelled.size(), 1);
    EXPECT_EQ(labelled.first().first->object(), w().DurationEdit);
    // The size lines also move the focus to the tracks box, but its label is the first one.
    EXPECT_TRUE(Describe(w().AudioFileSizeLbl)->relations(QAccessible::Labelled).isEmpty());
    const auto label = Describe(w().NumTracksEdit)->relations(QAccessible::Label);
    ASSERT_EQ(label.size(), 1);
    EXPECT_EQ(label.first().first->object(), w().Label16);
}

TEST_F(MainWindowTest, ReadOnlyOutputsShowTheirValue) {
    for (QWidget *output :
         std::initializer_list<QWidget *>{w().BitrateEdit, w().BitrateBitsEdit, w().OverheadEdit}) {
        QAccessibleInterface *iface = Describe(output);
        EXPECT_TRUE(iface->state().readOnly) << output->objectName().toStdString();
        // Compared with the widget's own text, so this holds whatever the calculation gives; the
        // last line of the test pins one real number.
        EXPECT_EQ(iface->text(QAccessible::Value), qobject_cast<QLineEdit *>(output)->text());
    }
    EXPECT_FALSE(Describe(w().DurationEdit)->state().readOnly);
    // 4316512 KB of video x 8192 bits / 5400 s = 6548308.57, with the fraction dropped.
    EXPECT_EQ(Describe(w().BitrateBitsEdit)->text(QAccessible::Value), "6548308");
}

TEST_F(MainWindowTest, SpinBoxesHaveAValueARangeAndStepActions) {
    QAccessibleInterface *iface = Describe(w().NumDisksEdit);
    QAccessibleValueInterface *value = iface->valueInterface();
    // Null here would mean that the control offers no value at all, and the calls below would
    // crash the test program.
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toInt(), 1);
    // The limits are read from the control, so changing its range does not break this test.
    EXPECT_EQ(value->minimumValue().toInt(), w().NumDisksEdit->MinValue());
    EXPECT_EQ(value->maximumValue().toInt(), w().NumDisksEdit->MaxValue());
    QAccessibleActionInterface *actions = iface->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::increaseAction()));
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::decreaseAction()));
    // Taken just before the action, so that the check below counts the runs of this one step.
    const int before = w().RecalculationCount();
    actions->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(w().NumDisksEdit->Text(), "2");
    EXPECT_EQ(value->currentValue().toInt(), 2);
    EXPECT_EQ(w().RecalculationCount(), before + 1);  // as the Up arrow does
    actions->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(w().NumDisksEdit->Text(), "1");
    // The field inside is what takes the focus; it answers to the box's name.
    EXPECT_EQ(Describe(w().NumDisksEdit->Editor())->text(QAccessible::Name), "Number of Disks:");
}

TEST_F(MainWindowTest, ListsHoldTheirDropDownAndTheirTextAsValue) {
    QAccessibleInterface *types = Describe(w().TypeBox);
    EXPECT_EQ(types->text(QAccessible::Value), "DVD");
    // child() is only useful for an index below the count, so the count is asserted first. This
    // list has no text field and holds its drop-down alone; the editable audio list has its line
    // edit as second child.
    ASSERT_EQ(types->childCount(), 1);
    EXPECT_EQ(types->child(0)->object(), w().TypeBox->view());
    QAccessibleInterface *audio = Describe(w().AudioBox);
    EXPECT_EQ(audio->text(QAccessible::Value), "224");
    ASSERT_EQ(audio->childCount(), 2);
    EXPECT_EQ(audio->child(1)->object(), w().AudioBox->lineEdit());
    EXPECT_EQ(audio->child(1)->text(QAccessible::Name), "Audio Bitrate:");
}

TEST_F(MainWindowTest, ResultsAndHintsAreReadByTheirNewText) {
    // The descriptions a screen reader already holds follow the new texts.
    QAccessibleInterface *audio = Describe(w().AudioFileSizeLbl);
    // All three interfaces are fetched before anything changes, and the same pointers are read
    // again afterwards.
    QAccessibleInterface *bar = Describe(w().StatusBar1);
    QAccessibleInterface *bitrate = Describe(w().BitrateEdit);
    EXPECT_EQ(audio->text(QAccessible::Name), "Audio size = 151200 KB (147 MB)");
    // 224 kilobits x 3600 s / 8 = 100800 KB, and 100800 / 1024 = 98.4, shown as 98 MB.
    TypeOver(FieldOf(w().DurationEdit), "60");
    // Calls the button's mouse-move handler directly, which puts its hint in the status bar.
    w().GoBtnMouseMove();
    EXPECT_EQ(audio->text(QAccessible::Name), "Audio size = 100800 KB (98 MB)");
    EXPECT_EQ(bitrate->text(QAccessible::Value), w().BitrateEdit->Text());
    EXPECT_EQ(bar->text(QAccessible::Name), "Calculate!");
}

TEST_F(MainWindowTest, AboutLinksAreLinksToTheirTargets) {
    struct Link {
        TLabel *label;
        QString name;
        QString target;
    };
    // The About window as its first opening builds it.
    ASSERT_NE(discplan::EnsureAboutForm(), nullptr);
    // The array copies label pointers out of AboutForm, so it can only be filled once the form
    // exists.
    const Link links[] = {
        {AboutForm->WebsiteLbl, "Website: Tollmere Software",
         "http://www.example.com//zi2/tollmere/programs/progindex.html"},
        {AboutForm->EmailLbl, "E-mail: tollmere@example.com", "mailto:tollmere@example.com"},
        {AboutForm->QuenbyLbl, "Contact Quenby", "mailto:quenby@example.org"},
    };
    for (const Link &link : links) {
        QAccessibleInterface *iface = Describe(link.label);
        EXPECT_EQ(iface->role(), QAccessible::Link) << link.name.toStdString();
        EXPECT_EQ(iface->text(QAccessible::Name), link.name);
        EXPECT_EQ(iface->text(QAccessible::Description), link.target);
    }
    EXPECT_EQ(Describe(AboutForm->Label2)->role(), QAccessible::StaticText);
    EXPECT_EQ(Describe(AboutForm)->role(), QAccessible::Window);
    EXPECT_EQ(Describe(AboutForm)->text(QAccessible::Name), "About");
}

}  // namespace
