#pragma once
// File blocks: a record file of fixed-length records, an index file of key
// paths and a save file that journals each change while it is being made.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/shared_types.h"
#include "storage/file_layer.h"
#include "storage/keypath.h"

constexpr std::uint32_t FileBlockMark = 0x11195851;
constexpr int DataHeaderSize = 21;

#pragma pack(push, 1)
// The first 21 bytes of record 0 of a record file.
struct DataHeader {
    std::int32_t firstFree;  // most recently deleted record, -1 when none
    std::int32_t freeCount;
    std::int32_t allocated;  // highest record number handed out
    std::int32_t recLen;
    std::int32_t keyPaths;   // only the low byte is read back
    std::uint8_t marker;     // update marker, always 0
};
#pragma pack(pop)
static_assert(sizeof(DataHeader) == DataHeaderSize);
static_assert(offsetof(DataHeader, freeCount) == 4);
static_assert(offsetof(DataHeader, allocated) == 8);
static_assert(offsetof(DataHeader, recLen) == 12);
static_assert(offsetof(DataHeader, keyPaths) == 16);
static_assert(offsetof(DataHeader, marker) == 20);

// One open file block.
struct FileBlockRec {
    std::uint32_t mark = 0;        // FileBlockMark while open
    IsamFileRec datFile;           // record file
    IsamFileRec ixFile;            // index file (open only when keyPathCount > 0)
    IsamFileRec diaFile;           // save file, open as long as the block
    int keyPathCount = 0;          // 0 to 100
    std::int32_t rowSize = 0;      // index row: the sum of the page sizes
    std::int32_t rowsAllocated = 0;
    // Header states, entries 0 to keyPathCount. Entry 0 is the record file:
    // firstFree, freeCount, allocated, pageSize holding the record length L,
    // headerChanged, lastFromFreeChain. Entries 1 to n are the key paths.
    std::vector<KeyPathDesc> keyPaths;
    bool saveMode = true;
    // Set when a repair failed or the save file could not be reset: the save
    // file may hold an undo that no later change may append to or discard.
    bool broken = false;
    std::int64_t saveLen = 1;      // end of the save file: where the next image goes
    // Images appended since the last flush, not yet written: they go to the
    // save file in one write, just before it is flushed.
    std::vector<unsigned char> savePending;

    std::int32_t recLen() const { return keyPaths.empty() ? 0 : keyPaths[0].pageSize; }
};
using FileBlockPtr = FileBlockRec*;

// The open blocks in the order they were opened.
extern std::vector<FileBlockRec*> OpenFileBlocks;

// True when fb is in OpenFileBlocks and carries the identity mark; otherwise
// error 10445 and false. A stale handle is never dereferenced.
bool CheckFileBlock(const FileBlockRec* fb);

// Hooks of the index side, called with the block as owner.
struct IndexHooks {
    // Drops every page buffer of the block without writing it.
    void (*dropBlockBuffers)(const void* owner) = nullptr;
};
void SetIndexHooks(const IndexHooks& hooks);
const IndexHooks& CurrentIndexHooks();

// File position of page `page` of key path `path`.
inline std::int64_t PagePos(const FileBlockRec& fb, int path, std::int32_t page) {
    return static_cast<std::int64_t>(page) * fb.rowSize + fb.keyPaths[static_cast<std::size_t>(path)].offset;
}

// Writes the record file's header from entry 0 (marker 0) and marks it unchanged.
void WriteDataHeader(FileBlockRec& fb);
// Writes key path `path`'s header into row 0 and marks it unchanged.
void WriteKeyPathHeader(FileBlockRec& fb, int path);

// Engine-level file block and record operations. Each starts from a cleared
// status and reports through it; the entry checks of the public interface
// wrap them. Names are at most 255 bytes.
namespace isam_engine {
void CreateFileBlock(std::string_view name, int recLen, int keyPathCount, const KeyPathSpecs& specs);
void DeleteFileBlock(std::string_view name);
void OpenFileBlock(FileBlockPtr& fb, std::string_view name);
// As above; a block whose record length is not expectedRecLen (0: any) is
// refused with 10010 before its save file is looked at.
void OpenFileBlock(FileBlockPtr& fb, std::string_view name, int expectedRecLen);
void CloseFileBlock(FileBlockPtr& fb);
void AddRec(FileBlockPtr fb, std::int32_t& ref, const void* buffer);
void GetRec(FileBlockPtr fb, std::int32_t ref, void* buffer);
void PutRec(FileBlockPtr fb, std::int32_t ref, const void* buffer);
void DeleteRec(FileBlockPtr fb, std::int32_t ref);
std::int32_t UsedRecs(FileBlockPtr fb);
std::int32_t FileLen(FileBlockPtr fb);
}  // namespace isam_engine
