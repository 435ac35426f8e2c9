// Randomly damaged record, index and save files: every open and every record
// and key operation afterwards either works or fails with an error number;
// none reads or writes outside its buffers (the sanitizer build runs this too)
// and none hangs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "storage/btree_keys.h"
#include "storage/btree_pool.h"
#include "tests/storage/block_fixture.h"

using namespace blocktest;

namespace {

constexpr int RecLen = 24;
constexpr int K1 = 30, K2 = 3;  // key lengths: path 1 with duplicates, path 2 without

class DamagedBlockTest : public BlockTest {
protected:
    void SetUp() override {
        BlockTest::SetUp();
        ASSERT_EQ(PagePoolCreate(16), 16);
        CreateFileBlock("/d/Z", RecLen, 2, Specs({{K1, 1}, {K2, 0}}));
        FileBlockPtr fb = Open("/d/Z");
        ASSERT_TRUE(IsamSuccess) << IsamError;
        // A few hundred keys: trees of two levels with spilt and split pages.
        for (int i = 0; i < 600; ++i) {
            std::int32_t ref = 0;
            AddRec(fb, ref, Rec(RecLen, "r").data());
            AddKey(fb, 1, ref, std::to_string(rng() % 100000));
            AddKey(fb, 2, ref, std::to_string(i));
        }
        for (int i = 1; i < 600; i += 3) {
            DeleteRec(fb, i);
            DeleteKey(fb, 2, i, std::to_string(i - 1));
        }
        ASSERT_TRUE(IsamSuccess) << IsamError;
        CloseFileBlock(fb);
        dat = fs.Contents("/d/Z.DAT");
        ix = fs.Contents("/d/Z.IX");
    }
    void TearDown() override {
        BlockTest::TearDown();
        PagePoolFree();
    }

    // Random bytes of a save file: header images and page images.
    std::string RandomSaveFile() {
        std::string s(1, '\0');
        for (int j = 1 + static_cast<int>(rng() % 3); j > 0; --j) {
            if (rng() % 2) {
                s += I16(1000) + I16(static_cast<std::int16_t>(rng() % 3));
                for (int b = 0; b < 32; ++b) s += static_cast<char>(rng() % 4 == 0 ? rng() : 0);
            } else {
                const int c = 1 + static_cast<int>(rng() % 62);
                const int path = 1 + static_cast<int>(rng() % 2);
                s += I16(static_cast<std::int16_t>(c)) + I16(static_cast<std::int16_t>(path)) + I16(0);
                for (int b = 0; b < c * ((path == 1 ? K1 : K2) + 9); ++b) s += static_cast<char>(rng());
                s += I32(static_cast<std::int32_t>(1 + rng() % 30)) +
                     I32(rng() % 3 == 0 ? 0 : static_cast<std::int32_t>(rng() % 40));
            }
        }
        return s;
    }

    // Every key and record operation once or more on an opened damaged block.
    void Exercise(FileBlockPtr b) {
        for (int p = 1; p <= 2; ++p) {
            const std::size_t k = p == 1 ? K1 : K2;
            ClearKey(b, p);
            IsamKeyStr key{};
            std::int32_t ref = 0;
            for (int n = 0; n < 1000; ++n) {
                NextKey(b, p, ref, key);
                if (!IsamSuccess) {
                    EXPECT_NE(IsamError, 0);
                    break;
                }
            }
            for (int q = 0; q < 10; ++q) {
                const std::string text = std::to_string(rng() % 100000).substr(0, k);
                FindKey(b, p, ref, text);
                IsamKeyStr searched(text);
                SearchKey(b, p, ref, searched);
                AddKey(b, p, 1000 + q, text);
                if (!IsamSuccess) {
                    EXPECT_NE(IsamError, 0);
                }
                DeleteKey(b, p, 997 + q, text);
                NextKey(b, p, ref, key);
            }
        }
        std::string buf(RecLen, '\0');
        for (int q = 0; q < 5; ++q) {
            std::int32_t ref = 0;
            AddRec(b, ref, Rec(RecLen, "x").data());
            DeleteRec(b, static_cast<std::int32_t>(1 + rng() % 700));
            GetRec(b, static_cast<std::int32_t>(rng() % 700), buf.data());
        }
    }

    // A byte of one of the fields that steer a walk: a page's item count or
    // leftmost child, or an item's child page or key length.
    std::size_t PageField(std::size_t ixSize) {
        const std::size_t row = static_cast<std::size_t>(KeyPathPageSize(K1) + KeyPathPageSize(K2));
        const std::size_t page = 1 + rng() % (ixSize / row - 1);
        const bool first = rng() % 4 != 0;
        const std::size_t k = first ? K1 : K2;
        const std::size_t at = page * row + (first ? 0 : static_cast<std::size_t>(KeyPathPageSize(K1)));
        const std::size_t item = 6 + (rng() % 62) * (k + 9);
        switch (rng() % 4) {
            case 0: return at + rng() % 2;              // item count
            case 1: return at + 2 + rng() % 4;          // leftmost child
            case 2: return at + item + 4 + rng() % 4;   // child of an item
            default: return at + item + 8;              // key length of an item
        }
    }

    std::mt19937 rng{20261221};
    std::string dat, ix;
};

TEST_F(DamagedBlockTest, EveryOperationWorksOrFailsWithAnError) {
    const std::size_t secondHeader = static_cast<std::size_t>(KeyPathPageSize(K1));
    int opened = 0;
    for (int it = 0; it < 1500; ++it) {
        std::string d = dat, x = ix, s(1, '\0');
        const int which = static_cast<int>(rng() % 4);
        if (which == 3) {
            s = RandomSaveFile();
        } else {
            for (int f = 1 + static_cast<int>(rng() % 6); f > 0; --f) {
                if (which == 0) {
                    d[rng() % 100] = static_cast<char>(rng());  // the header and the first records
                } else if (which == 1) {
                    x[rng() % 28 + (rng() % 2 ? 0 : secondHeader)] = static_cast<char>(rng());  // key path headers
                } else {
                    x[PageField(x.size())] = static_cast<char>(rng());
                }
            }
        }
        fs.SetContents("/d/Z.DAT", d);
        fs.SetContents("/d/Z.IX", x);
        fs.SetContents("/d/Z.DIA", s);
        FileBlockPtr b = Open("/d/Z");
        if (!b) {
            EXPECT_NE(IsamError, 0) << it;
            continue;
        }
        ++opened;
        // The record buffers are RecLen bytes, as a caller's are; and a damaged
        // count can make the engine grow a file to gigabytes (sparse on a disk,
        // not in the in-memory double). Such blocks are only opened and closed.
        const bool huge = b->recLen() != RecLen || b->keyPaths[0].allocated > 5000 ||
                          b->keyPaths[1].allocated > 5000 || b->keyPaths[2].allocated > 5000;
        if (!huge) Exercise(b);
        CloseFileBlock(b);
    }
    EXPECT_GT(opened, 500);  // most damages still open: the operations were reached
}

// Found by fuzzing (minimised): a key path whose header counts no pairs over
// a tree that holds some. Taking a pair out would make the count -1, which no
// open accepts: the change is refused and undone, and the block opens again.
TEST_F(DamagedBlockTest, AKeyCountBelowThePairsRefusesTheDeleteAndTheBlockStillOpens) {
    const std::size_t secondHeader = static_cast<std::size_t>(KeyPathPageSize(K1));
    std::string x = ix;
    x.replace(secondHeader + 22, 4, I32(0));
    fs.SetContents("/d/Z.IX", x);
    FileBlockPtr fb = Open("/d/Z");
    ASSERT_TRUE(IsamSuccess) << IsamError;
    std::int32_t ref = 0;
    FindKey(fb, 2, ref, "1");
    ASSERT_TRUE(IsamSuccess) << IsamError;
    DeleteKey(fb, 2, ref, "1");
    EXPECT_FALSE(IsamSuccess);
    EXPECT_EQ(IsamError, 10004);  // repaired: nothing of the change stays
    std::int32_t again = 0;
    FindKey(fb, 2, again, "1");
    EXPECT_TRUE(IsamSuccess) << IsamError;
    EXPECT_EQ(again, ref);
    CloseFileBlock(fb);
    EXPECT_EQ(fs.Contents("/d/Z.IX"), x);
    fb = Open("/d/Z");
    EXPECT_TRUE(IsamSuccess) << IsamError;
}

}  // namespace
