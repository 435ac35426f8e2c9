#include "base/sort.h"

#include <array>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "base/codepage.h"
#include "base/messages.h"
#include "base/text.h"

namespace {

struct Slot {
    bool hasTable = false;
    std::vector<SortItem> table;  // position p (1-based) is table[p - 1]
    std::int32_t position = 0;
    std::int32_t capacity = 0;
    std::uint64_t generation = 0;  // changes whenever the slot is closed
};

std::array<Slot, SortMaxDepth + 1> g_slots;  // 1..5 used
std::int32_t g_depth = 0;
// Refused starts past the fifth: levels that accept nothing, so that their
// EndSort does not close a sort that is still in use.
std::int32_t g_inert = 0;
std::function<void()> g_hook;

SortItem EmptyItem() {
    SortItem item;
    item.ref = 0;
    item.key.clear();
    return item;
}

// Byte by byte as unsigned characters; a prefix sorts first.
bool KeyLess(const Strng40& a, const Strng40& b) {
    const std::string_view x = a.view(), y = b.view();
    const std::size_t n = std::min(x.size(), y.size());
    const int c = n ? std::memcmp(x.data(), y.data(), n) : 0;
    return c < 0 || (c == 0 && x.size() < y.size());
}

void QuickSort(std::vector<SortItem>& t, std::int32_t lo, std::int32_t hi) {
    auto at = [&t](std::int32_t p) -> SortItem& { return t[static_cast<std::size_t>(p - 1)]; };
    std::int32_t i = lo, j = hi;
    const SortItem pivot = at((lo + hi) / 2);
    do {
        while (KeyLess(at(i).key, pivot.key)) ++i;
        while (KeyLess(pivot.key, at(j).key)) --j;
        if (i <= j) {
            std::swap(at(i), at(j));
            ++i;
            --j;
        }
        if (i % 10 == 0 && g_hook) g_hook();
    } while (i <= j);
    if (lo < j) QuickSort(t, lo, j);
    if (i < hi) QuickSort(t, i, hi);
}

Slot* Current() {
    if (g_inert > 0 || g_depth == 0) return nullptr;
    return &g_slots[static_cast<std::size_t>(g_depth)];
}

void Refuse(const std::string& text) {
    MessageLine = text;
    ShowMessageLine(201);
}

} // namespace

bool StartSort(std::int32_t count) {
    if (g_depth >= SortMaxDepth) {
        ++g_inert;
        Refuse(Ansi("För många olika sorteringar pågående under samma tid. Max:") + BlankPadInt(SortMaxDepth, 2));
        return false;
    }
    ++g_depth;
    Slot& s = g_slots[static_cast<std::size_t>(g_depth)];
    s.hasTable = false;
    s.table.clear();
    s.position = 0;
    s.capacity = count;
    if (count > SortMaxItems) {
        Refuse(Ansi("Antal element för stort! Max:") + BlankPadInt(SortMaxItems, 5));
        return false;
    }
    const std::int64_t items = count > 0 ? count : 0;
    if (MemoryAvailable(65536) && MemoryAvailable(items * static_cast<std::int64_t>(sizeof(SortItem)))) {
        s.hasTable = true;
        s.table.reserve(static_cast<std::size_t>(items));
        return true;
    }
    // Without the memory the level accepts nothing, so adding cannot fail.
    Refuse(Ansi("Minnet räcker inte för sortering"));
    return false;
}

void SortAddItem(const SortItem& item) {
    Slot* s = Current();
    if (!s || !s->hasTable || s->position >= s->capacity) return;
    ++s->position;
    const auto p = static_cast<std::size_t>(s->position);
    if (s->table.size() < p) s->table.resize(p);
    s->table[p - 1] = item;
}

void DoSort() {
    Slot* s = Current();
    if (!s) return;
    s->capacity = s->position;
    s->position = 0;
    const std::int32_t n = std::min<std::int32_t>(s->capacity, static_cast<std::int32_t>(s->table.size()));
    if (n > 1) {
        // The event hook may open and end inner sorts meanwhile: sort a
        // buffer of our own and put it back only if this sort is still open.
        const std::uint64_t generation = s->generation;
        std::vector<SortItem> items = std::move(s->table);
        s->table.clear();
        QuickSort(items, 1, n);
        if (s->generation == generation) s->table = std::move(items);
    }
}

void SortNextItem(SortItem& item) {
    Slot* s = Current();
    if (!s || s->position >= s->capacity) {
        item = EmptyItem();
        return;
    }
    ++s->position;
    const auto p = static_cast<std::size_t>(s->position);
    if (p > s->table.size()) {
        item = EmptyItem();
        return;
    }
    item = s->table[p - 1];
    s->table[p - 1] = EmptyItem();
}

void EndSort() {
    if (g_inert > 0) {
        --g_inert;
        return;
    }
    if (g_depth == 0) return;
    Slot& s = g_slots[static_cast<std::size_t>(g_depth)];
    s.table.clear();
    s.table.shrink_to_fit();
    s.hasTable = false;
    s.position = 0;
    s.capacity = 0;
    ++s.generation;
    --g_depth;
}

std::int32_t SortDepth() { return g_depth; }

void SetSortEventHook(std::function<void()> hook) { g_hook = std::move(hook); }
