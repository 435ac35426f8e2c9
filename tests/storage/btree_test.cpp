// The key operations over an index held in memory: the order of the
// operations' results, the shapes the tree takes, the save file's images
// and the replay after a failed step.
#include "storage/btree.h"
#include "storage/btree_pool.h"
#include "storage/btree_validate.h"
#include "btree_mem_files.h"

#include <gtest/gtest.h>

#include <cstdio>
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
    // The right leaf borrowed until the two fitted one page; the root went with the merge.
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

}  // namespace
