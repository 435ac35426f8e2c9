/*
 * Checks the stack of counter windows through the free functions that a long operation calls, with
 * a recording window layer in place of real windows. An opening adds a level, and a line written
 * goes to a bar of the top window and lets pending events run. The recorder keeps the windows,
 * their bars and the number of event runs, so the tests compare those after each step. The stack
 * itself is shared by the whole process, so a test must close what it opens or the next one starts
 * at the wrong depth.
 */
#include "base/counter.h"

#include <gtest/gtest.h>

#include <climits>

#include "base/codepage.h"
#include "base/messages.h"

namespace {

TEST(CounterLines, LineGoesToItsBar) {
    struct Case {
        int line;
        int bar;
    } cases[] = {
        {2, 1}, {3, 2}, {9, 8}, {10, 1}, {17, 8}, {18, 1},
        {1, 1}, {0, 1}, {-1, 1}, {-6, 1}, {-7, 1}, {INT_MIN, 1}, {INT_MAX, 6},
    };
    for (const Case& c : cases) EXPECT_EQ(CounterBarOfLine(c.line), c.bar) << "line " << c.line;
}

// The number of bars shown is the size less 2, held within 0 to 8, so size 5 shows 3 and size 40
// stops at 8.
TEST(CounterLines, SizeGivesShownLines) {
    EXPECT_EQ(CounterLinesOfSize(3), 1);
    EXPECT_EQ(CounterLinesOfSize(5), 3);
    EXPECT_EQ(CounterLinesOfSize(10), 8);
    EXPECT_EQ(CounterLinesOfSize(40), 8);
    EXPECT_EQ(CounterLinesOfSize(2), 0);
    EXPECT_EQ(CounterLinesOfSize(-3), 0);
}

class CounterStackTest : public ::testing::Test {
protected:
    RecordingCounterWindows view;
    // Declared after view so that it is destroyed first and the recorder outlives its
    // installation.
    ScopedCounterWindows scope{&view};
    const WindowHandle owner = RecordingCounterWindows::Owner();
};

TEST_F(CounterStackTest, LinesReachTheBarsOfTheTopWindowAndLetEventsRun) {
    OpenCounter(owner, 10, "kopiering");
    ASSERT_EQ(view.windows.size(), 1u);
    const auto& w = *view.windows[0];
    EXPECT_EQ(w.spec.caption, "kopiering");
    EXPECT_EQ(w.spec.lines, 8);
    EXPECT_FALSE(w.spec.withCancel);
    EXPECT_TRUE(w.spec.outermost);

    SetCounterLine(2, "a");
    SetCounterLine(9, "h");
    SetCounterLine(10, "again");
    SetCounterLine(0, "zero");
    EXPECT_EQ(w.bars[0], "zero");
    EXPECT_EQ(w.bars[7], "h");
    EXPECT_EQ(w.bars[1], "");
    EXPECT_EQ(view.eventsProcessed, 4);
    CloseCounter();
    EXPECT_FALSE(w.open);
    EXPECT_EQ(Counters().depth(), 0);
}

TEST_F(CounterStackTest, DosCodedTextIsShownInWindows1252) {
    OpenCounter(owner, 5, "");
    const auto& w = *view.windows[0];
    SetCounterLine(2, "L\x84ser m\x94te");  // DOS ä and ö
    EXPECT_EQ(w.bars[0], Ansi("Läser möte"));
    // é is a Windows-1252 letter here; without one of the six DOS letters the
    // text is left alone.
    const std::string text = Ansi("Café ") + "\x82";
    SetCounterLine(3, text);
    EXPECT_EQ(w.bars[1], text);
    // A line that carries a path is shown as it is.
    SetCounterLinePlain(4, "/hem/\x8Eilina bytes:12");
    // 0x8E is a DOS letter code, so SetCounterLine would have converted this line.
    EXPECT_EQ(w.bars[2], "/hem/\x8Eilina bytes:12");
    CloseCounter();
}

TEST_F(CounterStackTest, NestingPastFourShowsNothingMoreAndComesBack) {
    // The depth counts all five openings while the windows stop at four, so each close still pairs
    // with its own opening.
    for (int i = 0; i < 5; ++i) OpenCounter(owner, 3, "c");
    EXPECT_EQ(Counters().depth(), 5);
    ASSERT_EQ(view.windows.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(view.windows[i]->spec.depth, i + 1);
        EXPECT_EQ(view.windows[i]->spec.outermost, i == 0);
    }
    const int events = view.eventsProcessed;
    SetCounterLine(2, "fifth");
    EXPECT_EQ(view.windows[3]->bars[0], "");
    EXPECT_EQ(view.eventsProcessed, events) << "lines beyond the fourth do nothing at all";

    CloseCounter();
    EXPECT_EQ(Counters().depth(), 4);
    EXPECT_TRUE(view.windows[3]->open);
    SetCounterLine(2, "fourth");
    EXPECT_EQ(view.windows[3]->bars[0], "fourth");

    for (int i = 0; i < 4; ++i) CloseCounter();
    EXPECT_EQ(Counters().depth(), 0);
    for (const auto& w : view.windows) EXPECT_FALSE(w->open);

    // A close too many keeps the depth at 0: the next open is the outermost.
    CloseCounter();
    EXPECT_EQ(Counters().depth(), 0);
    OpenCounter(owner, 3, "");
    EXPECT_TRUE(view.windows.back()->spec.outermost);
    EXPECT_EQ(view.windows.back()->spec.depth, 1);
    CloseCounter();
}

TEST_F(CounterStackTest, NoOwnerShowsNoWindowButLinesLetEventsRun) {
    OpenCounter(NoWindow, 4, "sort");
    SetCounterLine(2, "x");
    EXPECT_TRUE(view.windows.empty());
    EXPECT_EQ(view.eventsProcessed, 1);
    // A window inside a run without one is the outermost window: it must
    // enable its owner and restore the cursor when it closes.
    OpenCounter(owner, 3, "inner");
    ASSERT_EQ(view.windows.size(), 1u);
    EXPECT_TRUE(view.windows[0]->spec.outermost);
    // The level without a window still counts in the depth; outermost asks instead whether a
    // window lies further out.
    EXPECT_EQ(view.windows[0]->spec.depth, 2);
    CloseCounter();
    CloseCounter();
    EXPECT_EQ(Counters().depth(), 0);
}

TEST_F(CounterStackTest, CancelFlagSilencesLinesUntilTheNextWindow) {
    OpenCounterCancel(owner, 4, "import");
    EXPECT_TRUE(view.windows[0]->spec.withCancel);
    EXPECT_FALSE(CounterAborted());
    view.PressCancel(0);
    EXPECT_TRUE(CounterAborted());
    // AbortedAt takes a depth starting at 1, PressCancel an index into the recorded windows
    // starting at 0.
    EXPECT_TRUE(Counters().AbortedAt(1));

    const int events = view.eventsProcessed;
    SetCounterLine(2, "after cancel");
    EXPECT_EQ(view.windows[0]->bars[0], "");
    EXPECT_EQ(view.eventsProcessed, events);

    // An inner counter without a window keeps the flag...
    OpenCounter(NoWindow, 3, "");
    EXPECT_TRUE(CounterAborted());
    CloseCounter();
    // ...one with a window clears it; the outer window remembers its own press.
    OpenCounter(owner, 3, "inner");
    EXPECT_FALSE(CounterAborted());
    EXPECT_FALSE(Counters().AbortedAt(2));
    EXPECT_TRUE(Counters().AbortedAt(1));
    SetCounterLine(2, "shown");
    EXPECT_EQ(view.windows[1]->bars[0], "shown");
    CloseCounter();
    CloseCounter();

    // A cancel never reaches into a later run, even one without a window.
    OpenCounterCancel(owner, 3, "");
    // Index 2 because the two windows above are still in the recording after closing.
    view.PressCancel(2);
    CloseCounter();
    OpenCounter(NoWindow, 3, "");
    EXPECT_FALSE(CounterAborted());
    CloseCounter();
}

TEST_F(CounterStackTest, OperationStopsWhenCancelIsPressedWhileEventsRun) {
    int step = 0;
    view.onProcessEvents = [&] {
        if (view.eventsProcessed == 3) view.PressCancel(0);
    };
    OpenCounterCancel(owner, 3, "export");
    // Events are counted before the callback runs, so the third line makes the press; the loop
    // then increments step to 3 and stops at its condition.
    for (step = 0; step < 100 && !CounterAborted(); ++step) SetCounterLine(2, "rad");
    CloseCounter();
    EXPECT_EQ(step, 3);
    EXPECT_FALSE(view.windows[0]->open);
}

TEST_F(CounterStackTest, WindowThatCannotBeMadeGoesToTheMessageLine) {
    view.failOpen = true;
    MessageLine = "";
    OpenCounter(owner, 3, "");
    EXPECT_EQ(MessageLine.str(), "Kan ej skapa dialog");
    SetCounterLine(2, "x");
    // The counter goes on as a level without a window, so lines still let events run.
    EXPECT_EQ(view.eventsProcessed, 1);
    CloseCounter();
    EXPECT_EQ(Counters().depth(), 0);
}

TEST(CounterService, WithoutWindowsEverythingRunsQuietly) {
    ScopedCounterWindows none(nullptr);
    OpenCounterCancel(RecordingCounterWindows::Owner(), 5, "x");
    SetCounterLine(2, "y");
    EXPECT_FALSE(CounterAborted());
    EXPECT_FALSE(Counters().HasWindow(1));
    CloseCounter();
    EXPECT_EQ(Counters().depth(), 0);
}

} // namespace
