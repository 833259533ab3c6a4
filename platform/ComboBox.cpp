#include "platform/ComboBox.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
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

TComboBox::TComboBox(QWidget *parent) : ControlEvents(parent) {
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
    // The drop-down list marks the chosen row at all times, not only while it is open, and
    // drops what the pointer or the keys marked in it once it closes without a choice.
    connect(this, &QComboBox::currentIndexChanged, this, &TComboBox::SelectChosenRow);
    view()->window()->installEventFilter(this);
}

void TComboBox::SelectChosenRow() {
    QItemSelectionModel *rows = view()->selectionModel();
    const QModelIndex chosen = model()->index(currentIndex(), modelColumn(), rootModelIndex());
    if (!chosen.isValid()) {
        rows->clear();
    } else if (!rows->isSelected(chosen) || rows->currentIndex() != chosen) {
        rows->setCurrentIndex(chosen, QItemSelectionModel::ClearAndSelect);
    }
}

bool TComboBox::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Hide && watched == view()->window()) {
        // Later: a pick reads the marked row after the list has closed.
        QMetaObject::invokeMethod(this, &TComboBox::SelectChosenRow, Qt::QueuedConnection);
    }
    return ControlEvents::eventFilter(watched, event);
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
