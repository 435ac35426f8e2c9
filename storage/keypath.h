#pragma once
// A key path of an index file: its stored header and its in-memory state.
#include <cstddef>
#include <cstdint>

constexpr int KeyPathItemsPerPage = 62;   // every index file this system creates
constexpr int KeyPathMinItems = 31;       // every page but the root holds at least this many
constexpr int KeyPathMaxDepth = 8;        // enough for every tree 32-bit references can fill

// Page size of a key path with key length k: 62 items of k + 9 bytes and a 6-byte page head.
constexpr std::int32_t KeyPathPageSize(int k) { return (k + 9) * KeyPathItemsPerPage + 6; }

#pragma pack(push, 1)
// Row 0 of the index file holds one of these at each path's offset.
struct KeyPathHeader {
    std::int32_t firstFree;     // most recently released page, -1 when none
    std::int32_t freeCount;
    std::int32_t allocated;     // highest page number handed out
    std::int32_t pageSize;
    std::int32_t root;          // 0 for an empty tree
    std::uint8_t dupAllowed;    // 1 yes, 0 no
    std::uint8_t reserved;      // written as 0
    std::int32_t keyCount;
    std::int16_t itemsPerPage;  // 62; a stored 0 is read as 62
};
#pragma pack(pop)
static_assert(sizeof(KeyPathHeader) == 28);
static_assert(offsetof(KeyPathHeader, freeCount) == 4);
static_assert(offsetof(KeyPathHeader, allocated) == 8);
static_assert(offsetof(KeyPathHeader, pageSize) == 12);
static_assert(offsetof(KeyPathHeader, root) == 16);
static_assert(offsetof(KeyPathHeader, dupAllowed) == 20);
static_assert(offsetof(KeyPathHeader, reserved) == 21);
static_assert(offsetof(KeyPathHeader, keyCount) == 22);
static_assert(offsetof(KeyPathHeader, itemsPerPage) == 26);

// One level of a path's position: a page and an item index in it (0 = before item 1).
struct KeyPathLevel {
    std::int32_t page = 0;
    int index = 0;
};

// The in-memory state of one key path (entries 1..n of a file block's header states).
struct KeyPathDesc {
    // Copy of the stored header.
    std::int32_t keyCount = 0;
    std::int32_t firstFree = -1;
    std::int32_t freeCount = 0;
    std::int32_t allocated = 0;
    std::int32_t pageSize = 0;
    std::int32_t root = 0;
    int itemsPerPage = KeyPathItemsPerPage;
    bool dupAllowed = false;

    bool headerChanged = false;
    bool lastFromFreeChain = false;

    int keyLength = 0;          // 1 to 30, derived from the page size
    std::int32_t offset = 0;    // of the path in the index row

    // Current position; depth 0 stands before the first key.
    int depth = 0;
    KeyPathLevel level[KeyPathMaxDepth];
    bool positionValid = false;

    void clearPosition() { depth = 0; positionValid = false; }
};

// The header CreateFileBlock writes for a new path of key length k.
KeyPathHeader KeyPathHeaderFresh(int k, bool dupAllowed);

// Takes a stored header into desc (keeps desc.offset, clears the position):
// 0 when it fits, else 10122 (more than 62 items per page), 10120 (the page
// size gives no whole key length) or 10121 (key length outside 1 to 30).
// A header whose items per page are not 62 after the 0 -> 62 rule is refused
// with 10122 too, as the pages of such a file could not be read.
int KeyPathDescLoad(const KeyPathHeader& h, KeyPathDesc& desc);

// The stored form of desc's header fields.
KeyPathHeader KeyPathDescHeader(const KeyPathDesc& desc);
