/*
 * Describes the platform's own widgets to screen readers through a Qt accessibility factory.
 * InstallAccessibility registers Describe, which picks an adapter by the widget's type, and puts
 * an event filter on the application that names a TForm's controls at its first Show event. The
 * adapters keep no state of their own: they read and drive the live widget and leave the rest to
 * QAccessibleWidget. LinkedLabel ties a control to its label, and names, label relations and the
 * naming at first show all rest on it.
 */
#include "platform/Accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QLineEdit>
#include <QMetaObject>

#include <algorithm>

#include "platform/Bevel.h"
#include "platform/ComboBox.h"
#include "platform/Form.h"
#include "platform/Label.h"
#include "platform/SpinEdit.h"
#include "platform/StatusBar.h"

namespace platform {

namespace {

using Relations = QList<QPair<QAccessibleInterface *, QAccessible::Relation>>;

// The name a control shows a screen reader: its own, else its linked label's caption.
QString ControlName(const QWidget *control) {
    if (!control->accessibleName().isEmpty()) {
        return control->accessibleName();
    }
    // Reached only while accessibleName is empty; once NameLinkedControls has stored a caption
    // there, the stored copy answers instead.
    const TLabel *label = LinkedLabel(control);
    return label != nullptr ? label->ShownText() : QString();
}

// `related` with the linked label of `control`, when labels are asked for.
Relations WithLabel(Relations related, const QWidget *control, QAccessible::Relation match) {
    // The flag says what the returned object is to the control: the label comes back as Label
    // here, and LabelAccessible gives the control back as Labelled.
    if (match & QAccessible::Label) {
        if (TLabel *label = LinkedLabel(control)) {
            related.append({QAccessible::queryAccessibleInterface(label), QAccessible::Label});
        }
    }
    return related;
}

// A caption: static text, or a link when it has a target. Its linked control is the one it
// labels.
class LabelAccessible : public QAccessibleWidget {
  public:
    explicit LabelAccessible(TLabel *label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QAccessible::Role role() const override {
        // Worked out on each call, because the StaticText given to the constructor would not
        // follow a link target that is set later.
        return Label()->LinkTarget().isEmpty() ? QAccessible::StaticText : QAccessible::Link;
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.linked = !Label()->LinkTarget().isEmpty();
        return state;
    }

    QString text(QAccessible::Text t) const override {
        switch (t) {
            case QAccessible::Name:
                return widget()->accessibleName().isEmpty() ? Label()->ShownText()
                                                            : widget()->accessibleName();
            case QAccessible::Description:
                if (!Label()->LinkTarget().isEmpty()) {
                    return Label()->LinkTarget();
                }
                break;
            case QAccessible::Value:
                return Label()->LinkTarget();
            default:
                break;
        }
        return QAccessibleWidget::text(t);
    }

    Relations relations(QAccessible::Relation match) const override {
        Relations related = QAccessibleWidget::relations(match);
        QWidget *control = Label()->FocusControl();
        // Several labels may point at one control, but LinkedLabel picks a single one. Asking it
        // back keeps both directions in step: with two labels on one field, only the first-created
        // reports the field.
        if ((match & QAccessible::Labelled) && control != nullptr &&
            LinkedLabel(control) == Label()) {
            if (QAccessibleInterface *labelled = QAccessible::queryAccessibleInterface(control)) {
                related.append({labelled, QAccessible::Labelled});
            }
        }
        return related;
    }

    QStringList actionNames() const override {
        if (Label()->LinkTarget().isEmpty()) {
            return QAccessibleWidget::actionNames();
        }
        return {pressAction()};
    }

    void doAction(const QString &action) override {
        // OnClick is invoked by name through the meta-object; in the widget's own thread Qt calls
        // it directly, so it has run before this returns. A press on a label without a target goes
        // to the base class.
        if (action == pressAction() && !Label()->LinkTarget().isEmpty()) {
            // What a click on the link does.
            QMetaObject::invokeMethod(Label(), "OnClick");
            return;
        }
        QAccessibleWidget::doAction(action);
    }

  private:
    // The cast holds because the constructor takes nothing but a TLabel; the other adapters rely
    // on their constructors in the same way.
    TLabel *Label() const { return static_cast<TLabel *>(widget()); }
};

// The spin box: its value and range, stepped by the increase and decrease actions; its field
// is its one child.
class SpinAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
  public:
    explicit SpinAccessible(TCSpinEdit *spin) : QAccessibleWidget(spin, QAccessible::SpinBox) {}

    void *interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) {
            // The cast must come before the pointer turns into void*: the value interface is the
            // second base and lies at another address than the object's first base.
            return static_cast<QAccessibleValueInterface *>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            return ControlName(widget());
        }
        if (t == QAccessible::Value) {
            return Spin()->Text();
        }
        return QAccessibleWidget::text(t);
    }

    Relations relations(QAccessible::Relation match) const override {
        return WithLabel(QAccessibleWidget::relations(match), widget(), match);
    }

    int childCount() const override { return 1; }
    QAccessibleInterface *child(int index) const override {
        // Must agree with childCount and indexOfChild: index 0 is the editor, and any other index
        // gives null.
        return index == 0 ? QAccessible::queryAccessibleInterface(Spin()->Editor()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override {
        return child != nullptr && child->object() == Spin()->Editor() ? 0 : -1;
    }

    QStringList actionNames() const override {
        // The base class's actions stay on offer, and doAction hands back to it whatever is not a
        // step.
        return QAccessibleWidget::actionNames() << increaseAction() << decreaseAction();
    }
    void doAction(const QString &action) override {
        if (action == increaseAction()) {
            Spin()->StepUp();
        } else if (action == decreaseAction()) {
            Spin()->StepDown();
        } else {
            QAccessibleWidget::doAction(action);
        }
    }

    QVariant currentValue() const override { return Spin()->PeekValue(); }
    // A variant that does not convert to a number arrives as 0, which is what toInt gives on
    // failure.
    void setCurrentValue(const QVariant &value) override { Spin()->setValue(value.toInt()); }
    QVariant maximumValue() const override { return Spin()->MaxValue(); }
    QVariant minimumValue() const override { return Spin()->MinValue(); }
    QVariant minimumStepSize() const override { return 1; }

  private:
    TCSpinEdit *Spin() const { return static_cast<TCSpinEdit *>(widget()); }
};

// The status bar, named by the text of its one panel.
class StatusBarAccessible : public QAccessibleWidget {
  public:
    explicit StatusBarAccessible(TStatusBar *bar)
        : QAccessibleWidget(bar, QAccessible::StatusBar) {}

    QString text(QAccessible::Text t) const override {
        // Both questions get the same text, read from the bar at the time of the call, so no copy
        // can go stale.
        if (t == QAccessible::Name || t == QAccessible::Value) {
            return static_cast<TStatusBar *>(widget())->PanelText();
        }
        return QAccessibleWidget::text(t);
    }
};

// A drop-down list, named by its label (Qt's own names it by its text), valued by its text.
// A pick-only list also reads its chosen item as read-only text: over AT-SPI, where a name is
// the label's, that is where a screen reader finds what is shown.
class ComboBoxAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit ComboBoxAccessible(TComboBox *list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

    void *interface_cast(QAccessible::InterfaceType type) override {
        // The text interface is offered only while the list is pick-only. An editable list has its
        // field as a second child, and that field presents the text itself.
        if (type == QAccessible::TextInterface && !List()->isEditable()) {
            return static_cast<QAccessibleTextInterface *>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            return ControlName(widget());
        }
        if (t == QAccessible::Value) {
            return List()->Text();
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = List()->isEditable();
        state.hasPopup = true;
        return state;
    }

    Relations relations(QAccessible::Relation match) const override {
        return WithLabel(QAccessibleWidget::relations(match), widget(), match);
    }

    // As Qt's own: the drop-down list, whose chosen row is the list's choice, then the field
    // of an editable list.
    int childCount() const override { return List()->isEditable() ? 2 : 1; }
    QAccessibleInterface *child(int index) const override {
        if (index == 0) {
            return QAccessible::queryAccessibleInterface(List()->view());
        }
        if (index == 1 && List()->isEditable()) {
            return QAccessible::queryAccessibleInterface(List()->lineEdit());
        }
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override {
        if (child == nullptr) {
            return -1;
        }
        if (child->object() == List()->view()) {
            return 0;
        }
        // lineEdit() is null on a pick-only list, so editability is tested first; otherwise a
        // child without an object would compare equal to null and be given index 1.
        return List()->isEditable() && child->object() == List()->lineEdit() ? 1 : -1;
    }

    QStringList actionNames() const override {
        // Qt expects the likeliest action first, so opening the list stands before the base
        // class's actions.
        return QStringList{showMenuAction()} << QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override {
        if (action == showMenuAction()) {
            List()->showPopup();
        } else {
            QAccessibleWidget::doAction(action);
        }
    }

    // The chosen item as text: nothing to select, edit or scroll.
    QString text(int startOffset, int endOffset) const override {
        const QString shown = List()->Text();
        // The type is spelled out because size() is wider than int in Qt 6, and clamp cannot
        // deduce one type from mixed arguments.
        startOffset = std::clamp<int>(startOffset, 0, shown.size());
        // A negative end means the end of the text: for "Stereo", (2, -1) becomes 2 and 6 and
        // gives "ereo".
        endOffset = endOffset < 0 ? shown.size() : std::clamp<int>(endOffset, 0, shown.size());
        // Reversed offsets give an empty string: (5, 3) would make a length of -2, and mid takes a
        // negative length as "all the rest".
        return shown.mid(startOffset, std::max(0, endOffset - startOffset));
    }
    int characterCount() const override { return static_cast<int>(List()->Text().size()); }
    // Both outputs are written although nothing is selected, so that a caller never reads
    // uninitialised offsets.
    void selection(int, int *startOffset, int *endOffset) const override {
        *startOffset = 0;
        *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    // One run without attributes spans the whole text: for six characters the offsets are 0 and 6,
    // so a reader that walks run by run is done after one step.
    QString attributes(int, int *startOffset, int *endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

  private:
    TComboBox *List() const { return static_cast<TComboBox *>(widget()); }
};

// The sunken frame around a group of labels: a group, named in the window's .ui.
class BevelAccessible : public QAccessibleWidget {
  public:
    // There is no text override: the name comes from QAccessibleWidget, which reads the frame's
    // accessibleName.
    explicit BevelAccessible(TBevel *bevel) : QAccessibleWidget(bevel, QAccessible::Grouping) {}
};

// A window, named by its caption.
class FormAccessible : public QAccessibleWidget {
  public:
    explicit FormAccessible(TForm *form) : QAccessibleWidget(form, QAccessible::Window) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            // A name set on the window wins; otherwise the title is read at each call and so
            // follows later changes of the caption.
            return widget()->accessibleName().isEmpty() ? widget()->windowTitle()
                                                        : widget()->accessibleName();
        }
        return QAccessibleWidget::text(t);
    }
};

// The class name Qt passes is ignored, since qobject_cast also matches subclasses; the first match
// in this order wins. Each adapter is made with new and handed over to Qt, whose interface cache
// owns it from then on. Null tells Qt to go on to its other factories, so a kind not listed here
// keeps Qt's own description.
QAccessibleInterface *Describe(const QString &, QObject *object) {
    if (auto *label = qobject_cast<TLabel *>(object)) {
        return new LabelAccessible(label);
    }
    if (auto *spin = qobject_cast<TCSpinEdit *>(object)) {
        return new SpinAccessible(spin);
    }
    if (auto *list = qobject_cast<TComboBox *>(object)) {
        return new ComboBoxAccessible(list);
    }
    if (auto *bevel = qobject_cast<TBevel *>(object)) {
        return new BevelAccessible(bevel);
    }
    if (auto *bar = qobject_cast<TStatusBar *>(object)) {
        return new StatusBarAccessible(bar);
    }
    if (auto *form = qobject_cast<TForm *>(object)) {
        return new FormAccessible(form);
    }
    return nullptr;
}

// Names a window's linked controls when it is first shown, before screen readers read it.
class FirstShowNamer : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // The filter sits on the application and sees the events of every object, so the cheap
        // type test comes first. Child widgets get Show events too; the cast below lets only a
        // TForm through.
        if (event->type() == QEvent::Show) {
            auto *window = qobject_cast<TForm *>(watched);
            if (window != nullptr && !window->property(kNamedProperty).toBool()) {
                // The mark is a property of the window itself, so it goes when the window does,
                // and hiding and showing the window again does not repeat the work.
                window->setProperty(kNamedProperty, true);
                NameLinkedControls(window);
            }
        }
        // The event is only observed; returning true would keep it from the window.
        return false;
    }

  private:
    static constexpr const char *kNamedProperty = "platformControlsNamed";
};

}  // namespace

void InstallAccessibility() {
    static bool installed = false;
    if (!installed) {
        // Set whether or not an application object exists, so the first call must come after that
        // object is created for the event filter to be installed.
        installed = true;
        QAccessible::installFactory(Describe);
        if (qApp != nullptr) {
            // The application is the filter's parent and deletes it.
            qApp->installEventFilter(new FirstShowNamer(qApp));
        }
    }
}

TLabel *LinkedLabel(const QWidget *control) {
    const QWidget *top = control->window();
    // A top-level widget is its own window(), and so is a control that has no parent yet; neither
    // has a surrounding window whose labels could be searched.
    if (top == control) {
        return nullptr;
    }
    // Children are listed in the order they were created; the first linked label wins.
    for (TLabel *label : top->findChildren<TLabel *>()) {
        if (label->FocusControl() == control) {
            return label;
        }
    }
    return nullptr;
}

void NameLinkedControls(QWidget *window) {
    // The search goes through all levels of nesting, so controls inside frames and groups are
    // reached too.
    for (QWidget *control : window->findChildren<QWidget *>()) {
        // LabelAccessible already answers with the label's own caption; a name stored here would
        // take its place.
        if (qobject_cast<TLabel *>(control) != nullptr) {
            continue;
        }
        // Only an empty name is filled, so a name from the .ui stays, and a second call leaves the
        // names given by the first.
        if (control->accessibleName().isEmpty()) {
            if (const TLabel *label = LinkedLabel(control)) {
                control->setAccessibleName(label->ShownText());
            }
        }
        // The field inside a spin box or an editable list is what takes the focus; it answers
        // to the control's name.
        QLineEdit *field = nullptr;
        if (auto *spin = qobject_cast<TCSpinEdit *>(control)) {
            field = spin->Editor();
        } else if (auto *list = qobject_cast<TComboBox *>(control)) {
            field = list->lineEdit();
        }
        // Must follow the naming above, because the field copies the name the control has by now.
        // A pick-only list has no line edit and is passed over, and a field with a name of its own
        // keeps it.
        if (field != nullptr && field->accessibleName().isEmpty()) {
            field->setAccessibleName(control->accessibleName());
        }
    }
}

}  // namespace platform
