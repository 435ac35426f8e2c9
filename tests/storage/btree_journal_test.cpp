// Key paths on real file blocks: the bytes of a fresh member index, and every
// point at which a change can be cut off by a crash.
#include "storage/btree_keys.h"
#include "storage/btree_pool.h"
#include "storage/btree_validate.h"
#include "storage/file_block.h"
#include "storage/file_layer_double.h"
#include "storage/isam_status.h"

#include <gtest/gtest.h>

using namespace isam_engine;

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::string, std::int32_t>>;

// The integer's bytes are taken as they lie in memory, so on a little-endian machine I32(2424)
// gives 78 09 00 00.
std::string I32(std::int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string I16(std::int16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); }

class BtreeJournalTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetFileLayer(&fs);
        // The pool must exist before a block is opened. It has to grant all eight pages, so that
        // the runs below work with a known, small number of buffers.
        ASSERT_EQ(PagePoolCreate(8), 8);
    }
    // Blocks are closed while the pool and the in-memory layer they use are still in place. The
    // loop ends because each close takes its block out of OpenFileBlocks.
    void TearDown() override {
        while (!OpenFileBlocks.empty()) {
            FileBlockPtr fb = OpenFileBlocks.front();
            CloseFileBlock(fb);
        }
        PagePoolFree();
        SetFileLayer(nullptr);
    }

    FileBlockPtr Open() {
        FileBlockPtr fb = nullptr;
        OpenFileBlock(fb, name);
        EXPECT_TRUE(IsamSuccess) << IsamError;
        return fb;
    }

    // Lists path 1 in index order with the record numbers, so comparing two lists checks order and
    // content at once.
    static Pairs Walk(FileBlockPtr fb) {
        Pairs out;
        ClearKey(fb, 1);
        std::int32_t ref = 0;
        IsamKeyStr key;
        key.clear();
        for (;;) {
            NextKey(fb, 1, ref, key);
            if (!IsamSuccess) break;
            out.emplace_back(key.str(), ref);
        }
        // NextKey reports the end of the path as an error, 10250. Any other code means the walk
        // was cut short and the list is incomplete.
        EXPECT_EQ(IsamError, 10250);
        return out;
    }

    // Checks the structure of the index, which a walk over path 1 alone would not show. The status
    // is cleared first because Walk ends with 10250 still set.
    static std::vector<std::string> Faults(FileBlockPtr fb) {
        ClearIsamStatus();
        FileBlockIndexFiles files(*fb);
        BtreeBlock b = BtreeBlockOf(*fb, files);
        return ValidateIndex(b);
    }

    FileLayerDouble fs;
    const std::string name = "/d/MEDL01";
};

TEST_F(BtreeJournalTest, FirstKeyOfAFreshMemberIndex) {
    KeyPathSpecs specs{};
    specs.forPath(1) = {30, 1};  // the member file's key path: 30 characters, duplicates
    CreateFileBlock(name, 120, 1, specs);
    ASSERT_TRUE(IsamSuccess) << IsamError;
    FileBlockPtr fb = Open();
    const std::string key = "ANDERSSON ANNA";
    AddKey(fb, 1, 1, key);
    ASSERT_TRUE(IsamSuccess) << IsamError;

    // Row 0 holds the 28-byte header, padded to the page size: (30 + 9) * 62 + 6 = 2424. The
    // explicit length 2 keeps the zero byte of the flag pair, which a plain literal would drop.
    std::string header = I32(-1) + I32(0) + I32(1) + I32(2424) + I32(1) + std::string("\x01\x00", 2) + I32(1) + I16(62);
    std::string row0 = header + std::string(2424 - 28, '\0');
    // Page 1 has an item count, a 4-byte link and one item with record number 1. An item takes 4 +
    // 4 + 1 + 30 = 39 bytes, and the unused tail of the page is zero.
    std::string page = I16(1) + I32(0) + I32(1) + I32(0) + std::string(1, static_cast<char>(key.size())) + key;
    std::string row1 = page + std::string(2424 - page.size(), '\0');
    EXPECT_EQ(fs.Contents(name + ".IX"), row0 + row1);
    // After a completed change the save file is back to its single zero byte, so the next open has
    // nothing to undo.
    EXPECT_EQ(fs.Contents(name + ".DIA"), std::string(1, '\0'));
    EXPECT_GE(fs.FlushesOf(".IX"), 1);
}

struct Change {
    bool add;
    std::string key;
};

// Grows path 1 to three levels, shrinks it to two (releasing inner pages)
// and grows it again, so that splits cascade while the free chain holds pages.
std::vector<Change> Workload() {
    // The fixed seed makes each run repeat the same operations, which the test needs when it
    // replays the list up to a chosen index.
    std::mt19937 rng(7);
    std::vector<int> keys(100000);
    for (int i = 0; i < 100000; ++i) keys[static_cast<std::size_t>(i)] = i;
    std::shuffle(keys.begin(), keys.end(), rng);
    std::vector<Change> w;
    std::vector<std::string> live;
    auto name = [](int i) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "K%05d", i);
        return std::string(buf);
    };
    // next runs on through both growing phases, so the 7200 added keys are all different, as a
    // path without duplicates requires.
    std::size_t next = 0;
    for (int i = 0; i < 4200; ++i) {
        live.push_back(name(keys[next++]));
        w.push_back({true, live.back()});
    }
    std::shuffle(live.begin(), live.end(), rng);
    // Takes the 4200 live keys down to 1500, in an order unrelated to that of insertion.
    for (int i = 0; i < 2700; ++i) {
        w.push_back({false, live.back()});
        live.pop_back();
    }
    for (int i = 0; i < 3000; ++i) w.push_back({true, name(keys[next++])});
    return w;
}

// Keys on path 1 are unique, so the delete passes 0 as record number and lets the text name the
// entry.
void Apply(FileBlockPtr fb, const Change& c) {
    if (c.add)
        AddKey(fb, 1, 777, c.key);
    else
        DeleteKey(fb, 1, 0, c.key);
}

// A crash at any call of a changing operation: every call from there fails,
// what was not flushed is lost or kept, and the next open undoes the change
// (or finds it complete). The operations swept are the first of the workload
// that take two or more pages while the free chain holds one, and the first
// that release two or more.
TEST_F(BtreeJournalTest, CrashAtEveryCallLeavesTheIndexBeforeOrAfter) {
    KeyPathSpecs specs{};
    // Length 6 fits the workload's keys, such as K00042. Path 2 shares the index file, so its
    // pages lie in the same rows as those of path 1.
    specs.forPath(1) = {6, 0};
    specs.forPath(2) = {3, 1};
    CreateFileBlock(name, 21, 2, specs);
    ASSERT_TRUE(IsamSuccess);
    FileBlockPtr fb = Open();
    for (int i = 0; i < 40; ++i) AddKey(fb, 2, i + 1, "ABC");
    CloseFileBlock(fb);
    const std::string dat0 = fs.Contents(name + ".DAT"), ix0 = fs.Contents(name + ".IX"),
                      dia0 = fs.Contents(name + ".DIA");

    const std::vector<Change> work = Workload();
    std::vector<std::size_t> picked;
    fb = Open();
    bool haveTake = false, haveRelease = false;
    for (std::size_t i = 0; i < work.size() && !(haveTake && haveRelease); ++i) {
        // This has to be a copy: the descriptor in the block changes during Apply, and the counts
        // are compared afterwards.
        const KeyPathDesc before = fb->keyPaths[1];
        Apply(fb, work[i]);
        ASSERT_TRUE(IsamSuccess) << IsamError;
        const KeyPathDesc& d = fb->keyPaths[1];
        // Pages come from the end of the file or from the free chain. If allocated goes from 50 to
        // 51 and freeCount from 1 to 0, two pages were taken.
        const int taken = (d.allocated - before.allocated) + (before.freeCount - d.freeCount);
        if (!haveTake && work[i].add && before.freeCount >= 1 && taken >= 2) {
            haveTake = true;
            picked.push_back(i);
            EXPECT_EQ(d.freeCount, before.freeCount - 1);  // one page from the chain, the others from the end
        }
        // The release is found among the deletes, and the add only later, once deletes have put
        // pages on the chain.
        if (!haveRelease && !work[i].add && d.freeCount - before.freeCount >= 2) {
            haveRelease = true;
            picked.push_back(i);
        }
    }
    ASSERT_TRUE(haveTake && haveRelease);
    CloseFileBlock(fb);

    // Each chosen operation gets its own start state, rebuilt by replaying the workload up to it
    // from the first snapshot.
    for (std::size_t op : picked) {
        // The files as they stood before the operation.
        fs.SetContents(name + ".DAT", dat0);
        fs.SetContents(name + ".IX", ix0);
        fs.SetContents(name + ".DIA", dia0);
        fb = Open();
        for (std::size_t i = 0; i < op; ++i) Apply(fb, work[i]);
        const Pairs before = Walk(fb);
        CloseFileBlock(fb);
        const std::string dat = fs.Contents(name + ".DAT"), ix = fs.Contents(name + ".IX"),
                          dia = fs.Contents(name + ".DIA");
        const Change& c = work[op];
        Pairs after = before;
        // Inserting at the sorted place keeps the expected list in the order Walk returns.
        if (c.add)
            after.insert(std::lower_bound(after.begin(), after.end(), std::make_pair(c.key, 777)), {c.key, 777});
        else
            after.erase(std::find_if(after.begin(), after.end(), [&](const auto& p) { return p.first == c.key; }));

        for (bool keepUnflushed : {false, true}) {
            // The failing call moves one further each round until the operation ends before
            // reaching it. An operation of 30 calls is cut off in rounds 1 to 30 and completes in
            // round 31.
            for (int crashAt = 1;; ++crashAt) {
                SCOPED_TRACE(std::string(c.add ? "add " : "delete ") + c.key + (keepUnflushed ? " kept" : " lost") +
                             " call " + std::to_string(crashAt));
                // Stops the sweep if the operation never completes.
                ASSERT_LT(crashAt, 2000);
                fs.SetContents(name + ".DAT", dat);
                fs.SetContents(name + ".IX", ix);
                fs.SetContents(name + ".DIA", dia);
                FileBlockPtr b = Open();
                ASSERT_TRUE(b);
                // Set after the open, so that only the calls of the change itself are counted.
                fs.FailCall(FileOp::Any, crashAt, WinGenFailure, true);
                Apply(b, c);
                // Success alone is not enough: the round counts as complete only if no call was
                // struck either.
                const bool done = IsamSuccess && !fs.Struck();
                // The power goes while the block is still open, as in a crash. The failures are
                // cleared before the reopen, which must be able to write its repair.
                fs.PowerLoss(keepUnflushed ? FileLayerDouble::Unflushed::Kept : FileLayerDouble::Unflushed::Lost);
                fs.ClearFailures();
                CloseFileBlock(b);
                b = Open();
                ASSERT_TRUE(b) << IsamError;
                const Pairs now = Walk(b);
                ASSERT_TRUE(now == before || now == after);
                // A change reported as done must survive the power loss, even when everything
                // unflushed is lost.
                if (done) {
                    ASSERT_EQ(now, after);
                }
                const std::vector<std::string> faults = Faults(b);
                ASSERT_TRUE(faults.empty()) << faults.front();
                // Whether it repaired or found nothing to do, the open must leave the save file
                // empty again.
                EXPECT_EQ(fs.Contents(name + ".DIA").size(), 1u);
                CloseFileBlock(b);
                if (done) break;
            }
        }
    }
}

}  // namespace
