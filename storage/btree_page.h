#pragma once
// The stored layout of an index page and of its items.
//
//   0                int16  item count c (0 to 62)
//   2                int32  leftmost child page (0 in a leaf)
//   6 + (j-1)(k+9)   int32  item j: data reference
//  10 + (j-1)(k+9)   int32  item j: child page (keys between item j and j + 1)
//  14 + (j-1)(k+9)   k + 1  item j: key, a counted string of capacity k
//
// Only the used part (6 + c(k+9) bytes) is ever written; the bytes after it
// and the bytes after a key's length keep what they held.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "storage/keypath.h"

constexpr int IndexPageHead = 6;
constexpr int IndexItemSize(int k) { return k + 9; }
constexpr int IndexPageUsed(int count, int k) { return IndexPageHead + count * IndexItemSize(k); }
// Room for 62 items of the longest key, and one item more for the
// moment a full page is spread over two.
constexpr int IndexPageMaxBytes = IndexPageUsed(KeyPathItemsPerPage, 30);
static_assert(IndexPageMaxBytes == 2424);

inline std::int32_t LoadI32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                     static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}
inline void StoreI32(std::uint8_t* p, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    p[0] = static_cast<std::uint8_t>(u);
    p[1] = static_cast<std::uint8_t>(u >> 8);
    p[2] = static_cast<std::uint8_t>(u >> 16);
    p[3] = static_cast<std::uint8_t>(u >> 24);
}
inline std::int16_t LoadI16(const std::uint8_t* p) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | p[1] << 8));
}
inline void StoreI16(std::uint8_t* p, std::int16_t v) {
    const auto u = static_cast<std::uint16_t>(v);
    p[0] = static_cast<std::uint8_t>(u);
    p[1] = static_cast<std::uint8_t>(u >> 8);
}

// A view of a page's bytes with key length k. Item 0 stands for the page head:
// child(0) is the leftmost child.
class IndexPageView {
public:
    IndexPageView(std::uint8_t* bytes, int k) : p_(bytes), k_(k) {}

    int keyLength() const { return k_; }
    int itemSize() const { return IndexItemSize(k_); }
    int count() const { return LoadI16(p_); }
    void setCount(int c) { StoreI16(p_, static_cast<std::int16_t>(c)); }
    int usedSize() const { return IndexPageUsed(count(), k_); }
    bool isLeaf() const { return child(0) == 0; }

    std::uint8_t* item(int j) { return p_ + IndexPageHead + (j - 1) * itemSize(); }
    const std::uint8_t* item(int j) const { return p_ + IndexPageHead + (j - 1) * itemSize(); }

    std::int32_t ref(int j) const { return LoadI32(item(j)); }
    void setRef(int j, std::int32_t r) { StoreI32(item(j), r); }
    std::int32_t child(int j) const { return j == 0 ? LoadI32(p_ + 2) : LoadI32(item(j) + 4); }
    void setChild(int j, std::int32_t c) {
        if (j == 0)
            StoreI32(p_ + 2, c);
        else
            StoreI32(item(j) + 4, c);
    }
    // The key's length byte is checked when the page is read, so it is at most k.
    std::string_view key(int j) const {
        const std::uint8_t* it = item(j) + 8;
        return std::string_view(reinterpret_cast<const char*>(it + 1), it[0]);
    }

    std::uint8_t* bytes() { return p_; }

private:
    std::uint8_t* p_;
    int k_;
};

// Checks a page as read from the index file: its count, the length byte of
// every key, and its children (all 0 in a leaf, all within 1..allocated in an
// inner page). Returns 0 or 10170.
int IndexPageCheck(const std::uint8_t* bytes, int k, std::int32_t allocated);
