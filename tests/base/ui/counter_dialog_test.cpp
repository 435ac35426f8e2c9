// The counter window: what a counter of each size shows, and that the owner
// gets back its state and cursor after nested counters.
#include "base/ui/counter_dialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include "base/codepage.h"
#include "base/ui/cursor_stack.h"
#include "base/ui/kit.h"

namespace {

// The scope holds a pointer to view, so view must be declared first: members are destroyed in
// reverse order and the scope goes before the windows it points to.
class CounterDialogTest : public ::testing::Test {
protected:
    QtCounterWindows view;
    ScopedCounterWindows scope{&view};
    QWidget owner;
    void SetUp() override {
        owner.resize(400, 300);
        owner.show();
    }
    int VisibleBars(CounterDialog* d) {
        int n = 0;
        // Bars are numbered from 1. isVisible is true only while the window itself is shown, so
        // the count also needs an open dialog.
        for (int i = 1; i <= CounterBarCount; ++i) n += d->bar(i)->isVisible();
        return n;
    }
};

TEST_F(CounterDialogTest, SizeThreeShowsOneLine) {
    OpenCounter(Handle(&owner), 3, Ansi("Vänta medlemslista...!!"));
    // DialogAt counts from the outermost counter, which is 1, and gives null once that counter is
    // closed.
    CounterDialog* d = QtCounterWindows::DialogAt(1);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->windowTitle(), QString::fromUtf8("Vänta medlemslista...!!"));
    EXPECT_EQ(VisibleBars(d), 1);
    EXPECT_TRUE(d->bar(1)->isVisible());
    // Size 3 keeps one of the eight bars, so the height shrinks by seven steps.
    EXPECT_EQ(d->height(), 300 - 7 * CounterDialog::BarStep);
    EXPECT_LE(d->bar(1)->geometry().bottom(), d->height());
    EXPECT_FALSE(d->cancelButton()->isVisible());
    EXPECT_EQ(ScreenCursor()->shape(), Qt::WaitCursor);

    SetCounterLine(2, "Antal   25 [120]");
    EXPECT_EQ(d->bar(1)->text(), "Antal   25 [120]");
    SetCounterLine(2, "M\x94te");  // DOS ö
    EXPECT_EQ(d->bar(1)->text(), QString::fromUtf8("Möte"));
    CloseCounter();
    EXPECT_EQ(QtCounterWindows::DialogAt(1), nullptr);
}

TEST_F(CounterDialogTest, SizeTenShowsAllEightAndLineNineIsTheLast) {
    OpenCounter(Handle(&owner), 10, "");
    CounterDialog* d = QtCounterWindows::DialogAt(1);
    EXPECT_EQ(VisibleBars(d), 8);
    EXPECT_EQ(d->height(), 300);
    SetCounterLine(9, "nine");
    EXPECT_EQ(d->bar(8)->text(), "nine");
    CloseCounter();
}

TEST_F(CounterDialogTest, TheWindowScalesByTheFormScale) {
    const auto saved = FormScalePercent;
    FormScalePercent = 150;
    OpenCounter(Handle(&owner), 3, "");
    CounterDialog* d = QtCounterWindows::DialogAt(1);
    // The scale is global, so it goes back before the checks; the window took its size when it
    // opened.
    FormScalePercent = saved;
    EXPECT_EQ(d->size(), QSize(764, 114));
    // The bar ends at 12 + 746 = 758 across and 72 + 35 = 107 down, inside the window of 764 by
    // 114.
    EXPECT_EQ(d->bar(1)->geometry(), QRect(12, 72, 746, 35));
    CloseCounter();
}

TEST_F(CounterDialogTest, OwnerIsEnabledAgainWithItsOldCursorAfterNestedCounters) {
    // The second round starts with a cursor already set, which must come back; in the first there
    // must be none afterwards.
    for (const bool hadCursor : {false, true}) {
        if (hadCursor) SetScreenCursor(QCursor(Qt::CrossCursor));
        ASSERT_TRUE(owner.isEnabled());

        OpenCounterCancel(Handle(&owner), 5, "import");
        CounterDialog* outer = QtCounterWindows::DialogAt(1);
        EXPECT_FALSE(owner.isEnabled());
        // The counter is no child of its owner, so its button still works.
        EXPECT_NE(outer->parentWidget(), &owner);
        EXPECT_TRUE(outer->cancelButton()->isVisible());
        EXPECT_TRUE(outer->cancelButton()->isEnabled());
        EXPECT_EQ(ScreenCursor().has_value(), hadCursor) << "a counter with cancel keeps the cursor";

        // With the outer one this makes five counters. Each inner one finds the owner already
        // disabled, and closing it must not enable the owner too early.
        for (int i = 0; i < 4; ++i) OpenCounter(Handle(&owner), 3, "inner");
        EXPECT_EQ(Counters().depth(), 5);
        EXPECT_EQ(ScreenCursor()->shape(), Qt::WaitCursor);
        for (int depth = 1; depth <= 4; ++depth) EXPECT_NE(QtCounterWindows::DialogAt(depth), nullptr);

        // Cancel is pressed on the outer counter while inner ones are open, and the abort must be
        // visible from in there.
        outer->cancelButton()->click();
        EXPECT_TRUE(CounterAborted());
        for (int i = 0; i < 4; ++i) CloseCounter();
        EXPECT_FALSE(owner.isEnabled()) << "the outermost counter is still open";
        CloseCounter();

        EXPECT_EQ(Counters().depth(), 0);
        EXPECT_TRUE(owner.isEnabled());
        if (hadCursor) {
            // Stops here if there is no cursor, since reading an empty optional is undefined.
            ASSERT_TRUE(ScreenCursor().has_value());
            EXPECT_EQ(ScreenCursor()->shape(), Qt::CrossCursor);
            SetScreenCursor(std::nullopt);
        } else {
            EXPECT_FALSE(ScreenCursor().has_value());
        }
        // Qt keeps override cursors on a stack, so one that was set and not restored would still
        // show here.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

TEST_F(CounterDialogTest, EscapePressesCancelOnlyWhereThereIsOne) {
    OpenCounter(Handle(&owner), 3, "");
    CounterDialog* plain = QtCounterWindows::DialogAt(1);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers at once and does not take ownership, so one event on the stack can serve
    // both windows.
    QApplication::sendEvent(plain, &esc);
    EXPECT_TRUE(plain->isVisible());
    EXPECT_FALSE(CounterAborted());
    plain->close();
    EXPECT_TRUE(plain->isVisible()) << "only CloseCounter closes a counter";

    OpenCounterCancel(Handle(&owner), 3, "");
    // The plain counter is still open, so this one is at depth 2.
    CounterDialog* withCancel = QtCounterWindows::DialogAt(2);
    QApplication::sendEvent(withCancel, &esc);
    EXPECT_TRUE(CounterAborted());
    // Cancel only raises the flag; the running work has to look at CounterAborted and close the
    // counter itself.
    EXPECT_TRUE(withCancel->isVisible());
    CloseCounter();
    CloseCounter();
}

TEST_F(CounterDialogTest, NoOwnerShowsNoWindow) {
    OpenCounter(NoWindow, 3, "");
    // Writing a line must be harmless without a window, so callers need not test for one.
    SetCounterLine(2, "x");
    EXPECT_EQ(QtCounterWindows::DialogAt(1), nullptr);
    EXPECT_FALSE(ScreenCursor().has_value());
    CloseCounter();
}

} // namespace
