#include "platform/ComboBox.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Rows of the drop-down list at a fixed height (never below the font's own height).
class FixedRowDelegate : public QStyledItemDelegate {
  public:
    FixedRowDelegate(int height, QObject *parent) : QStyledItemDelegate(parent), m_height(height) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(m_height, option.fontMetrics.height()));
        return size;
    }

  private:
    int m_height;
};

}  // namespace

TComboBox::TComboBox(QWidget *parent) : QComboBox(parent) {
    setMouseTracking(true);
    // activated is raised only by the user's own choices, after the choice is in place.
    connect(this, &QComboBox::activated, this, &TComboBox::UserChose);
    // Qt chooses the first item of a pick-only list when items arrive; a stored list keeps
    // what it had (none chosen).
    connect(model(), &QAbstractItemModel::rowsAboutToBeInserted, this, [this] {
        m_indexBeforeInsert = currentIndex();
        m_textBeforeInsert = currentText();
    });
    connect(model(), &QAbstractItemModel::rowsInserted, this, &TComboBox::KeepStateOverInsert);
}

void TComboBox::KeepStateOverInsert() {
    if (m_indexBeforeInsert == -1 && currentIndex() != -1) {
        setCurrentIndex(-1);
        if (isEditable()) {
            setEditText(m_textBeforeInsert);
        }
    }
}

void TComboBox::setEditable(bool editable) {
    QComboBox::setEditable(editable);
    if (!editable) {
        return;
    }
    // The text is what the user typed: no completion, no new items on Enter.
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    connect(lineEdit(), &QLineEdit::textEdited, this, &TComboBox::OnChange, Qt::UniqueConnection);
}

void TComboBox::setItemIndex(int index) {
    if (index < -1 || index >= count()) {
        index = -1;
    }
    setCurrentIndex(index);
}

void TComboBox::setText(const QString &text) {
    if (!isEditable()) {
        // A pick-only list can only show one of its items.
        const int index = findText(text, Qt::MatchExactly);
        if (index >= 0) {
            setCurrentIndex(index);
        }
        return;
    }
    if (text == currentText()) {
        return;
    }
    setCurrentIndex(findText(text, Qt::MatchExactly));
    setEditText(text);
    emit OnChange();
}

void TComboBox::setItemHeight(int height) {
    m_itemHeight = height;
    if (height > 0) {
        view()->setItemDelegate(new FixedRowDelegate(height, this));
    }
}

void TComboBox::NoteStateBeforeUserAction() {
    m_textBefore = currentText();
}

void TComboBox::showPopup() {
    NoteStateBeforeUserAction();
    QComboBox::showPopup();
}

void TComboBox::keyPressEvent(QKeyEvent *event) {
    NoteStateBeforeUserAction();
    // Enter in the editable list's field confirms the text; it chooses nothing.
    m_confirmingText =
        isEditable() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter);
    QComboBox::keyPressEvent(event);
    m_confirmingText = false;
}

void TComboBox::wheelEvent(QWheelEvent *event) {
    NoteStateBeforeUserAction();
    QComboBox::wheelEvent(event);
}

void TComboBox::UserChose() {
    // Every choice raises both, the item already chosen as well; Enter on the editable list's
    // text raises OnChange only when it changed the text.
    const bool change = !m_confirmingText || currentText() != m_textBefore;
    NoteStateBeforeUserAction();
    emit OnClick();
    if (change) {
        emit OnChange();
    }
}

void TComboBox::focusInEvent(QFocusEvent *event) {
    QComboBox::focusInEvent(event);
    if (m_enter.FocusIn(event->reason())) {
        emit OnEnter();
    }
}

void TComboBox::focusOutEvent(QFocusEvent *event) {
    m_enter.FocusOut(event->reason());
    QComboBox::focusOutEvent(event);
}

void TComboBox::mouseMoveEvent(QMouseEvent *event) {
    QComboBox::mouseMoveEvent(event);
    event->accept();
    emit OnMouseMove();
}
