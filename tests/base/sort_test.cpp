/*
 * Drives the nested sort through its free functions, which keep the open levels between calls, so
 * the order StartSort, SortAddItem, DoSort, SortNextItem, EndSort matters. SortAll runs one whole
 * round in that order and Drain takes the result; tests of refusal, nesting and event hooks call
 * the steps themselves. The fixture puts in a recording message box and afterwards closes levels
 * left open and removes the hook, so that one test's state does not reach the next.
 */
#include "base/sort.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/messages.h"

namespace {

// Answers OK at once, so a refused StartSort never waits for a user. The text is copied into a
// string because the view need not outlive the call.
class RecordingBoxes : public MessageBoxes {
public:
    std::vector<std::string> texts;
    int Show(MessageBoxKind kind, std::string_view ansiText) override {
        EXPECT_EQ(kind, MessageBoxKind::Info);
        texts.emplace_back(ansiText);
        return MsgButtonOk;
    }
};

SortItem Item(std::int32_t ref, std::string_view key) {
    SortItem it;
    it.ref = ref;
    it.key = key;
    return it;
}

struct Out {
    std::int32_t ref;
    std::string key;
    bool operator==(const Out&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Out& o) { return os << o.ref << ":" << o.key; }

// Takes items until the empty one; also checks that it stays empty.
std::vector<Out> Drain() {
    std::vector<Out> out;
    for (;;) {
        // The item starts with junk in both fields, so the end is recognised only if SortNextItem
        // really clears them.
        SortItem it = Item(99, "skräp");
        SortNextItem(it);
        // Both fields must be empty to end the loop: an item such as {5, ""} has an empty key but
        // is still real. Test items therefore need a ref other than 0.
        if (it.ref == 0 && it.key.empty()) break;
        out.push_back({it.ref, it.key.str()});
    }
    SortItem again = Item(99, "skräp");
    SortNextItem(again);
    EXPECT_EQ(again.ref, 0);
    EXPECT_TRUE(again.key.empty());
    return out;
}

// A negative announce means the exact number of items. The start is checked with EXPECT because
// the ASSERT macros cannot be used in a function that returns a value.
std::vector<Out> SortAll(const std::vector<Out>& in, std::int32_t announce = -1) {
    EXPECT_TRUE(StartSort(announce < 0 ? static_cast<std::int32_t>(in.size()) : announce));
    for (const auto& o : in) SortAddItem(Item(o.ref, o.key));
    DoSort();
    auto out = Drain();
    EndSort();
    return out;
}

class Sort : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxes(&boxes);
        // A level left over from before would shift each depth the tests compare with.
        ASSERT_EQ(SortDepth(), 0);
    }
    void TearDown() override {
        while (SortDepth() > 0) EndSort();
        // The hooks hold references to locals of the test body, which are gone by now, so the hook
        // must not survive the test.
        SetSortEventHook({});
        SetMessageBoxes(nullptr);
    }
    RecordingBoxes boxes;
};

} // namespace

TEST_F(Sort, KeysCompareByteByByte) {
    EXPECT_EQ(SortAll({{1, "B"}, {2, "A"}, {3, "AB"}}),
              (std::vector<Out>{{2, "A"}, {3, "AB"}, {1, "B"}}));
    // Bytes as unsigned numbers: upper case, then lower case, then Swedish letters.
    EXPECT_EQ(SortAll({{1, Ansi("Öst")}, {2, "alfa"}, {3, "Zeta"}, {4, "Alfa"}, {5, ""}}),
              (std::vector<Out>{{5, ""}, {4, "Alfa"}, {3, "Zeta"}, {2, "alfa"}, {1, Ansi("Öst")}}));
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(Sort, EqualKeysComeOutInTheQuicksortsOrder) {
    // Not stable: a stable sort would give 2, 4, 1, 3.
    EXPECT_EQ(SortAll({{1, "B"}, {2, "A"}, {3, "B"}, {4, "A"}}),
              (std::vector<Out>{{4, "A"}, {2, "A"}, {1, "B"}, {3, "B"}}));
    // Pins the exact exchanges of the algorithm: another choice of pivot could sort correctly and
    // still fail here.
    EXPECT_EQ(SortAll({{1, "K"}, {2, "K"}, {3, "K"}}),
              (std::vector<Out>{{3, "K"}, {2, "K"}, {1, "K"}}));
}

TEST_F(Sort, FullTableOfRandomKeys) {
    // The fixed seed gives the same keys on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::vector<Out> in;
    for (int r = 1; r <= SortMaxItems; ++r) {
        std::string key;
        // Lengths 0 to 3 over three letters allow only 1 + 3 + 9 + 27 = 40 different keys.
        const int len = static_cast<int>(rng() % 4);  // short keys: many equal ones
        for (int k = 0; k < len; ++k) key += static_cast<char>('a' + rng() % 3);
        in.push_back({r, key});
    }
    const auto out = SortAll(in);
    ASSERT_EQ(out.size(), in.size());
    EXPECT_TRUE(std::is_sorted(out.begin(), out.end(), [](const Out& a, const Out& b) { return a.key < b.key; }));
    std::vector<std::int32_t> refs;
    for (const auto& o : out) {
        // Refs were handed out from 1 in input order, so ref - 1 finds the original and shows that
        // key and ref stayed together.
        EXPECT_EQ(o.key, in[static_cast<std::size_t>(o.ref - 1)].key);
        refs.push_back(o.ref);
    }
    std::sort(refs.begin(), refs.end());
    // Sorted refs that run 1, 2, 3 without a gap prove that no item was lost or delivered twice.
    for (std::size_t k = 0; k < refs.size(); ++k) ASSERT_EQ(refs[k], static_cast<std::int32_t>(k + 1));
}

TEST_F(Sort, AnnouncedCountLimitsWhatIsKept) {
    std::vector<Out> twelve;
    // Keys fall from "y" to "n", so items 11 and 12 ("o" and "n") would come out first if they had
    // been kept.
    for (int r = 1; r <= 12; ++r) twelve.push_back({r, std::string(1, static_cast<char>('z' - r))});
    const auto out = SortAll(twelve, 10);
    ASSERT_EQ(out.size(), 10u);
    for (const auto& o : out) EXPECT_LE(o.ref, 10);

    // Announcing more than is added is allowed; the unused places must not show up as empty items.
    EXPECT_EQ(SortAll({{1, "c"}, {2, "a"}, {3, "b"}}, 10),
              (std::vector<Out>{{2, "a"}, {3, "b"}, {1, "c"}}));
    EXPECT_EQ(SortAll({{1, "c"}}, 10), (std::vector<Out>{{1, "c"}}));
    EXPECT_TRUE(SortAll({}, 10).empty());
}

TEST_F(Sort, TooManyItemsIsRefused) {
    EXPECT_FALSE(StartSort(SortMaxItems + 1));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], Ansi("Antal element för stort! Max: 8192"));
    EXPECT_EQ(SortDepth(), 1);  // a level that accepts nothing
    SortAddItem(Item(1, "a"));
    DoSort();
    EXPECT_TRUE(Drain().empty());
    // A refused start still opened a level, so it needs its own EndSort like any other.
    EndSort();
    EXPECT_EQ(SortDepth(), 0);
    EXPECT_TRUE(StartSort(SortMaxItems));
    EndSort();
}

// The address space in use now, from /proc/self/status (VmSize).
long long AddressSpaceInUse() {
    // Reads word by word; the number after the label is in kB, so 2048 gives 2097152 bytes. A
    // missing field gives -1.
    std::ifstream in("/proc/self/status");
    std::string word;
    while (in >> word)
        if (word == "VmSize:") {
            long long kb = 0;
            in >> kb;
            return kb * 1024;
        }
    return -1;
}

TEST_F(Sort, ShortMemoryIsRefusedAndLaterItemsAreIgnored) {
    // Room for the table but not for 8192 items: the address-space limit is
    // set just above what the process uses, for the start only.
    boxes.texts.reserve(4);
    const long long used = AddressSpaceInUse();
    ASSERT_GT(used, 0);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
    rlimit tight = saved;
    // 200 kB is 204800 bytes, or 25 for each of 8192 items.
    tight.rlim_cur = static_cast<rlim_t>(used + 200 * 1024);
    if (saved.rlim_max != RLIM_INFINITY && tight.rlim_cur > saved.rlim_max) GTEST_SKIP() << "hard limit too low";
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    const bool started = StartSort(SortMaxItems);
    // The limit goes back before the checks, since reporting a failure needs memory too.
    ASSERT_EQ(setrlimit(RLIMIT_AS, &saved), 0);

    EXPECT_FALSE(started);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], Ansi("Minnet räcker inte för sortering"));
    EXPECT_EQ(SortDepth(), 1);
    SortAddItem(Item(1, "a"));
    SortAddItem(Item(2, "b"));
    DoSort();
    EXPECT_TRUE(Drain().empty());
    EndSort();
    EXPECT_EQ(SortDepth(), 0);
}

TEST_F(Sort, EndSortWithNothingOpenDoesNothing) {
    ASSERT_TRUE(StartSort(3));
    SortAddItem(Item(1, "a"));
    SortAddItem(Item(2, "b"));
    DoSort();
    EndSort();  // frees both untaken items
    EXPECT_EQ(SortDepth(), 0);
    EndSort();
    EXPECT_EQ(SortDepth(), 0);
    SortItem it = Item(5, "x");
    SortNextItem(it);
    EXPECT_EQ(it.ref, 0);
    EXPECT_TRUE(it.key.empty());
}

TEST_F(Sort, FiveNestedSortsAndAnInertSixth) {
    for (int level = 1; level <= SortMaxDepth; ++level) {
        ASSERT_TRUE(StartSort(2)) << level;
        // "b" goes in before "a", so the right order can only come from sorting. Refs such as 31
        // and 32 tell which level an item belongs to.
        SortAddItem(Item(level * 10 + 2, "b"));
        SortAddItem(Item(level * 10 + 1, "a"));
    }
    EXPECT_EQ(SortDepth(), 5);

    EXPECT_FALSE(StartSort(2));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], Ansi("För många olika sorteringar pågående under samma tid. Max: 5"));
    SortAddItem(Item(99, "0"));
    DoSort();
    EXPECT_TRUE(Drain().empty());
    EndSort();  // closes the refused level only
    EXPECT_EQ(SortDepth(), 5);

    for (int level = SortMaxDepth; level >= 1; --level) {
        // The outer levels have waited unsorted all this time; each must still hold just its own
        // two items.
        DoSort();
        EXPECT_EQ(Drain(), (std::vector<Out>{{level * 10 + 1, "a"}, {level * 10 + 2, "b"}})) << level;
        EndSort();
        EXPECT_EQ(SortDepth(), level - 1);
    }
}

TEST_F(Sort, EventsDuringASortMayRunAnotherSort) {
    int calls = 0;
    std::vector<Out> inner;
    SetSortEventHook([&] {
        // The count is raised before the inner sort starts, so a call of the hook from that sort
        // does not start yet another.
        if (calls++ == 0) inner = SortAll({{2, "y"}, {1, "x"}});
    });
    std::vector<Out> in;
    // Keys run from "999" down to "800", all three digits long, so byte order equals number order
    // and the refs come out as 200 down to 1.
    for (int r = 1; r <= 200; ++r) in.push_back({r, std::to_string(1000 - r)});
    const auto out = SortAll(in);
    EXPECT_GT(calls, 0);
    EXPECT_EQ(inner, (std::vector<Out>{{1, "x"}, {2, "y"}}));
    ASSERT_EQ(out.size(), 200u);
    for (std::size_t k = 0; k < out.size(); ++k) EXPECT_EQ(out[k].ref, static_cast<std::int32_t>(200 - k));
}

TEST_F(Sort, OuterSortEndedDuringItsOwnSortIsNotCorrupted) {
    // A misbehaving event handler ends the running sort and opens a new one;
    // the new sort must not receive the old items.
    bool done = false;
    SetSortEventHook([&] {
        if (done) return;
        // Set before anything else, so a further call of the hook leaves the new sort alone.
        done = true;
        EndSort();
        ASSERT_TRUE(StartSort(1));
        SortAddItem(Item(7, "ny"));
    });
    ASSERT_TRUE(StartSort(50));
    for (int r = 1; r <= 50; ++r) SortAddItem(Item(r, std::to_string(100 - r)));
    DoSort();
    // Without this the test would pass even if the hook had never run.
    ASSERT_TRUE(done);
    // The first DoSort belonged to the level that was ended; the new level still needs its own.
    DoSort();
    EXPECT_EQ(Drain(), (std::vector<Out>{{7, "ny"}}));
    EndSort();
}
