// Flushes per operation, and every failing call of a change either leaves the
// block as it was before or as it is after, also across a power loss.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "storage/save_file.h"
#include "tests/storage/block_fixture.h"

// The engine-level operations, below the public checks.
using namespace isam_engine;

using namespace blocktest;

namespace {

// Record length of every block here. The first four bytes of a record are zero while it is live
// and hold the chain link once it is deleted, which Look relies on.
constexpr int L = 24;

class DurabilityTest : public BlockTest {};

// The counters are reset before each step, so every figure belongs to one operation. Creating a
// block flushes each file it makes once and syncs the folder once per file: one for /d/A, two for
// /d/K with its index.
TEST_F(DurabilityTest, FlushesPerOperation) {
    fs.ResetCounts();
    CreateFileBlock("/d/A", L, 0, KeyPathSpecs{});
    EXPECT_EQ(fs.FlushesOf(".DAT"), 1);
    EXPECT_EQ(fs.Calls(FileOp::SyncFolder), 1);

    fs.ResetCounts();
    CreateFileBlock("/d/K", L, 1, Specs({{10, 0}}));
    EXPECT_EQ(fs.FlushesOf(".DAT"), 1);
    EXPECT_EQ(fs.FlushesOf(".IX"), 1);
    EXPECT_EQ(fs.Calls(FileOp::SyncFolder), 2);

    fs.ResetCounts();
    FileBlockPtr fb = Open("/d/A");  // makes the save file
    EXPECT_EQ(fs.FlushesOf(".DIA"), 1);
    EXPECT_EQ(fs.Calls(FileOp::Flush), 1);
    EXPECT_EQ(fs.Calls(FileOp::SyncFolder), 1);

    struct Op {
        const char* what;
        std::function<void()> run;
        int dia, dat;
    };
    std::int32_t ref = 0;
    char buf[L];
    // The entries run in order on one block and depend on each other: two adds make records 1 and
    // 2, the delete puts 1 on the chain, the next add takes it back, and PutRec and GetRec then
    // use it. The reopening at the end finds the save file in place and so flushes nothing, unlike
    // the first open.
    const Op ops[] = {
        {"AddRec", [&] { AddRec(fb, ref, Rec(L, "a").data()); }, 2, 1},
        {"AddRec", [&] { AddRec(fb, ref, Rec(L, "b").data()); }, 2, 1},
        {"DeleteRec", [&] { DeleteRec(fb, 1); }, 2, 1},
        {"AddRec from the free chain", [&] { AddRec(fb, ref, Rec(L, "c").data()); }, 2, 1},
        {"PutRec", [&] { PutRec(fb, 1, Rec(L, "d").data()); }, 0, 1},
        {"GetRec", [&] { GetRec(fb, 1, buf); }, 0, 0},
        {"UsedRecs", [&] { UsedRecs(fb); }, 0, 0},
        {"CloseFileBlock", [&] { CloseFileBlock(fb); }, 0, 0},
        {"OpenFileBlock", [&] { fb = Open("/d/A"); }, 0, 0},
    };
    for (const Op& op : ops) {
        fs.ResetCounts();
        op.run();
        ASSERT_TRUE(IsamSuccess) << op.what << " " << IsamError;
        EXPECT_EQ(fs.FlushesOf(".DIA"), op.dia) << op.what;
        EXPECT_EQ(fs.FlushesOf(".DAT"), op.dat) << op.what;
        EXPECT_EQ(fs.Calls(FileOp::Flush), op.dia + op.dat) << op.what;
        EXPECT_EQ(fs.UnflushedOps(), 0u) << op.what << ": everything written is flushed";
    }
}

// What a reader sees of a record file: the header counts and every live record.
struct Picture {
    int firstFree = 0, freeCount = 0, allocated = 0;
    std::map<int, std::string> live;
    bool operator==(const Picture&) const = default;
};

std::string Describe(const Picture& p) {
    std::string s = "free " + std::to_string(p.firstFree) + "/" + std::to_string(p.freeCount) + " alloc " +
                    std::to_string(p.allocated) + " live";
    for (const auto& [n, r] : p.live) s += " " + std::to_string(n);
    return s;
}

// Reads through the engine's own GetRec and checks on the way that live and free records together
// make up all allocated ones.
Picture Look(FileBlockPtr fb) {
    Picture p;
    p.firstFree = fb->keyPaths[0].firstFree;
    p.freeCount = fb->keyPaths[0].freeCount;
    p.allocated = fb->keyPaths[0].allocated;
    std::string buf(L, '\0');
    // Record 0 is the header, and FileLen is one more than the last record number.
    for (int n = 1; n < FileLen(fb); ++n) {
        GetRec(fb, n, buf.data());
        EXPECT_TRUE(IsamSuccess);
        if (buf.substr(0, 4) == I32(0)) p.live[n] = buf;
    }
    // The free chain holds exactly the records that are not live.
    int chain = 0;
    // Each free record starts with the number of the next one, and -1 ends the chain. The bound on
    // the count stops a chain that runs in a circle.
    for (int f = p.firstFree; f != -1 && chain <= p.allocated; ++chain) {
        EXPECT_EQ(p.live.count(f), 0u) << "live record " << f << " on the chain";
        GetRec(fb, f, buf.data());
        std::int32_t next;
        std::memcpy(&next, buf.data(), 4);
        f = next;
    }
    EXPECT_EQ(chain, p.freeCount);
    EXPECT_EQ(static_cast<int>(p.live.size()) + p.freeCount, p.allocated);
    return p;
}

enum class Change { AddNew, AddFromChain, Delete };

class InterruptedChange : public BlockTest, public ::testing::WithParamInterface<Change> {
protected:
    // Five records, 2 and 4 deleted (chain 4 -> 2).
    FileBlockPtr Prepare() {
        CreateFileBlock("/d/C", L, 0, KeyPathSpecs{});
        FileBlockPtr fb = Open("/d/C");
        std::int32_t ref = 0;
        for (int i = 1; i <= 5; ++i) AddRec(fb, ref, Rec(L, "r" + std::to_string(i)).data());
        DeleteRec(fb, 2);
        DeleteRec(fb, 4);
        // Using up the chain, 4 first and then 2, makes the next AddRec extend the file with
        // record 6.
        if (GetParam() == Change::AddNew) {
            AddRec(fb, ref, Rec(L, "r4").data());
            AddRec(fb, ref, Rec(L, "r2").data());
        }
        EXPECT_TRUE(IsamSuccess);
        return fb;
    }
    // Deletes record 3, or adds a record that becomes 6 for AddNew and 4 for AddFromChain.
    void Run(FileBlockPtr fb) {
        std::int32_t ref = 0;
        if (GetParam() == Change::Delete) {
            DeleteRec(fb, 3);
        } else {
            AddRec(fb, ref, Rec(L, "new").data());
        }
    }
};

// Counts the file calls of an undisturbed change, then repeats the change on a freshly prepared
// block with call 1, 2 and so on failing, in each mode.
TEST_P(InterruptedChange, EveryFailingCallLeavesBeforeOrAfter) {
    // The pictures before and after the change, and how many calls it makes.
    FileBlockPtr fb = Prepare();
    const Picture before = Look(fb);
    fs.ResetCounts();
    Run(fb);
    ASSERT_TRUE(IsamSuccess);
    const int calls = fs.Calls(FileOp::Any);
    const Picture after = Look(fb);
    ASSERT_NE(before, after);
    CloseFileBlock(fb);

    enum class Mode { FailOnce, CrashLost, CrashKept, CrashKeptInPart };
    for (const Mode mode : {Mode::FailOnce, Mode::CrashLost, Mode::CrashKept, Mode::CrashKeptInPart}) {
        // Only CrashKeptInPart has a part to vary, so it runs with keep 0 to 4 and the other modes
        // run once per call.
        for (int n = 1; n <= calls; ++n)
        for (std::size_t keep = 0; keep <= (mode == Mode::CrashKeptInPart ? 4u : 0u); ++keep) {
            SCOPED_TRACE("mode " + std::to_string(static_cast<int>(mode)) + " call " + std::to_string(n) +
                         " keep " + std::to_string(keep));
            DeleteFileBlock("/d/C");
            fs.ClearFailures();
            fb = Prepare();
            // Resetting after Prepare makes n count from the first call of the change itself.
            fs.ResetCounts();
            // The last argument is false only for FailOnce, where the engine has to go on working
            // with the same block after the failure.
            fs.FailCall(FileOp::Any, n, WinIoDevice, mode != Mode::FailOnce);
            Run(fb);
            EXPECT_FALSE(IsamSuccess);
            if (mode == Mode::FailOnce) {
                if (IsamError == 10001 || IsamError == 10002) {
                    // Repaired at once.
                    const Picture now = Look(fb);
                    EXPECT_EQ(now, before) << Describe(now);
                    EXPECT_EQ(fs.Contents("/d/C.DIA"), std::string(1, '\0'));
                } else if (fs.Contents("/d/C.DIA").size() > 1) {
                    // The reset failed: the block keeps the undo and refuses changes.
                    EXPECT_EQ(IsamError, 10140);
                    EXPECT_EQ(fb->keyPaths[0].allocated, before.allocated);
                    EXPECT_EQ(fb->keyPaths[0].firstFree, before.firstFree);
                    std::int32_t ref = 0;
                    AddRec(fb, ref, Rec(L, "later").data());
                    EXPECT_EQ(IsamError, 10180);
                } else {
                    EXPECT_EQ(IsamError, 10140);  // refused before anything changed, or the reset's flush
                }
                CloseFileBlock(fb);
            } else {
                // A crash ends without CloseFileBlock, as a dead process closes nothing; the open
                // below has to bring the block to order from the files alone.
                if (mode == Mode::CrashLost) fs.PowerLoss(FileLayerDouble::Unflushed::Lost);
                if (mode == Mode::CrashKept) fs.PowerLoss(FileLayerDouble::Unflushed::Kept);
                if (mode == Mode::CrashKeptInPart) fs.PowerLossKeepFirst(keep, 3);
                DropBlocks();
            }
            fb = Open("/d/C");
            ASSERT_NE(fb, nullptr) << IsamError;
            const Picture now = Look(fb);
            // Both outcomes are right, because the failure can fall before or after the point
            // where the change counts as done. A mixture, such as a new allocated count with an
            // old free count, is not.
            EXPECT_TRUE(now == before || now == after) << Describe(now);
            CloseFileBlock(fb);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, InterruptedChange,
                         ::testing::Values(Change::AddNew, Change::AddFromChain, Change::Delete));

} // namespace
