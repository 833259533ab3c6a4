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
    // A row may reach beyond the list's visible width: click the part that shows.
    const QRect row =
        view->visualRect(view->model()->index(index, 0)).intersected(view->viewport()->rect());
    ASSERT_FALSE(row.isEmpty()) << "row " << index << " is not visible";
    // Qt's list ignores a release that comes within a double-click interval of its opening, as
    // measured by its own timer; on a loaded machine that timer can still be pending after our
    // wait, and the click is lost. A user clicks again; so does the test, a few times at most.
    bool closed = false;
    for (int attempt = 0; attempt < 3 && !closed; ++attempt) {
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
        closed = WaitFor([view] { return !view->isVisible(); }, 1000);
    }
    EXPECT_TRUE(closed) << "the drop-down stayed open";
}

}  // namespace uitest
