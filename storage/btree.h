#pragma once
// The B-tree key paths of a file block, over the files the block gives them.
// Every function returns 0 or an engine error number; the engine-level
// wrappers (ClearKey, NextKey, ...) put it into the engine status.
#include <cstdint>
#include <string_view>

#include "base/shared_types.h"
#include "storage/keypath.h"

// What the key paths need of their file block: the index file, the save file
// and the end of a changing operation. Each call returns 0 or an error number.
class BtreeFiles {
public:
    virtual ~BtreeFiles() = default;
    virtual int indexRead(std::int64_t pos, void* buf, std::int32_t n) = 0;
    virtual int indexWrite(std::int64_t pos, const void* buf, std::int32_t n) = 0;
    virtual int indexSize(std::int64_t& size) = 0;
    virtual int indexFlush() = 0;
    // The start of a changing operation (refused while the block is unusable).
    virtual int beginChange() = 0;
    // Appends a page image record; usedPart is the page as stored (count 1 to 62).
    virtual int savePageImage(int path, std::int32_t page, const std::uint8_t* usedPart) = 0;
    // Appends a header image record of a key path.
    virtual int saveHeaderImage(int path, const KeyPathDesc& before, std::int32_t restoreLink) = 0;
    virtual int saveFlush() = 0;
    // Writes the path's header into row 0 and marks it unchanged.
    virtual int writeHeader(int path) = 0;
    // The end of a changing operation: with err 0 the save file is reset and
    // the result is 0; otherwise the block is repaired and the result is
    // repairedError, or 10180 when the repair failed.
    virtual int endChange(int err, int repairedError) = 0;
};

struct BtreeBlock {
    const void* owner = nullptr;         // identifies the block's buffers in the pool
    BtreeFiles* files = nullptr;
    std::int32_t rowSize = 0;            // R, the sum of the page sizes
    std::int32_t* rowsAllocated = nullptr;
    KeyPathDesc* paths = nullptr;        // entries 1..pathCount
    int pathCount = 0;

    std::int64_t pagePos(const KeyPathDesc& d, std::int32_t page) const {
        return static_cast<std::int64_t>(page) * rowSize + d.offset;
    }
};

// Position before the first key.
int BtreeClearKey(BtreeBlock& b, int n);
// The next key after the position and its reference. When the position is not
// valid it is first rebuilt from ref and key (the last ones returned).
int BtreeNextKey(BtreeBlock& b, int n, std::int32_t& ref, IsamKeyStr& key);
// The reference of the key (the lowest among duplicates); 10200 when absent.
int BtreeFindKey(BtreeBlock& b, int n, std::int32_t& ref, std::string_view key);
// The first key equal to or greater than key, with its reference; 10210 when none.
int BtreeSearchKey(BtreeBlock& b, int n, std::int32_t& ref, IsamKeyStr& key);
// Inserts the pair; 10230 when it (or, without duplicates, the key) exists.
int BtreeAddKey(BtreeBlock& b, int n, std::int32_t ref, std::string_view key);
// Removes the pair (without duplicates, the key); 10220 when absent.
int BtreeDeleteKey(BtreeBlock& b, int n, std::int32_t ref, std::string_view key);

// The comparison of the index: key text, then on a duplicates path the
// reference (by the 32-bit difference).
int BtreeComparePair(std::string_view keyA, std::int32_t refA, std::string_view keyB, std::int32_t refB,
                     bool dupAllowed);
