// The program's services of the club data reach the configuration's slot,
// the message line and the counter stack.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "base/config.h"
#include "base/counter.h"
#include "base/messages.h"
#include "club/program_services.h"

namespace {

// The services act on process-wide objects: MainConfig, MessageLine and the stack behind
// Counters(). The test therefore looks at those objects as well as at the services' own getters.
TEST(ProgramClubServicesTest, ConfigurationSlotAndMessageLine) {
    auto block = std::make_unique<ConfigMainBlock>();
    std::memset(block->raw, 0, sizeof block->raw);
    // MainConfig is a plain pointer shared by the whole process. The old value goes back before
    // the block is freed at the end of the test, or later code would follow a dangling pointer.
    ConfigMainBlock* before = MainConfig;
    MainConfig = block.get();
    ProgramClubServices s;
    block->setSlotDataDir(OwnAppSlot, "/data/klubb");
    block->setClubNumber(3);
    EXPECT_EQ(s.StoredDataDir(), "/data/klubb");
    EXPECT_EQ(s.RememberedClub(), 3);
    s.StoreDataDir("/andra");
    EXPECT_EQ(block->slotDataDir(OwnAppSlot), "/andra");
    EXPECT_EQ(block->currentDataDir(), "/andra");
    // StoreDataDir changes the program's own slot and the current folder; slot 0 must stay empty.
    EXPECT_EQ(block->slotDataDir(0), "");
    s.SetRememberedClub(0);
    EXPECT_EQ(block->clubNumber(), 0);
    MainConfig = before;

    s.SetMessageLine("Filerna \"Medl01\" kunde inta raderas!");
    EXPECT_TRUE(s.ShowMessageLine(1));
    EXPECT_EQ(MessageLine.view(), "Filerna \"Medl01\" kunde inta raderas!");
    EXPECT_EQ(s.MessageLineText(), MessageLine.str());
    // A line with a path keeps its Windows-1252 letters (0x8E is Ž, DOS Ä).
    s.SetMessageLine("Kopierat till /hem/\x8Eilina");
    EXPECT_TRUE(s.ShowMessageLinePlain(1));
    EXPECT_EQ(MessageLine.view(), "Kopierat till /hem/\x8Eilina");

    RecordingCounterWindows windows;
    ScopedCounterWindows scope(&windows);
    s.OpenCounter(RecordingCounterWindows::Owner().ptr, 4, "");
    EXPECT_EQ(Counters().depth(), 1);
    s.SetCounterLine(2, "x");
    s.SetCounterLinePlain(3, "/hem/\x8Eilina");
    ASSERT_EQ(windows.windows.size(), 1u);
    EXPECT_EQ(windows.windows[0]->bars[0], "x");
    EXPECT_EQ(windows.windows[0]->bars[1], "/hem/\x8Eilina");
    s.CloseCounter();
    EXPECT_EQ(Counters().depth(), 0);
}

} // namespace
