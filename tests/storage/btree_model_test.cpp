// Thousands of random adds and deletes on a file block with six key paths,
// checked after every step against a multiset of (key, reference) pairs by a
// full walk, by finds and by the validator; the block is closed and reopened
// midway.
#include "storage/btree_keys.h"
#include "storage/btree_pool.h"
#include "storage/btree_validate.h"
#include "storage/file_block.h"
#include "storage/file_layer_double.h"
#include "storage/isam_status.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The engine-level operations, below the public checks.
using namespace isam_engine;

namespace {

// Drives the engine's key operations and a sorted in-memory model side by side, and fails at the
// first difference. Each step picks a path, calls AddKey or DeleteKey, works out from the model
// which status must follow, and changes the model only where the engine should have accepted. The
// model sorts with the engine's own comparison, so walking both in parallel compares order as well
// as content. One seeded generator supplies operations, keys and lookups alike, so a run can be
// repeated, but an extra draw anywhere changes all that follows.
struct PairLess {
    bool operator()(const std::pair<std::string, std::int32_t>& a, const std::pair<std::string, std::int32_t>& b) const {
        const int c = CompareKeyTextForModel(a.first, b.first);
        return c != 0 ? c < 0 : a.second < b.second;
    }
    // Both references are passed as 0, leaving the key text to decide; operator() then breaks ties
    // by ascending reference.
    static int CompareKeyTextForModel(const std::string& a, const std::string& b) {
        return BtreeComparePair(a, 0, b, 0, false);
    }
};
using Model = std::multiset<std::pair<std::string, std::int32_t>, PairLess>;

struct PathSpec {
    int k;
    bool dup;
};
// Path n is described by Paths[n - 1]. Each key length appears once with duplicates and once
// without.
const PathSpec Paths[] = {{1, true}, {1, false}, {18, true}, {18, false}, {30, true}, {30, false}};
constexpr int PathCount = 6;

class BtreeModelTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        // Set before the block is created, so that its files go to fs.
        SetFileLayer(&fs);
        ASSERT_EQ(PagePoolCreate(GetParam()), GetParam());
        KeyPathSpecs specs{};
        for (int i = 0; i < PathCount; ++i) {
            specs.forPath(i + 1).keyLength = static_cast<std::uint8_t>(Paths[i].k);
            specs.forPath(i + 1).allowDuplicates = Paths[i].dup ? 1 : 0;
        }
        CreateFileBlock(name, 21, PathCount, specs);
        ASSERT_TRUE(IsamSuccess) << IsamError;
        OpenFileBlock(fb, name);
        ASSERT_TRUE(IsamSuccess) << IsamError;
    }
    void TearDown() override {
        // fb is still null if SetUp stopped before the open. The block is closed while the pool
        // and the file layer are still in place.
        if (fb) CloseFileBlock(fb);
        PagePoolFree();
        SetFileLayer(nullptr);
    }

    void Reopen() {
        CloseFileBlock(fb);
        ASSERT_TRUE(IsamSuccess) << IsamError;
        OpenFileBlock(fb, name);
        ASSERT_TRUE(IsamSuccess) << IsamError;
    }

    std::string RandomKey(int k) {
        static const char alphabet[] = "AB a\xC5\xC4\xD6\xE5\x84\x86\x94\x8F";
        const int maxLen = std::min(k, 6 + static_cast<int>(rng() % 25));
        // Length 0 is possible, so empty keys are tested too. With k = 1 there are at most 13
        // different keys (the empty one and 12 single characters), which keeps path 2 tiny and its
        // adds often refused.
        const int len = static_cast<int>(rng() % static_cast<unsigned>(maxLen + 1));
        std::string s;
        for (int i = 0; i < len; ++i) s += alphabet[rng() % (sizeof alphabet - 1)];
        return s;
    }

    // The whole path by ClearKey and NextKey.
    void CheckWalk(int n, const Model& m) {
        ClearKey(fb, n);
        ASSERT_TRUE(IsamSuccess);
        std::int32_t ref = 0;
        IsamKeyStr key;
        key.clear();
        auto it = m.begin();
        for (;;) {
            // ref and key go back in as the last call left them: they hold the position from which
            // the walk continues.
            NextKey(fb, n, ref, key);
            if (!IsamSuccess) break;
            ASSERT_NE(it, m.end()) << "path " << n << ": more keys than the model";
            ASSERT_EQ(key.str(), it->first) << "path " << n;
            ASSERT_EQ(ref, it->second) << "path " << n;
            ++it;
        }
        // The loop ends on any failure; only 10250, the end of the path, is accepted.
        ASSERT_EQ(IsamError, 10250);
        ASSERT_EQ(it, m.end()) << "path " << n << ": fewer keys than the model";
    }

    void CheckFinds(int n, const Model& m, const std::string& touched) {
        for (const std::string& k : {touched, RandomKey(Paths[n - 1].k)}) {
            std::int32_t ref = -1;
            FindKey(fb, n, ref, k);
            // INT_MIN sorts before every stored reference, so this lands on the key's first pair,
            // the one FindKey must return among duplicates.
            auto lb = m.lower_bound({k, INT_MIN});
            if (lb != m.end() && lb->first == k) {
                ASSERT_TRUE(IsamSuccess) << IsamError;
                ASSERT_EQ(ref, lb->second);
            } else {
                ASSERT_EQ(IsamError, 10200);
            }
            IsamKeyStr sk(k);
            SearchKey(fb, n, ref, sk);
            // SearchKey accepts the next larger key, so it fails only when the model has nothing
            // at or after k.
            if (lb == m.end()) {
                ASSERT_EQ(IsamError, 10210);
            } else {
                ASSERT_TRUE(IsamSuccess) << IsamError;
                ASSERT_EQ(sk.str(), lb->first);
                ASSERT_EQ(ref, lb->second);
            }
        }
    }

    void CheckValid() {
        // The finds before may have left an expected error such as 10210 in the status.
        ClearIsamStatus();
        FileBlockIndexFiles files(*fb);
        BtreeBlock b = BtreeBlockOf(*fb, files);
        const std::vector<std::string> faults = ValidateIndex(b);
        ASSERT_TRUE(faults.empty()) << faults.front();
        ClearIsamStatus();
    }

    // One random add or delete on path n; addShare in percent. The full walk
    // can be left to every few steps where the tree holds thousands of pairs.
    void Step(int n, Model& m, int addShare, bool walk = true) {
        const PathSpec& p = Paths[n - 1];
        std::string key;
        std::int32_t ref;
        const bool add = static_cast<int>(rng() % 100) < addShare;
        const bool existing = !m.empty() && rng() % 4 == 0;
        // A quarter of the adds repeat a stored pair and must be refused. Deletes aim at a stored
        // pair in 1/4 + 3/4 * 7/8 = 29/32 of cases, the rest at a random key. An empty model
        // always takes the other branch, so the modulo by its size never divides by zero.
        if (existing || (!add && !m.empty() && rng() % 8 != 0)) {
            auto it = m.begin();
            std::advance(it, static_cast<long>(rng() % m.size()));
            // A copy, because the erase below destroys the model's string while CheckFinds still
            // needs the key.
            key = it->first;
            ref = existing && add ? it->second : (add ? static_cast<std::int32_t>(1 + rng() % 1000000) : it->second);
        } else {
            key = RandomKey(p.k);
            ref = static_cast<std::int32_t>(1 + rng() % 1000000);
        }
        if (add) {
            AddKey(fb, n, ref, key);
            // With ("A", 5) stored, adding ("A", 6) succeeds on a duplicates path but gives 10230
            // on a unique one.
            bool exists = p.dup ? m.count({key, ref}) > 0 : m.lower_bound({key, INT_MIN}) != m.end() &&
                                                                  m.lower_bound({key, INT_MIN})->first == key;
            if (exists) {
                ASSERT_EQ(IsamError, 10230) << "path " << n;
            } else {
                ASSERT_TRUE(IsamSuccess) << "path " << n << " error " << IsamError;
                m.insert({key, ref});
            }
        } else {
            DeleteKey(fb, n, ref, key);
            // A unique path deletes by key alone, whatever ref says. lower_bound may stop at a
            // larger key, hence the comparison that follows.
            auto it = p.dup ? m.find({key, ref}) : m.lower_bound({key, INT_MIN});
            if (it != m.end() && it->first == key) {
                ASSERT_TRUE(IsamSuccess) << "path " << n << " error " << IsamError;
                m.erase(it);
            } else {
                ASSERT_EQ(IsamError, 10220) << "path " << n;
            }
        }
        // Holds after refused operations too, which must leave the count alone.
        ASSERT_EQ(fb->keyPaths[static_cast<std::size_t>(n)].keyCount, static_cast<std::int32_t>(m.size()));
        if (walk) {
            ASSERT_NO_FATAL_FAILURE(CheckWalk(n, m));
        }
        ASSERT_NO_FATAL_FAILURE(CheckFinds(n, m, key));
    }

    int Depth(int n) {
        const KeyPathDesc& d = fb->keyPaths[static_cast<std::size_t>(n)];
        // The depth of the leftmost branch.
        int depth = 0;
        std::int32_t page = d.root;
        ClearIsamStatus();
        FileBlockIndexFiles files(*fb);
        std::vector<std::uint8_t> buf(IndexPageMaxBytes);
        // A leaf has 0 as its leftmost child, which ends the descent; an empty tree has root 0 and
        // depth 0. The limit of 10 stops a damaged tree from looping.
        while (page != 0 && depth < 10) {
            files.indexRead(PagePos(*fb, n, page), buf.data(), d.pageSize);
            page = IndexPageView(buf.data(), d.keyLength).child(0);
            ++depth;
        }
        return depth;
    }

    // The engine keeps using this object until TearDown resets the layer, so it must live as long
    // as the fixture.
    FileLayerDouble fs;
    const std::string name = "/d/MODEL";
    FileBlockPtr fb = nullptr;
    std::mt19937 rng{20240416u + static_cast<unsigned>(GetParam())};
};

TEST_P(BtreeModelTest, RandomAddsAndDeletesOnSixPaths) {
    // One extra element, so that the path number is the index; element 0 stays empty.
    std::vector<Model> models(PathCount + 1);
    const int steps = 4000;
    for (int s = 0; s < steps; ++s) {
        if (s == steps / 2) {
            ASSERT_NO_FATAL_FAILURE(Reopen());
            for (int n = 1; n <= PathCount; ++n) ASSERT_NO_FATAL_FAILURE(CheckWalk(n, models[static_cast<std::size_t>(n)]));
        }
        const int n = 1 + static_cast<int>(rng() % PathCount);
        // Grows the trees for the first 2666 steps, then shrinks them.
        ASSERT_NO_FATAL_FAILURE(Step(n, models[static_cast<std::size_t>(n)], s < steps * 2 / 3 ? 70 : 35));
        ASSERT_NO_FATAL_FAILURE(CheckValid());
    }
    // Read while the block is still open, so this is the file's size between operations, not just
    // after closing.
    EXPECT_EQ(fs.Contents(name + ".DIA").size(), 1u);
}

// One path grown to three levels and emptied again, so that inner pages
// split, spill, borrow and merge.
TEST_P(BtreeModelTest, DeepTreeGrowsAndShrinks) {
    const int n = 3;  // key length 18, duplicates
    Model m;
    int s = 0;
    // Every step is checked by finds and the key count; every 25th by a full
    // walk and the validator, which keeps the run short under the sanitizers.
    auto step = [&](int addShare) {
        const bool full = ++s % 25 == 0;
        ASSERT_NO_FATAL_FAILURE(Step(n, m, addShare, full));
        if (full) {
            ASSERT_NO_FATAL_FAILURE(CheckValid());
        }
    };
    while (Depth(n) < 3) ASSERT_NO_FATAL_FAILURE(step(90));
    // The tree now holds at least 2047 pairs: 64 leaves of 31 or more, plus 63 in the pages above.
    ASSERT_NO_FATAL_FAILURE(Reopen());
    ASSERT_NO_FATAL_FAILURE(CheckWalk(n, m));
    for (int i = 0; i < 300; ++i) ASSERT_NO_FATAL_FAILURE(step(50));
    while (!m.empty()) ASSERT_NO_FATAL_FAILURE(step(10));
    ASSERT_NO_FATAL_FAILURE(CheckWalk(n, m));
    ASSERT_NO_FATAL_FAILURE(CheckValid());
    const KeyPathDesc& d = fb->keyPaths[n];
    EXPECT_EQ(d.root, 0);
    // Emptied pages stay allocated and go to the free chain, so every page must be counted there.
    EXPECT_EQ(d.freeCount, d.allocated);
}

// With 8 buffers the deep tree cannot fit in the pool, so pages must be replaced and read again;
// 200 leaves far more room.
INSTANTIATE_TEST_SUITE_P(Pools, BtreeModelTest, ::testing::Values(8, 200),
                         [](const ::testing::TestParamInfo<int>& i) { return "pool" + std::to_string(i.param); });

}  // namespace
