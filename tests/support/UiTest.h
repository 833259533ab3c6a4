#pragma once

// Everything a UI test needs: link the target ui_test_main and include this header.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>
#include <QWidget>

#include <functional>

#include "tests/support/DialogRecorder.h"
#include "tests/support/QtMessageGuard.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/UrlRecorder.h"

namespace uitest {

// Shows a window and waits until it is exposed and active, so that focus and key events work.
void ShowAndActivate(QWidget *window);

// Processes events until `condition` holds or `timeoutMs` passed; returns whether it held.
// Use it with EXPECT_TRUE: QtTest's QTRY_ and QVERIFY macros do not report to GoogleTest (a
// failing one just returns from the test, which then passes).
bool WaitFor(const std::function<bool()> &condition, int timeoutMs = 5000);

// Clicks row `index` of a list's open drop-down. A drop-down ignores a release that comes
// sooner than a double-click interval after it opened (the release of the press that opened
// it), so the click waits that long first.
void ClickDropDownRow(QComboBox *box, int index);

}  // namespace uitest
