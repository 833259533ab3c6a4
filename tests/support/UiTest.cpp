#include "tests/support/UiTest.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDeadlineTimer>

namespace uitest {

void ShowAndActivate(QWidget *window) {
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
}

}  // namespace uitest

namespace uitest {

bool WaitFor(const std::function<bool()> &condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QTest::qWait(10);
    }
    return true;
}

void ClickDropDownRow(QComboBox *box, int index) {
    QAbstractItemView *view = box->view();
    ASSERT_TRUE(WaitFor([view] { return view->isVisible(); })) << "the drop-down is not open";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    // A row may reach beyond the list's visible width: click the part that shows.
    const QRect row =
        view->visualRect(view->model()->index(index, 0)).intersected(view->viewport()->rect());
    ASSERT_FALSE(row.isEmpty()) << "row " << index << " is not visible";
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_TRUE(WaitFor([view] { return !view->isVisible(); })) << "the drop-down stayed open";
}

}  // namespace uitest
