// The key operations over an index held in memory: the order of the
// operations' results, the shapes the tree takes, the save file's images
// and the replay after a failed step.
#include "storage/btree.h"
#include "storage/btree_pool.h"
#include "storage/btree_validate.h"
#include "btree_mem_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::string, std::int32_t>>;

class BtreeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_GE(PagePoolCreate(200), 8); }
    void TearDown() override { PagePoolFree(); }

    static Pairs Walk(BtreeBlock& b, int n) {
        Pairs out;
        EXPECT_EQ(BtreeClearKey(b, n), 0);
        std::int32_t ref = 0;
        IsamKeyStr key;
        key.clear();
        int err;
        while ((err = BtreeNextKey(b, n, ref, key)) == 0) out.emplace_back(key.str(), ref);
        EXPECT_EQ(err, 10250);
        return out;
    }

    static std::string Key(const char* fmt, int i) {
        char buf[40];
        std::snprintf(buf, sizeof buf, fmt, i);
        return buf;
    }

    // Item counts of the root's children, read from the file.
    static std::vector<int> ChildCounts(MemIndex& m, int n) {
        const KeyPathDesc& d = m.paths[static_cast<std::size_t>(n)];
        std::vector<int> out;
        IndexPageView root = Page(m, n, d.root);
        for (int j = 0; j <= root.count(); ++j) out.push_back(Page(m, n, root.child(j)).count());
        return out;
    }

    static IndexPageView Page(MemIndex& m, int n, std::int32_t page) {
        const KeyPathDesc& d = m.paths[static_cast<std::size_t>(n)];
        return IndexPageView(m.index.data() + static_cast<std::size_t>(page) * m.rowSize + d.offset, d.keyLength);
    }
};

TEST_F(BtreeTest, DuplicatesPathOrderFindAndSearch) {
    MemIndex m({{2, true}});
    BtreeBlock& b = m.block();
    ASSERT_EQ(BtreeAddKey(b, 1, 7, "AB"), 0);
    ASSERT_EQ(BtreeAddKey(b, 1, 3, "AB"), 0);
    ASSERT_EQ(BtreeAddKey(b, 1, 1, "AC"), 0);

    ASSERT_EQ(BtreeClearKey(b, 1), 0);
    std::int32_t ref = 0;
    IsamKeyStr key;
    key.clear();
    const Pairs want = {{"AB", 3}, {"AB", 7}, {"AC", 1}};
    for (const auto& w : want) {
        ASSERT_EQ(BtreeNextKey(b, 1, ref, key), 0);
        EXPECT_EQ(key.str(), w.first);
        EXPECT_EQ(ref, w.second);
    }
    EXPECT_EQ(BtreeNextKey(b, 1, ref, key), 10250);
    ASSERT_EQ(BtreeNextKey(b, 1, ref, key), 0);  // starts again with the first key
    EXPECT_EQ(key.str(), "AB");
    EXPECT_EQ(ref, 3);

    EXPECT_EQ(BtreeFindKey(b, 1, ref, "AB"), 0);
    EXPECT_EQ(ref, 3);
    EXPECT_EQ(BtreeFindKey(b, 1, ref, "A"), 10200);
    EXPECT_EQ(BtreeFindKey(b, 1, ref, "AD"), 10200);
    key = "AA";
    EXPECT_EQ(BtreeSearchKey(b, 1, ref, key), 0);
    EXPECT_EQ(key.str(), "AB");
    EXPECT_EQ(ref, 3);
    key = "AD";
    EXPECT_EQ(BtreeSearchKey(b, 1, ref, key), 10210);

    // The pair exists: refused, nothing written.
    const std::vector<std::uint8_t> before = m.index;
    EXPECT_EQ(BtreeAddKey(b, 1, 7, "AB"), 10230);
    EXPECT_EQ(m.index, before);
    EXPECT_EQ(m.save.size(), 1u);
    EXPECT_EQ(m.paths[1].keyCount, 3);
}

TEST_F(BtreeTest, UniquePathRefusesTheKeyWithAnyReferenceAndDeletesByKey) {
    MemIndex m({{4, false}});
    BtreeBlock& b = m.block();
    ASSERT_EQ(BtreeAddKey(b, 1, 5, "AB"), 0);
    EXPECT_EQ(BtreeAddKey(b, 1, 6, "AB"), 10230);
    std::int32_t ref = 0;
    EXPECT_EQ(BtreeFindKey(b, 1, ref, "AB"), 0);
    EXPECT_EQ(ref, 5);
    EXPECT_EQ(BtreeDeleteKey(b, 1, 99, "AX"), 10220);
    EXPECT_EQ(BtreeDeleteKey(b, 1, 99, "AB"), 0);  // the key alone decides
    EXPECT_EQ(BtreeFindKey(b, 1, ref, "AB"), 10200);
    EXPECT_EQ(m.paths[1].keyCount, 0);
    EXPECT_EQ(m.paths[1].root, 0);
    EXPECT_TRUE(ValidateIndex(b).empty());
    IsamKeyStr key;
    key.clear();
    EXPECT_EQ(BtreeNextKey(b, 1, ref, key), 10250);  // empty tree
}

TEST_F(BtreeTest, KeyLengthLimits) {
    MemIndex m({{30, false}, {5, false}});
    BtreeBlock& b = m.block();
    const std::string k40(40, 'Q');
    ASSERT_EQ(BtreeAddKey(b, 1, 1, k40), 0);
    EXPECT_EQ(Walk(b, 1), (Pairs{{std::string(30, 'Q'), 1}}));
    std::int32_t ref = 0;
    EXPECT_EQ(BtreeFindKey(b, 1, ref, std::string(35, 'Q')), 0);  // cut to 30 as well

    const std::vector<std::uint8_t> before = m.index;
    const int calls = m.calls;
    EXPECT_EQ(BtreeAddKey(b, 2, 1, "SIXSIX"), 10125);
    EXPECT_EQ(m.index, before);
    EXPECT_EQ(m.calls, calls);  // nothing read, written or journaled
    EXPECT_EQ(BtreeAddKey(b, 2, 1, "FIVE5"), 0);
    EXPECT_EQ(BtreeAddKey(b, 2, 2, ""), 0);  // the empty key is the smallest
    EXPECT_EQ(Walk(b, 2), (Pairs{{"", 2}, {"FIVE5", 1}}));
}

TEST_F(BtreeTest, SixtyThirdKeySplitsTheRoot) {
    MemIndex m({{18, false}});
    BtreeBlock& b = m.block();
    for (int i = 0; i < 62; ++i) ASSERT_EQ(BtreeAddKey(b, 1, i + 1, Key("K%03d", i)), 0);
    EXPECT_EQ(m.paths[1].allocated, 1);
    ASSERT_EQ(BtreeAddKey(b, 1, 63, Key("K%03d", 62)), 0);
    const KeyPathDesc& d = m.paths[1];
    EXPECT_EQ(d.allocated, 3);
    EXPECT_EQ(d.root, 3);
    EXPECT_EQ(Page(m, 1, 3).count(), 1);
    EXPECT_EQ(std::string(Page(m, 1, 3).key(1)), "K031");
    EXPECT_EQ(ChildCounts(m, 1), (std::vector<int>{31, 31}));
    EXPECT_EQ(m.index.size(), 4u * static_cast<std::size_t>(m.rowSize));
    EXPECT_TRUE(ValidateIndex(b).empty());
}

TEST_F(BtreeTest, FullLeafSpillsIntoItsRightSibling) {
    MemIndex m({{18, false}});
    BtreeBlock& b = m.block();
    for (int i = 0; i < 63; ++i) ASSERT_EQ(BtreeAddKey(b, 1, i + 1, Key("K%03d", i * 10)), 0);
    for (int i = 0; i < 31; ++i) ASSERT_EQ(BtreeAddKey(b, 1, 100 + i, Key("K%03d", i * 10 + 5)), 0);
    for (int i = 0; i < 9; ++i) ASSERT_EQ(BtreeAddKey(b, 1, 200 + i, Key("K%03d", 700 + i)), 0);
    ASSERT_EQ(ChildCounts(m, 1), (std::vector<int>{62, 40}));
    const std::int32_t allocated = m.paths[1].allocated;
    ASSERT_EQ(BtreeAddKey(b, 1, 300, "K001"), 0);
    EXPECT_EQ(ChildCounts(m, 1), (std::vector<int>{52, 51}));  // T = 104: no split
    EXPECT_EQ(m.paths[1].allocated, allocated);
    EXPECT_EQ(m.paths[1].keyCount, 63 + 31 + 9 + 1);
    EXPECT_TRUE(ValidateIndex(b).empty());
}

TEST_F(BtreeTest, LastLeafSpillsIntoItsLeftSibling) {
    MemIndex m({{18, false}});
    BtreeBlock& b = m.block();
    for (int i = 0; i < 63; ++i) ASSERT_EQ(BtreeAddKey(b, 1, i + 1, Key("K%03d", i * 10)), 0);
    for (int i = 0; i < 31; ++i) ASSERT_EQ(BtreeAddKey(b, 1, 100 + i, Key("K%04d", 7000 + i)), 0);
    ASSERT_EQ(ChildCounts(m, 1), (std::vector<int>{31, 62}));
    ASSERT_EQ(BtreeAddKey(b, 1, 300, "K9"), 0);
    // T = 31 + 62 + 2 = 95: the overflowing right page gets the odd item.
    EXPECT_EQ(ChildCounts(m, 1), (std::vector<int>{47, 47}));
    EXPECT_TRUE(ValidateIndex(b).empty());
}

TEST_F(BtreeTest, MergeReleasesTheRightPageAndTheNextAllocationReusesIt) {
    MemIndex m({{18, false}});
    BtreeBlock& b = m.block();
    // Three leaves: 62, 31, 31 (the last split when both others were full).
    for (int i = 0; i < 63; ++i) ASSERT_EQ(BtreeAddKey(b, 1, i + 1, Key("K%03d", i * 10)), 0);
    for (int i = 0; i < 31; ++i) ASSERT_EQ(BtreeAddKey(b, 1, 100 + i, Key("K%03d", i * 10 + 5)), 0);
    for (int i = 0; i < 32; ++i) ASSERT_EQ(BtreeAddKey(b, 1, 200 + i, Key("K%04d", 7000 + i)), 0);
    ASSERT_EQ(ChildCounts(m, 1), (std::vector<int>{62, 31, 31}));
    const KeyPathDesc& d = m.paths[1];
    const std::int32_t rightPage = Page(m, 1, d.root).child(2);
    ASSERT_EQ(BtreeDeleteKey(b, 1, 0, "K320"), 0);  // in the middle leaf
    EXPECT_EQ(ChildCounts(m, 1), (std::vector<int>{62, 62}));
    EXPECT_EQ(d.firstFree, rightPage);
    EXPECT_EQ(d.freeCount, 1);
    EXPECT_EQ(LoadI32(Page(m, 1, rightPage).bytes()), -1);  // the link reached the file
    EXPECT_TRUE(ValidateIndex(b).empty());

    const std::int32_t allocated = d.allocated;
    ASSERT_EQ(BtreeAddKey(b, 1, 999, "K9999"), 0);  // both leaves full: a split
    EXPECT_EQ(d.allocated, allocated);
    EXPECT_EQ(d.firstFree, -1);
    EXPECT_EQ(d.freeCount, 0);
    EXPECT_EQ(Page(m, 1, d.root).child(2), rightPage);
    EXPECT_TRUE(ValidateIndex(b).empty());
}

TEST_F(BtreeTest, ShortLeafBorrowsFromItsSibling) {
    MemIndex m({{18, false}});
    BtreeBlock& b = m.block();
    for (int i = 0; i < 63; ++i) ASSERT_EQ(BtreeAddKey(b, 1, i + 1, Key("K%03d", i * 10)), 0);
    for (int i = 0; i < 9; ++i) ASSERT_EQ(BtreeAddKey(b, 1, 100 + i, Key("K%04d", 7000 + i)), 0);
    ASSERT_EQ(ChildCounts(m, 1), (std::vector<int>{31, 40}));
    ASSERT_EQ(BtreeDeleteKey(b, 1, 0, "K000"), 0);
    // m = (40 - 31 + 1) div 2 = 5: 35 and 35.
    EXPECT_EQ(ChildCounts(m, 1), (std::vector<int>{35, 35}));
    for (int i = 0; i < 9; ++i) ASSERT_EQ(BtreeDeleteKey(b, 1, 0, Key("K%04d", 7000 + i)), 0);
    // The last leaf borrowed from its left sibling while that had more than 31,
    // then the two merged into one page of 62 and the emptied root was released.
    EXPECT_EQ(m.paths[1].keyCount, 62);
    EXPECT_TRUE(Page(m, 1, m.paths[1].root).isLeaf());
    EXPECT_EQ(m.paths[1].freeCount, 2);
    EXPECT_TRUE(ValidateIndex(b).empty());
}

TEST_F(BtreeTest, EmptiedTreeReleasesEveryPage) {
    MemIndex m({{1, true}});
    BtreeBlock& b = m.block();
    for (int i = 1; i <= 300; ++i) ASSERT_EQ(BtreeAddKey(b, 1, i, std::string(1, static_cast<char>('A' + i % 7))), 0);
    EXPECT_TRUE(ValidateIndex(b).empty());
    for (int i = 1; i <= 300; ++i) ASSERT_EQ(BtreeDeleteKey(b, 1, i, std::string(1, static_cast<char>('A' + i % 7))), 0);
    const KeyPathDesc& d = m.paths[1];
    EXPECT_EQ(d.root, 0);
    EXPECT_EQ(d.keyCount, 0);
    EXPECT_EQ(d.freeCount, d.allocated);
    EXPECT_TRUE(ValidateIndex(b).empty());
}

TEST_F(BtreeTest, NextKeyAfterAddKeyContinuesAfterTheCallersPair) {
    MemIndex m({{8, true}});
    BtreeBlock& b = m.block();
    for (int i = 0; i < 200; ++i) ASSERT_EQ(BtreeAddKey(b, 1, i + 1, Key("N%04d", i * 2)), 0);
    ASSERT_EQ(BtreeClearKey(b, 1), 0);
    std::int32_t ref = 0;
    IsamKeyStr key;
    key.clear();
    for (int i = 0; i < 50; ++i) ASSERT_EQ(BtreeNextKey(b, 1, ref, key), 0);
    ASSERT_EQ(key.str(), "N0098");
    ASSERT_EQ(BtreeAddKey(b, 1, 500, "N0099"), 0);
    ASSERT_EQ(BtreeAddKey(b, 1, 501, "N0000A"), 0);
    ASSERT_EQ(BtreeNextKey(b, 1, ref, key), 0);
    EXPECT_EQ(key.str(), "N0099");
    EXPECT_EQ(ref, 500);
    // After the pair the caller passes back was deleted, the walk goes on after it.
    ASSERT_EQ(BtreeDeleteKey(b, 1, 500, "N0099"), 0);
    ASSERT_EQ(BtreeNextKey(b, 1, ref, key), 0);
    EXPECT_EQ(key.str(), "N0100");
}

// The before-images: a page is imaged once per operation, a new page never,
// and a header image closes every changing operation's journal.
TEST_F(BtreeTest, FirstKeyOfAFreshPathJournalsOnlyTheHeader) {
    struct Spy : MemIndex {
        using MemIndex::MemIndex;
        std::vector<std::vector<std::uint8_t>> journals;
        int endChange(int err, int repairedError) override {
            journals.push_back(save);
            return MemIndex::endChange(err, repairedError);
        }
    } m({{30, true}});
    BtreeBlock& b = m.block();
    ASSERT_EQ(BtreeAddKey(b, 1, 1, "ANDERSSON"), 0);
    ASSERT_EQ(m.journals.size(), 1u);
    const std::vector<std::uint8_t>& j = m.journals[0];
    ASSERT_EQ(j.size(), 1u + 36u);
    EXPECT_EQ(LoadI16(j.data() + 1), 1000);
    EXPECT_EQ(LoadI16(j.data() + 3), 1);
    EXPECT_EQ(LoadI32(j.data() + 5), -1);      // first free page before
    EXPECT_EQ(LoadI32(j.data() + 13), 0);      // no page allocated before
    EXPECT_EQ(LoadI32(j.data() + 33), -2);     // restore link: not from the free chain

    ASSERT_EQ(BtreeAddKey(b, 1, 2, "BERG"), 0);
    const std::vector<std::uint8_t>& j2 = m.journals[1];
    ASSERT_EQ(j2.size(), 1u + 14u + 39u + 36u);  // one page image of one item, then the header
    EXPECT_EQ(LoadI16(j2.data() + 1), 1);
    EXPECT_EQ(LoadI16(j2.data() + 3), 1);
    EXPECT_EQ(LoadI32(j2.data() + 1 + 6 + 39), 1);  // page number
    EXPECT_EQ(LoadI32(j2.data() + 1 + 10 + 39), 0); // leftmost child
    EXPECT_EQ(LoadI16(j2.data() + 1 + 53), 1000);
}

// A split journals the page that was full, never the two new pages.
TEST_F(BtreeTest, SplitImagesOnlyThePageThatExisted) {
    struct Spy : MemIndex {
        using MemIndex::MemIndex;
        std::vector<std::uint8_t> last;
        int endChange(int err, int repairedError) override {
            last = save;
            return MemIndex::endChange(err, repairedError);
        }
    } m({{18, false}});
    BtreeBlock& b = m.block();
    for (int i = 0; i < 62; ++i) ASSERT_EQ(BtreeAddKey(b, 1, i + 1, Key("K%03d", i)), 0);
    ASSERT_EQ(BtreeAddKey(b, 1, 63, "K062"), 0);
    // The header image comes with the first allocation, then the full page.
    const std::size_t pageImage = 14 + 62 * 27;
    ASSERT_EQ(m.last.size(), 1 + 36 + pageImage);
    EXPECT_EQ(LoadI16(m.last.data() + 1), 1000);
    EXPECT_EQ(LoadI32(m.last.data() + 1 + 32), -2);
    EXPECT_EQ(LoadI16(m.last.data() + 37), 62);
    EXPECT_EQ(LoadI32(m.last.data() + 37 + 6 + 62 * 27), 1);  // page 1
}

// Damaged pages are outside input: an error, never a crash or an endless loop.
TEST_F(BtreeTest, DamagedPagesFailWith10170) {
    struct Damage {
        const char* what;
        void (*apply)(MemIndex&, IndexPageView root, IndexPageView leaf);
    };
    const Damage cases[] = {
        {"count above 62", [](MemIndex&, IndexPageView r, IndexPageView) { r.setCount(63); }},
        {"negative count", [](MemIndex&, IndexPageView r, IndexPageView) { r.setCount(-1); }},
        {"key length above k", [](MemIndex&, IndexPageView, IndexPageView l) { l.item(3)[8] = 19; }},
        {"child beyond allocated", [](MemIndex&, IndexPageView r, IndexPageView) { r.setChild(1, 9); }},
        {"child 0 in an inner page", [](MemIndex&, IndexPageView r, IndexPageView) { r.setChild(1, 0); }},
        {"root is its own child", [](MemIndex& m, IndexPageView r, IndexPageView) { r.setChild(0, m.paths[1].root); }},
        {"two pages in a cycle",
         [](MemIndex& m, IndexPageView r, IndexPageView l) {
             // The leftmost leaf becomes an inner page pointing back at the root.
             l.setChild(0, m.paths[1].root);
             for (int j = 1; j <= l.count(); ++j) l.setChild(j, r.child(1));
         }},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        MemIndex m({{18, false}});
        BtreeBlock& b = m.block();
        for (int i = 0; i < 63; ++i) ASSERT_EQ(BtreeAddKey(b, 1, i + 1, Key("K%03d", i)), 0);
        IndexPageView root = Page(m, 1, m.paths[1].root);
        c.apply(m, root, Page(m, 1, root.child(0)));
        m.reopen();
        std::int32_t ref = 0;
        IsamKeyStr key = "A";
        EXPECT_EQ(BtreeFindKey(b, 1, ref, "A"), 10170);
        EXPECT_EQ(BtreeClearKey(b, 1), 0);
        int err = 0;
        for (int i = 0; i < 200 && err == 0; ++i) err = BtreeNextKey(b, 1, ref, key);
        EXPECT_EQ(err, 10170);
        const std::vector<std::uint8_t> before = m.index;
        EXPECT_EQ(BtreeAddKey(b, 1, 99, "A"), 10003);
        EXPECT_EQ(m.index, before);
        EXPECT_EQ(BtreeDeleteKey(b, 1, 0, "A"), 10004);
        EXPECT_EQ(m.index, before);
        EXPECT_EQ(m.save.size(), 1u);
        EXPECT_FALSE(ValidateIndex(b).empty());
    }
}

// An inner page without items has no sibling to offer a full child: the
// insert fails instead of reading before the page (key length 30, so that
// such a read would leave the page buffer).
TEST_F(BtreeTest, FullChildOfAnEmptiedInnerPageFailsWith10170) {
    MemIndex m({{30, false}});
    BtreeBlock& b = m.block();
    for (int i = 0; i < 63; ++i) ASSERT_EQ(BtreeAddKey(b, 1, i + 1, Key("K%03d", i)), 0);
    IndexPageView root = Page(m, 1, m.paths[1].root);
    // The left leaf still holds the items it had before the split: 62 is a full page.
    Page(m, 1, root.child(0)).setCount(62);
    root.setCount(0);
    m.reopen();
    const std::vector<std::uint8_t> before = m.index;
    EXPECT_EQ(BtreeAddKey(b, 1, 99, "A"), 10003);
    EXPECT_EQ(m.index, before);
    EXPECT_EQ(m.save.size(), 1u);
}

TEST_F(BtreeTest, BrokenFreeChainFailsTheAllocation) {
    for (std::int32_t badFirst : {0, 99, -7}) {
        MemIndex m({{18, false}});
        BtreeBlock& b = m.block();
        for (int i = 0; i < 62; ++i) ASSERT_EQ(BtreeAddKey(b, 1, i + 1, Key("K%03d", i)), 0);
        m.paths[1].firstFree = badFirst;
        m.paths[1].freeCount = 1;
        ASSERT_EQ(m.writeHeader(1), 0);
        const std::vector<std::uint8_t> before = m.index;
        EXPECT_EQ(BtreeAddKey(b, 1, 63, "K062"), 10003) << badFirst;
        EXPECT_EQ(m.index, before);
        EXPECT_EQ(m.paths[1].firstFree, badFirst);
    }
    // A free page whose link is 0.
    MemIndex m({{18, false}});
    BtreeBlock& b = m.block();
    for (int i = 0; i < 63; ++i) ASSERT_EQ(BtreeAddKey(b, 1, i + 1, Key("K%03d", i)), 0);
    ASSERT_EQ(BtreeDeleteKey(b, 1, 0, "K000"), 0);  // merge: two pages free
    ASSERT_EQ(m.paths[1].freeCount, 2);
    StoreI32(Page(m, 1, m.paths[1].firstFree).bytes(), 0);
    for (int i = 0; i < 62; ++i) BtreeAddKey(b, 1, 100 + i, Key("L%03d", i));
    EXPECT_EQ(BtreeAddKey(b, 1, 200, "L999"), 10003);
    EXPECT_TRUE(ValidateIndex(b).size() > 0);  // the validator sees the damage too
}

// When the operation holds every buffer of the pool it fails; nothing changes.
TEST_F(BtreeTest, PoolWithEveryBufferPinnedFailsTheOperation) {
    ASSERT_EQ(PagePoolCreate(8), 8);
    MemIndex m({{18, true}});
    BtreeBlock& b = m.block();
    for (int i = 0; i < 100; ++i) ASSERT_EQ(BtreeAddKey(b, 1, i + 1, Key("K%03d", i)), 0);
    m.reopen();  // no page cached
    std::vector<PagePin> held;
    for (int i = 0; i < 7; ++i) {
        PageBuffer* buf = nullptr;
        ASSERT_EQ(ThePagePool()->take(buf), 0);
        held.emplace_back(buf);
    }
    std::int32_t ref = 0;
    EXPECT_EQ(BtreeFindKey(b, 1, ref, "K050"), 0);  // one page at a time
    EXPECT_EQ(ref, 51);
    const std::vector<std::uint8_t> before = m.index;
    EXPECT_EQ(BtreeAddKey(b, 1, 500, "K0505"), 10003);  // root and leaf held at once
    EXPECT_EQ(m.index, before);
    EXPECT_EQ(m.paths[1].keyCount, 100);
    PageBuffer* last = nullptr;
    ASSERT_EQ(ThePagePool()->take(last), 0);
    held.emplace_back(last);
    EXPECT_EQ(BtreeFindKey(b, 1, ref, "K050"), 10000);
    held.clear();
    EXPECT_EQ(BtreeAddKey(b, 1, 500, "K0505"), 0);
    EXPECT_EQ(ThePagePool()->pinnedCount(), 0);
    EXPECT_TRUE(ValidateIndex(b).empty());
}

// Every failing step of a changing operation is undone from the save file.
TEST_F(BtreeTest, EveryFailingStepIsUndone) {
    struct Op {
        const char* what;
        int (*run)(BtreeBlock&);
        int repaired;
    };
    const Op ops[] = {
        {"add after the last key", [](BtreeBlock& b) { return BtreeAddKey(b, 1, 7777, "M0000"); }, 10003},
        {"add into a leaf", [](BtreeBlock& b) { return BtreeAddKey(b, 1, 7777, "K0015"); }, 10003},
        {"delete with merges", [](BtreeBlock& b) { return BtreeDeleteKey(b, 1, 0, "K0100"); }, 10004},
        {"another delete", [](BtreeBlock& b) { return BtreeDeleteKey(b, 1, 0, "K1000"); }, 10004},
    };
    for (int poolSize : {8, 200}) {
        ASSERT_EQ(PagePoolCreate(poolSize), poolSize);
        for (const Op& op : ops) {
            SCOPED_TRACE(std::string(op.what) + " pool " + std::to_string(poolSize));
            for (int failAt = 1;; ++failAt) {
                ASSERT_LT(failAt, 500);
                MemIndex m({{5, false}});
                BtreeBlock& b = m.block();
                // Leaves of exactly 31 after deleting every other key of a full set.
                for (int i = 0; i < 3844; i += 2) ASSERT_EQ(BtreeAddKey(b, 1, i + 1, Key("K%04d", i)), 0);
                for (int i = 0; i < 3844; i += 4) ASSERT_EQ(BtreeDeleteKey(b, 1, 0, Key("K%04d", i + 2)), 0);
                m.reopen();
                const Pairs before = Walk(b, 1);
                m.calls = 0;
                m.failAt = failAt;
                const int err = op.run(b);
                if (m.failAt != 0) {  // the operation made fewer calls: it ran through
                    ASSERT_EQ(err, 0);
                    break;
                }
                ASSERT_EQ(err, op.repaired) << "failing call " << failAt;
                ASSERT_EQ(m.save.size(), 1u);
                ASSERT_EQ(Walk(b, 1), before) << "failing call " << failAt;
                const std::vector<std::string> faults = ValidateIndex(b);
                ASSERT_TRUE(faults.empty()) << faults.front() << " failing call " << failAt;
                m.reopen();
                ASSERT_EQ(Walk(b, 1), before);
            }
        }
    }
}

// After a repair the file may be longer than its rows: the next allocation
// uses the row that is there instead of appending another.
TEST_F(BtreeTest, RowIsAppendedOnlyWhenTheFileIsShorter) {
    MemIndex m({{18, false}});
    BtreeBlock& b = m.block();
    for (int i = 0; i < 62; ++i) ASSERT_EQ(BtreeAddKey(b, 1, i + 1, Key("K%03d", i)), 0);
    const std::size_t rows2 = 2u * static_cast<std::size_t>(m.rowSize);
    ASSERT_EQ(m.index.size(), rows2);
    // Fail the last step of the split (the index flush): the rows are there,
    // the header is back at one page. The call number comes from a run on a copy.
    m.reopen();
    {
        MemIndex probe = m;
        probe.block();
        probe.calls = 0;
        ASSERT_EQ(BtreeAddKey(probe.blk, 1, 63, "K062"), 0);
        m.failAt = probe.calls;
        PagePoolDropOwner(&probe);
    }
    m.calls = 0;
    EXPECT_EQ(BtreeAddKey(b, 1, 63, "K062"), 10003);
    EXPECT_EQ(m.paths[1].allocated, 1);
    EXPECT_EQ(m.index.size(), 4u * static_cast<std::size_t>(m.rowSize));
    ASSERT_EQ(BtreeAddKey(b, 1, 63, "K062"), 0);
    EXPECT_EQ(m.paths[1].allocated, 3);
    EXPECT_EQ(m.index.size(), 4u * static_cast<std::size_t>(m.rowSize));
    EXPECT_TRUE(ValidateIndex(b).empty());
}

// With tiny pools, changed pages leave the pool in the middle of operations;
// none of them may reach the index before the save file that can undo it.
TEST_F(BtreeTest, NoPageReachesTheFileBeforeItsUndo) {
    for (int poolSize : {3, 4, 5, 8}) {
        SCOPED_TRACE("pool " + std::to_string(poolSize));
        ASSERT_EQ(PagePoolCreate(poolSize), poolSize);
        MemIndex m({{5, true}, {2, false}});
        BtreeBlock& b = m.block();
        std::mt19937 rng(static_cast<unsigned>(poolSize));
        std::set<std::pair<std::string, std::int32_t>> model;
        int refused = 0;
        // Grow to three levels, shrink (freeing pages), grow again: splits
        // then cascade while the free chain holds pages.
        for (int step = 0; step < 16000; ++step) {
            const int addShare = step < 6000 ? 85 : (step < 10000 ? 20 : 85);
            const bool add = static_cast<int>(rng() % 100) < addShare;
            const std::string key = Key("%05d", static_cast<int>(rng() % 20000));
            const std::int32_t ref = static_cast<std::int32_t>(1 + rng() % 5);
            const int err = add ? BtreeAddKey(b, 1, ref, key) : BtreeDeleteKey(b, 1, ref, key);
            if (err == 0) {
                if (add) model.insert({key, ref}); else model.erase({key, ref});
            } else if (err == 10003 || err == 10004) {
                ++refused;  // the pool was too small for this operation: undone
            } else {
                ASSERT_EQ(err, add ? 10230 : 10220);
            }
            ASSERT_EQ(m.save.size(), 1u);
        }
        EXPECT_EQ(m.earlyWrites, 0);
        EXPECT_TRUE(ValidateIndex(b).empty());
        const Pairs walked = Walk(b, 1);
        EXPECT_EQ(walked, Pairs(model.begin(), model.end()));
        if (poolSize >= 8) {
            EXPECT_EQ(refused, 0);
        }
    }
}

}  // namespace
