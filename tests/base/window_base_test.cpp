// The owner stack and the slot stack under it, the beep, and the small
// dialogs as plain code sees them.
#include "base/window_base.h"

#include <gtest/gtest.h>

#include "base/ask_dialogs.h"
#include "base/beep.h"

namespace {

// The stack has 33 slots. Push 34 only raises the depth, so the first pop gives nothing and the
// second gives 33.
TEST(SlotStack, DepthCountsBeyondTheSlotsAndPopsGiveBackInOrder) {
    SlotStack<int> s;
    for (int i = 1; i <= 34; ++i) s.Push(i);
    EXPECT_EQ(s.depth(), 34);
    EXPECT_FALSE(s.Pop().has_value()) << "the 34th push stored nothing";
    EXPECT_EQ(s.depth(), 33);
    EXPECT_EQ(s.Pop(), 33);
    // Top reads without popping: the depth is 32 here and stays so.
    EXPECT_EQ(s.Top(), 32);
    while (s.depth() > 1) s.Pop();
    EXPECT_EQ(s.Pop(), 1);
    // An unmatched pop lowers the depth but never reads outside the slots.
    EXPECT_FALSE(s.Pop().has_value());
    EXPECT_EQ(s.depth(), -1);
}

// Depths are compared with the one found at the start, since the stack is shared by the whole
// process. The two integers only lend their addresses as distinct handles.
TEST(OwnerStack, PushAndPop) {
    int a = 0, b = 0;
    const int start = OwnerHandleDepth();
    PushOwnerHandle(WindowHandle{&a});
    PushOwnerHandle(WindowHandle{&b});
    EXPECT_EQ(TopOwnerHandle(), WindowHandle{&b});
    PopOwnerHandle();
    EXPECT_EQ(TopOwnerHandle(), WindowHandle{&a});
    PopOwnerHandle();
    EXPECT_EQ(OwnerHandleDepth(), start);
}

TEST(ErrorBeep, SoundsThroughTheInstalledBeeper) {
    ErrorBeep();  // none installed: silent
    CountingBeeper beeper;
    {
        // The beeper is installed for this block alone, so of the four beeps only the two inside
        // are counted.
        ScopedBeeper scope(&beeper);
        ErrorBeep();
        ErrorBeep();
    }
    ErrorBeep();
    EXPECT_EQ(beeper.count, 2);
    EXPECT_EQ(InstalledBeeper(), nullptr);
}

// With no dialogs installed, a cancelled folder choice also empties the caller's string.
TEST(AskDialogs, WithoutDialogsTheChooserCancelsAndTheNumberIsTheDefault) {
    std::string dir = "/data";
    EXPECT_EQ(GetDataDir(NoWindow, "x", dir), "");
    EXPECT_EQ(dir, "");
    EXPECT_EQ(AskNumber(NoWindow, 7, "Antal kopior:"), 7);
}

TEST(AskDialogs, ScriptedAnswers) {
    ScriptedAskDialogs script;
    SetAskDialogs(&script);
    script.folders = {"/backup", ""};
    // Answers are used in order: 3 is accepted, the refused one gives the default 1, and the third
    // question finds none left, gives its default 5 and counts as unanswered.
    script.numbers = {{true, 3}, {false, 0}};
    std::string dir = "/start";
    EXPECT_EQ(GetDataDir(NoWindow, "kopiera till...", dir), "/backup");
    EXPECT_EQ(dir, "/backup");
    EXPECT_EQ(GetDataDir(NoWindow, "kopiera till...", dir), "");
    EXPECT_EQ(dir, "");
    EXPECT_EQ(AskNumber(NoWindow, 1, "Antal kopior:"), 3);
    EXPECT_EQ(AskNumber(NoWindow, 1, "Antal kopior:"), 1);
    EXPECT_EQ(AskNumber(NoWindow, 5, ""), 5);
    EXPECT_EQ(script.unanswered, 1);
    EXPECT_EQ(script.askedCaptions.front(), "kopiera till...");
    // The script is a local object, so the global pointer to it must be cleared before it goes.
    SetAskDialogs(nullptr);
}

} // namespace
