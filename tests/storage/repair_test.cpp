// The save file: hand-made journals replayed at open, and interrupted changes undone.
#include <gtest/gtest.h>

#include "storage/save_file.h"
#include "tests/storage/block_fixture.h"

// The engine-level operations, below the public checks.
using namespace isam_engine;

using namespace blocktest;

namespace {

constexpr int L = 24;

class RepairTest : public BlockTest {
protected:
    // A block of four live records "r1".."r4", closed.
    void MakeFour(const std::string& name = "/d/R") {
        CreateFileBlock(name, L, 0, KeyPathSpecs{});
        FileBlockPtr fb = Open(name);
        std::int32_t ref = 0;
        for (int i = 1; i <= 4; ++i) AddRec(fb, ref, Rec(L, "r" + std::to_string(i)).data());
        CloseFileBlock(fb);
        ASSERT_TRUE(IsamSuccess);
    }
    std::string Dat() { return fs.Contents("/d/R.DAT"); }
    std::string RecAt(int n) { return Dat().substr(static_cast<std::size_t>(n) * L, L); }
};

TEST_F(RepairTest, HeaderImageOfTheRecordFileIsReplayedAtOpen) {
    MakeFour();
    // An AddRec of record 4 interrupted after its header reached the file.
    fs.SetContents("/d/R.DIA", std::string(1, '\0') + RecordHeaderImage(-1, 0, 3, L, 0, -2));
    FileBlockPtr fb = Open("/d/R");
    ASSERT_TRUE(IsamSuccess) << IsamError;
    EXPECT_EQ(Dat().substr(0, 21), DataHeaderBytes(-1, 0, 3, L, 0));
    EXPECT_EQ(FileLen(fb), 4);
    EXPECT_EQ(fs.Contents("/d/R.DIA"), std::string(1, '\0'));
    char buf[L];
    GetRec(fb, 4, buf);
    EXPECT_EQ(IsamError, 10070);
}

TEST_F(RepairTest, RestoreLinkGivesTheTakenRecordItsChainLinkBack) {
    MakeFour();
    // Record 3 was deleted (chain 3 -> -1); an AddRec took it and wrote a
    // live record over its link before it was interrupted.
    Patch(fs, "/d/R.DAT", 0, DataHeaderBytes(-1, 0, 4, L, 0));
    Patch(fs, "/d/R.DAT", 3 * L, Rec(L, "new"));
    fs.SetContents("/d/R.DIA", std::string(1, '\0') + RecordHeaderImage(3, 1, 4, L, 0, -1));
    FileBlockPtr fb = Open("/d/R");
    ASSERT_TRUE(IsamSuccess) << IsamError;
    EXPECT_EQ(Dat().substr(0, 21), DataHeaderBytes(3, 1, 4, L, 0));
    EXPECT_EQ(RecAt(3).substr(0, 4), I32(-1));
    EXPECT_EQ(UsedRecs(fb), 3);
}

TEST_F(RepairTest, InterruptedDeleteRecIsRepairedToTheLiveRecord) {
    MakeFour();
    // DeleteRec(2) wrote its link and the header, then the power went.
    Patch(fs, "/d/R.DAT", 0, DataHeaderBytes(2, 1, 4, L, 0));
    Patch(fs, "/d/R.DAT", 2 * L, I32(-1));
    fs.SetContents("/d/R.DIA", std::string(1, '\0') + RecordHeaderImage(-1, 0, 4, L, 0, -2, 2));
    FileBlockPtr fb = Open("/d/R");
    ASSERT_TRUE(IsamSuccess) << IsamError;
    EXPECT_EQ(RecAt(2), Rec(L, "r2"));
    EXPECT_EQ(Dat().substr(0, 21), DataHeaderBytes(-1, 0, 4, L, 0));
    EXPECT_EQ(UsedRecs(fb), 4);
}

TEST_F(RepairTest, DeleteRecFailingAfterItsLinkWasWrittenIsUndoneAtOnce) {
    MakeFour();
    FileBlockPtr fb = Open("/d/R");
    fs.ResetCounts();
    // Calls of DeleteRec: read status, write image, flush save, write link,
    // write header, flush record file. The record file's flush fails.
    fs.FailCall(FileOp::Flush, 2, WinIoDevice);
    DeleteRec(fb, 2);
    EXPECT_FALSE(IsamSuccess);
    EXPECT_EQ(IsamError, 10002);
    EXPECT_EQ(IsamDosError, 1117);
    EXPECT_EQ(RecAt(2), Rec(L, "r2"));
    EXPECT_EQ(Dat().substr(0, 21), DataHeaderBytes(-1, 0, 4, L, 0));
    EXPECT_EQ(UsedRecs(fb), 4);
    EXPECT_EQ(fs.Contents("/d/R.DIA"), std::string(1, '\0'));
    DeleteRec(fb, 2);  // the block goes on working
    EXPECT_TRUE(IsamSuccess) << IsamError;
    EXPECT_EQ(UsedRecs(fb), 3);
}

TEST_F(RepairTest, PowerLossDuringDeleteRecThenOpenGivesTheLiveRecord) {
    MakeFour();
    FileBlockPtr fb = Open("/d/R");
    fs.ResetCounts();
    fs.FailCall(FileOp::Flush, 2, WinIoDevice, true);  // the machine stops at the record file's flush
    DeleteRec(fb, 2);
    EXPECT_EQ(IsamError, 10180);  // the repair could not flush either
    fs.PowerLoss(FileLayerDouble::Unflushed::Kept);
    DropBlocks();
    fb = Open("/d/R");
    ASSERT_TRUE(IsamSuccess) << IsamError;
    EXPECT_EQ(RecAt(2), Rec(L, "r2"));
    EXPECT_EQ(UsedRecs(fb), 4);
}

std::string KeyPathHeaderBytes(int firstFree, int freeCount, int allocated, int pageSize, int root, int dup,
                               int keys) {
    return I32(firstFree) + I32(freeCount) + I32(allocated) + I32(pageSize) + I32(root) +
           std::string(1, static_cast<char>(dup)) + std::string(1, '\0') + I32(keys) + I16(62);
}

// An item of a key path with key length k: reference, child, counted key.
std::string Item(int k, int ref, int child, const std::string& key) {
    std::string keyBytes(static_cast<std::size_t>(k) + 1, '\0');
    keyBytes[0] = static_cast<char>(key.size());
    keyBytes.replace(1, key.size(), key);
    return I32(ref) + I32(child) + keyBytes;
}

TEST_F(RepairTest, PageImagesAndKeyPathHeaderImagesAreReplayed) {
    const int k = 30, R = 2424;
    CreateFileBlock("/d/P", 40, 1, Specs({{k, 1}}));
    // Hand-made index: two pages allocated, page 1 released (chain 1 -> -1),
    // page 2 the root holding "B" (ref 9) and "C" (ref 4).
    std::string ix = fs.Contents("/d/P.IX");
    ix.replace(0, 28, KeyPathHeaderBytes(1, 1, 2, R, 2, 1, 2));
    ix.resize(3 * R, '\0');
    ix.replace(R, 4, I32(-1));
    ix.replace(2 * R, 2, I16(2));
    ix.replace(2 * R + 6, 2 * (k + 9), Item(k, 9, 0, "B") + Item(k, 4, 0, "C"));
    fs.SetContents("/d/P.IX", ix);
    // An AddKey of ("A", 5) was interrupted after writing its changed root
    // (three items) and taking page 1 from the free chain for nothing.
    std::string changed = ix;
    changed.replace(0, 28, KeyPathHeaderBytes(-1, 0, 2, R, 2, 1, 3));
    changed.replace(R, 4, I32(77));
    changed.replace(2 * R, 2, I16(3));
    changed.replace(2 * R + 6, 3 * (k + 9), Item(k, 5, 0, "A") + Item(k, 9, 0, "B") + Item(k, 4, 0, "C"));
    fs.SetContents("/d/P.IX", changed);

    const std::string pageImage = I16(2) + I16(1) + I16(0) + Item(k, 9, 0, "B") + Item(k, 4, 0, "C") + I32(2) + I32(0);
    ASSERT_EQ(pageImage.size(), 14u + 2u * (k + 9));
    const std::string headerImage = I16(1000) + I16(1) + KeyPathHeaderBytes(1, 1, 2, R, 2, 1, 2) + I32(-1);
    ASSERT_EQ(headerImage.size(), 36u);
    fs.SetContents("/d/P.DIA", std::string(1, '\0') + pageImage + headerImage + std::string(40, '\0'));

    FileBlockPtr fb = Open("/d/P");
    ASSERT_TRUE(IsamSuccess) << IsamError;
    const std::string after = fs.Contents("/d/P.IX");
    EXPECT_EQ(after.substr(0, 28), KeyPathHeaderBytes(1, 1, 2, R, 2, 1, 2));
    EXPECT_EQ(after.substr(R, 4), I32(-1));
    // Only the used part of the page is written; the bytes after it keep what they held.
    EXPECT_EQ(after.substr(2 * R, 6 + 2 * (k + 9)), ix.substr(2 * R, 6 + 2 * (k + 9)));
    EXPECT_EQ(after.substr(2 * R + 6 + 2 * (k + 9), k + 9), Item(k, 4, 0, "C"));
    EXPECT_EQ(fb->keyPaths[1].keyCount, 2);
    EXPECT_EQ(fb->keyPaths[1].firstFree, 1);
    EXPECT_EQ(fs.Contents("/d/P.DIA"), std::string(1, '\0'));
}

TEST_F(RepairTest, TheEndsOfAReplay) {
    struct Case {
        const char* what;
        std::string save;
        int allocatedAfter;  // -1: the open fails with 10180
    };
    const std::string img = RecordHeaderImage(-1, 0, 2, L, 0, -2);
    const Case cases[] = {
        {"zero tail", std::string(1, '\0') + img + std::string(100, '\0'), 2},
        {"record cut short", std::string(1, '\0') + img + RecordHeaderImage(-1, 0, 1, L, 0, -2).substr(0, 20), 2},
        {"tag 2000 ends it", std::string(1, '\0') + img + I16(2000) + RecordHeaderImage(-1, 0, 1, L, 0, -2), 2},
        {"0 bytes", std::string(), 4},
        {"2 bytes", std::string(2, '\0'), 4},
        {"only a tag", std::string(1, '\0') + I16(1000) + std::string(5, '\0'), 4},
        {"unknown tag", std::string(1, '\0') + img + I16(999) + std::string(40, '\0'), -1},
        {"negative tag", std::string(1, '\0') + I16(-1) + std::string(40, '\0'), -1},
        {"page image without key paths", std::string(1, '\0') + I16(1) + I16(1) + std::string(60, '\0'), -1},
        {"header image of key path 1 without key paths",
         std::string(1, '\0') + I16(1000) + I16(1) + std::string(32, '\0'), -1},
        {"record length differs", std::string(1, '\0') + RecordHeaderImage(-1, 0, 2, L + 1, 0, -2), -1},
        {"first free above allocated", std::string(1, '\0') + RecordHeaderImage(5, 1, 2, L, 0, -2), -1},
    };
    for (const Case& c : cases) {
        MakeFour();
        fs.SetContents("/d/R.DIA", c.save);
        FileBlockPtr fb = Open("/d/R");
        if (c.allocatedAfter < 0) {
            EXPECT_EQ(fb, nullptr) << c.what;
            EXPECT_EQ(IsamError, 10180) << c.what;
            EXPECT_EQ(fs.OpenHandles(), 0) << c.what;
            EXPECT_GT(fs.Contents("/d/R.DIA").size(), 1u) << c.what << ": the undo is kept";
        } else {
            ASSERT_NE(fb, nullptr) << c.what << " " << IsamError;
            EXPECT_EQ(FileLen(fb) - 1, c.allocatedAfter) << c.what;
            EXPECT_EQ(fs.Contents("/d/R.DIA"), std::string(1, '\0')) << c.what;
            CloseFileBlock(fb);
        }
        DeleteFileBlock("/d/R");
    }
}

TEST_F(RepairTest, TheRepairFlushesTheFilesBeforeItThrowsTheUndoAway) {
    MakeFour();
    fs.SetContents("/d/R.DIA", std::string(1, '\0') + RecordHeaderImage(-1, 0, 3, L, 0, -2));
    ASSERT_NE(Open("/d/R"), nullptr);
    fs.PowerLoss(FileLayerDouble::Unflushed::Lost);
    DropBlocks();
    EXPECT_EQ(Dat().substr(0, 21), DataHeaderBytes(-1, 0, 3, L, 0));
    EXPECT_EQ(fs.Contents("/d/R.DIA"), std::string(1, '\0'));
}

TEST_F(RepairTest, AFailedRepairLeavesTheBlockRefusingChanges) {
    MakeFour();
    FileBlockPtr fb = Open("/d/R");
    const std::string dat = Dat();
    // The record write fails, and so does the repair's first write.
    fs.FailCall(FileOp::WriteAt, 2, WinIoDevice);
    fs.FailCall(FileOp::WriteAt, 3, WinIoDevice);
    std::int32_t ref = 0;
    AddRec(fb, ref, Rec(L, "r5").data());
    EXPECT_EQ(IsamError, 10180);
    EXPECT_EQ(FileLen(fb), 5);  // the in-memory header is the one before
    const std::string undo = fs.Contents("/d/R.DIA");
    EXPECT_GT(undo.size(), 1u);
    AddRec(fb, ref, Rec(L, "r5").data());
    EXPECT_EQ(IsamError, 10180);
    DeleteRec(fb, 1);
    EXPECT_EQ(IsamError, 10180);
    PutRec(fb, 1, Rec(L, "x").data());
    EXPECT_EQ(IsamError, 10180);
    EXPECT_EQ(fs.Contents("/d/R.DIA"), undo);
    EXPECT_EQ(Dat(), dat);
    CloseFileBlock(fb);
    fb = Open("/d/R");  // the undo runs at the next open
    ASSERT_TRUE(IsamSuccess) << IsamError;
    EXPECT_EQ(FileLen(fb), 5);
    AddRec(fb, ref, Rec(L, "r5").data());
    EXPECT_TRUE(IsamSuccess);
    EXPECT_EQ(ref, 5);
}

TEST_F(RepairTest, AFailingCloseStillClosesTheBlock) {
    MakeFour();
    FileBlockPtr fb = Open("/d/R");
    fs.FailCall(FileOp::Close, 1, WinIoDevice);
    CloseFileBlock(fb);
    EXPECT_EQ(IsamError, 10160);
    EXPECT_EQ(IsamDosError, 1117);
    EXPECT_EQ(fb, nullptr);
    EXPECT_TRUE(OpenFileBlocks.empty());
    EXPECT_EQ(fs.OpenHandles(), 0);
    fb = Open("/d/R");
    EXPECT_TRUE(IsamSuccess) << IsamError;
}

TEST_F(RepairTest, AFailedResetLeavesTheBlockRefusingChanges) {
    MakeFour();
    FileBlockPtr fb = Open("/d/R");
    fs.FailCall(FileOp::Truncate, 1, WinIoDevice);
    std::int32_t ref = 0;
    AddRec(fb, ref, Rec(L, "r5").data());
    EXPECT_FALSE(IsamSuccess);
    EXPECT_EQ(IsamError, 10140);
    AddRec(fb, ref, Rec(L, "r6").data());
    EXPECT_EQ(IsamError, 10180);
    CloseFileBlock(fb);
    // The change reported as failed is undone at the next open.
    fb = Open("/d/R");
    ASSERT_TRUE(IsamSuccess);
    EXPECT_EQ(FileLen(fb), 5);
}

} // namespace
