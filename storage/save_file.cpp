#include "storage/save_file.h"

#include <cstring>
#include <new>
#include <vector>

#include "storage/isam_status.h"

namespace {

void PutI16(unsigned char* p, std::int16_t v) { std::memcpy(p, &v, 2); }
void PutI32(unsigned char* p, std::int32_t v) { std::memcpy(p, &v, 4); }
std::int16_t GetI16(const unsigned char* p) {
    std::int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
std::int32_t GetI32(const unsigned char* p) {
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

} // namespace

bool SaveBeginChange(FileBlockRec& fb) {
    if (!fb.broken) return true;
    IsamSetError(IsamErrRepairFailed);
    return false;
}

namespace {

// Writes the pending images at the end of the save file. They are dropped
// even when the write fails: a failed write ends the operation, as a failed
// append would.
void WritePending(FileBlockRec& fb) {
    if (fb.savePending.empty()) return;
    IsamWriteAt(fb.diaFile, fb.saveLen, fb.savePending.size(), fb.savePending.data());
    if (IsamSuccess) fb.saveLen += static_cast<std::int64_t>(fb.savePending.size());
    fb.savePending.clear();
}

} // namespace

void SaveAppend(FileBlockRec& fb, const void* bytes, std::size_t n) {
    if (!IsamSuccess || n == 0) return;
    const auto* p = static_cast<const unsigned char*>(bytes);
    try {
        fb.savePending.insert(fb.savePending.end(), p, p + n);
        return;
    } catch (const std::bad_alloc&) {
    }
    // Without memory to gather them the bytes go out at once, after the earlier ones.
    WritePending(fb);
    if (!IsamSuccess) return;
    IsamWriteAt(fb.diaFile, fb.saveLen, n, bytes);
    if (IsamSuccess) fb.saveLen += static_cast<std::int64_t>(n);
}

void SaveHeaderImage(FileBlockRec& fb, int path, const KeyPathDesc& before, std::int32_t restoreLink,
                     std::int32_t overwrittenRec) {
    unsigned char rec[SaveHeaderImageSize] = {};
    PutI16(rec, SaveTagHeader);
    PutI16(rec + 2, static_cast<std::int16_t>(path));
    if (path == 0) {
        PutI32(rec + 4, before.firstFree);
        PutI32(rec + 8, before.freeCount);
        PutI32(rec + 12, before.allocated);
        PutI32(rec + 16, before.pageSize);
        PutI32(rec + 20, fb.keyPathCount);
        // The first of the eight spare bytes: the record whose first four
        // bytes this change overwrites, so that the repair can make it live again.
        PutI32(rec + 24, overwrittenRec);
    } else {
        const KeyPathHeader h = KeyPathDescHeader(before);
        std::memcpy(rec + 4, &h, sizeof h);
    }
    PutI32(rec + 32, restoreLink);
    SaveAppend(fb, rec, sizeof rec);
}

void SavePageImage(FileBlockRec& fb, int path, std::int32_t page, const void* storedPage) {
    if (!IsamSuccess) return;
    const auto* src = static_cast<const unsigned char*>(storedPage);
    const int c = GetI16(src);
    if (path < 1 || path > fb.keyPathCount || c < 1 || c > KeyPathItemsPerPage) {
        // A page without items has no image form: its tag would be 0.
        IsamSetError(IsamErrRepairFailed);
        return;
    }
    const std::size_t itemsLen = static_cast<std::size_t>(c) * static_cast<std::size_t>(fb.keyPaths[path].keyLength + 9);
    // Built on the stack (a page holds at most 62 items of 39 bytes).
    const std::size_t n = 14 + itemsLen;
    unsigned char stack[14 + KeyPathItemsPerPage * 39];
    std::vector<unsigned char> heap;
    unsigned char* rec = stack;
    if (n > sizeof stack) {
        heap.resize(n);
        rec = heap.data();
    }
    PutI16(rec, static_cast<std::int16_t>(c));
    PutI16(rec + 2, static_cast<std::int16_t>(path));
    PutI16(rec + 4, 0);
    std::memcpy(rec + 6, src + 6, itemsLen);
    PutI32(rec + 6 + itemsLen, page);
    std::memcpy(rec + 10 + itemsLen, src + 2, 4);
    SaveAppend(fb, rec, n);
}

void SaveFlush(FileBlockRec& fb) {
    if (!IsamSuccess) return;
    WritePending(fb);
    if (IsamSuccess) IsamFlush(fb.diaFile);
}

void ResetSaveFile(FileBlockRec& fb) {
    fb.savePending.clear();
    IsamWriteAt(fb.diaFile, 1, 0, nullptr);
    if (IsamSuccess) IsamFlush(fb.diaFile);
    if (IsamSuccess) {
        fb.saveLen = 1;
    } else {
        fb.broken = true;
    }
}

namespace {

// Replays one header image; false when it does not fit the block.
bool ReplayHeader(FileBlockRec& fb, const unsigned char* rest) {
    const int path = GetI16(rest);
    const unsigned char* img = rest + 2;
    const std::int32_t link = GetI32(rest + 30);
    if (path == 0) {
        const std::int32_t firstFree = GetI32(img);
        const std::int32_t freeCount = GetI32(img + 4);
        const std::int32_t allocated = GetI32(img + 8);
        const std::int32_t recLen = GetI32(img + 12);
        const std::int32_t keyPaths = GetI32(img + 16);
        const std::int32_t overwritten = GetI32(img + 20);
        if (recLen != fb.recLen() || keyPaths != fb.keyPathCount || allocated < 0 || freeCount < 0 ||
            freeCount > allocated || firstFree < -1 || firstFree == 0 || firstFree > allocated)
            return false;
        if (overwritten < 0 || overwritten > allocated) return false;
        const std::int64_t len = recLen;
        if (link != SaveNoRestoreLink) {
            if (firstFree < 1 || link < -1 || link == 0 || link > allocated) return false;
            IsamWriteAt(fb.datFile, firstFree * len, 4, &link);
        }
        if (overwritten != 0 && IsamSuccess) {
            const std::int32_t live = 0;
            IsamWriteAt(fb.datFile, overwritten * len, 4, &live);
        }
        if (!IsamSuccess) return false;
        KeyPathDesc& d = fb.keyPaths[0];
        d.firstFree = firstFree;
        d.freeCount = freeCount;
        d.allocated = allocated;
        d.lastFromFreeChain = false;
        WriteDataHeader(fb);
        return IsamSuccess;
    }
    if (path < 1 || path > fb.keyPathCount) return false;
    KeyPathHeader h;
    std::memcpy(&h, img, sizeof h);
    KeyPathDesc& d = fb.keyPaths[static_cast<std::size_t>(path)];
    if (h.pageSize != d.pageSize) return false;
    KeyPathDesc loaded = d;
    if (KeyPathDescLoad(h, loaded) != 0) return false;
    if (link != SaveNoRestoreLink) {
        if (h.firstFree < 1 || h.firstFree > fb.rowsAllocated) return false;
        IsamWriteAt(fb.ixFile, PagePos(fb, path, h.firstFree), 4, &link);
        if (!IsamSuccess) return false;
    }
    d = loaded;
    WriteKeyPathHeader(fb, path);
    return IsamSuccess;
}

// Replays one page image (the tag already read); false when it does not fit.
bool ReplayPage(FileBlockRec& fb, int c, int path, const unsigned char* items, std::size_t itemsLen,
                std::int32_t page, std::int32_t leftmost) {
    if (page < 1 || page > fb.rowsAllocated) return false;
    std::vector<unsigned char> stored(6 + itemsLen);
    PutI16(stored.data(), static_cast<std::int16_t>(c));
    PutI32(stored.data() + 2, leftmost);
    std::memcpy(stored.data() + 6, items, itemsLen);
    IsamWriteAt(fb.ixFile, PagePos(fb, path, page), stored.size(), stored.data());
    return IsamSuccess;
}

enum class Replay { End, Failed };

Replay ReplayRecords(FileBlockRec& fb) {
    const std::int64_t size = IsamFileSize(fb.diaFile);
    if (!IsamSuccess) return Replay::Failed;
    std::int64_t pos = 1;
    for (;;) {
        // A record cut short at the end never had its flush return, so
        // nothing it describes reached the files: the replay ends there.
        if (size - pos < 2) return Replay::End;
        unsigned char tagBytes[2];
        IsamReadAt(fb.diaFile, pos, 2, tagBytes);
        if (!IsamSuccess) return Replay::Failed;
        const int tag = GetI16(tagBytes);
        pos += 2;
        if (tag == 0) return Replay::End;  // zero-filled tail after a power loss
        if (tag == SaveTagEnd) return Replay::End;
        if (tag == SaveTagHeader) {
            if (size - pos < SaveHeaderImageSize - 2) return Replay::End;
            unsigned char rest[SaveHeaderImageSize - 2];
            IsamReadAt(fb.diaFile, pos, sizeof rest, rest);
            if (!IsamSuccess || !ReplayHeader(fb, rest)) return Replay::Failed;
            pos += static_cast<std::int64_t>(sizeof rest);
            continue;
        }
        if (tag >= 1 && tag <= KeyPathItemsPerPage) {
            if (size - pos < 4) return Replay::End;
            unsigned char head[4];
            IsamReadAt(fb.diaFile, pos, 4, head);
            if (!IsamSuccess) return Replay::Failed;
            const int path = GetI16(head);
            if (path < 1 || path > fb.keyPathCount) return Replay::Failed;
            const KeyPathDesc& d = fb.keyPaths[static_cast<std::size_t>(path)];
            if (tag > d.itemsPerPage) return Replay::Failed;
            const std::size_t itemsLen = static_cast<std::size_t>(tag) * static_cast<std::size_t>(d.keyLength + 9);
            if (size - pos < static_cast<std::int64_t>(4 + itemsLen + 8)) return Replay::End;
            std::vector<unsigned char> body(itemsLen + 8);
            IsamReadAt(fb.diaFile, pos + 4, body.size(), body.data());
            if (!IsamSuccess) return Replay::Failed;
            if (!ReplayPage(fb, tag, path, body.data(), itemsLen, GetI32(body.data() + itemsLen),
                            GetI32(body.data() + itemsLen + 4)))
                return Replay::Failed;
            pos += static_cast<std::int64_t>(4 + body.size());
            continue;
        }
        return Replay::Failed;
    }
}

} // namespace

bool RepairFileBlock(FileBlockRec& fb) {
    if (const auto drop = CurrentIndexHooks().dropBlockBuffers) drop(&fb);
    const unsigned char zero = 0;
    IsamWriteAt(fb.diaFile, 0, 1, &zero);
    Replay r = IsamSuccess ? ReplayRecords(fb) : Replay::Failed;
    if (r == Replay::End) {
        ClearIsamStatus();
        // Everything the replay wrote reaches the disk before the undo is thrown away.
        if (fb.keyPaths[0].headerChanged) WriteDataHeader(fb);
        if (IsamSuccess) IsamFlush(fb.datFile);
        if (IsamSuccess && fb.keyPathCount > 0) IsamFlush(fb.ixFile);
        if (IsamSuccess) ResetSaveFile(fb);
        if (!IsamSuccess) r = Replay::Failed;
    }
    if (r == Replay::Failed) {
        fb.broken = true;
        IsamSetError(IsamErrRepairFailed);
        return false;
    }
    return true;
}

void SaveEndChange(FileBlockRec& fb, int repairedError) {
    if (IsamSuccess) {
        ResetSaveFile(fb);
        return;
    }
    const int dos = IsamDosError;
    ClearIsamStatus();
    // Images gathered since the last flush go out first, as each would have
    // been written at its append; a failure here is a failed append.
    WritePending(fb);
    ClearIsamStatus();
    const bool repaired = RepairFileBlock(fb);
    IsamSuccess = false;
    IsamError = repaired ? repairedError : IsamErrRepairFailed;
    if (dos != 0) IsamDosError = dos;
}
