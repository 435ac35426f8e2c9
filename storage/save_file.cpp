#include "storage/save_file.h"

#include <algorithm>
#include <array>
#include <cstddef>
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

// CRC-32 (reflected, polynomial 0xEDB88320) of rec[0, n) with the `skipLen`
// bytes at `skip` taken as 0.
std::uint32_t Crc32(const unsigned char* rec, std::size_t n, std::size_t skip, std::size_t skipLen) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char b = (i >= skip && i < skip + skipLen) ? 0 : rec[i];
        c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

// Every image carries a check of its own bytes in its spare bytes, never 0:
// a page image in its two bytes at 4, a record-file header image in its bytes
// 28 to 31. A key path's header image fills its bytes 4 to 31 with the path's
// header and has only the header's reserved byte (25) to spare; as a header
// image is shorter than a sector, a torn one lost a tail, so that check holds
// the place of the image's last non-zero byte, which every such tear moves.
constexpr std::size_t PageCheckAt = 4;
constexpr std::size_t DataHeaderCheckAt = 28;
constexpr std::size_t PathHeaderCheckAt = 4 + offsetof(KeyPathHeader, reserved);

std::uint32_t PageImageCheck(const unsigned char* rec, std::size_t n) {
    return 1 + Crc32(rec, n, PageCheckAt, 2) % 0xFFFFu;
}

std::uint32_t HeaderImageCheck(const unsigned char* rec) {
    if (GetI16(rec + 2) == 0) return 1 + Crc32(rec, SaveHeaderImageSize, DataHeaderCheckAt, 4) % 0xFFFFFFFFu;
    std::size_t last = 0;
    for (std::size_t i = 0; i < SaveHeaderImageSize; ++i)
        if (i != PathHeaderCheckAt && rec[i] != 0) last = i;
    return static_cast<std::uint32_t>(1 + last +
                                      SaveHeaderImageSize * (Crc32(rec, SaveHeaderImageSize, PathHeaderCheckAt, 1) % 7));
}

void StampHeaderImage(unsigned char* rec) {
    if (GetI16(rec + 2) == 0) {
        PutI32(rec + DataHeaderCheckAt, static_cast<std::int32_t>(HeaderImageCheck(rec)));
    } else {
        rec[PathHeaderCheckAt] = static_cast<unsigned char>(HeaderImageCheck(rec));
    }
}

// The check bytes as stored (0: written without checks).
std::uint32_t StoredHeaderCheck(const unsigned char* rec) {
    if (GetI16(rec + 2) == 0) return static_cast<std::uint32_t>(GetI32(rec + DataHeaderCheckAt));
    return rec[PathHeaderCheckAt];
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
    StampHeaderImage(rec);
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
    PutI16(rec + PageCheckAt, 0);
    std::memcpy(rec + 6, src + 6, itemsLen);
    PutI32(rec + 6 + itemsLen, page);
    std::memcpy(rec + 10 + itemsLen, src + 2, 4);
    PutI16(rec + PageCheckAt, static_cast<std::int16_t>(PageImageCheck(rec, n)));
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
        // The link a page held in the free chain: -1 or a page of the path.
        if (h.firstFree < 1 || h.firstFree > fb.rowsAllocated) return false;
        if (link < -1 || link == 0 || link > h.allocated) return false;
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
    // The first image tells whether the writer put checks in. With checks, an
    // image that fails its check (or does not parse) belongs to a flush that
    // never returned, so nothing it protects was written, and the replay ends
    // there. The first image's tag and check lie in the file's first sector,
    // which reaches the disk whole or not at all.
    enum { Unknown, WithChecks, WithoutChecks } writer = Unknown;
    auto unparsed = [&] { return writer == WithChecks ? Replay::End : Replay::Failed; };
    std::vector<unsigned char> rec;
    for (;;) {
        // A record cut short at the end never had its flush return, so
        // nothing it describes reached the files: the replay ends there.
        if (size - pos < 2) return Replay::End;
        unsigned char head[4];
        const std::size_t headLen = static_cast<std::size_t>(std::min<std::int64_t>(4, size - pos));
        IsamReadAt(fb.diaFile, pos, headLen, head);
        if (!IsamSuccess) return Replay::Failed;
        const int tag = GetI16(head);
        if (tag == 0) return Replay::End;  // zero-filled tail after a power loss
        if (tag == SaveTagEnd) return Replay::End;
        std::size_t n = 0;
        int path = 0;
        if (tag == SaveTagHeader) {
            n = SaveHeaderImageSize;
        } else if (tag >= 1 && tag <= KeyPathItemsPerPage) {
            if (headLen < 4) return Replay::End;
            path = GetI16(head + 2);
            if (path < 1 || path > fb.keyPathCount) return unparsed();
            const KeyPathDesc& d = fb.keyPaths[static_cast<std::size_t>(path)];
            if (tag > d.itemsPerPage) return unparsed();
            n = 14 + static_cast<std::size_t>(tag) * static_cast<std::size_t>(d.keyLength + 9);
        } else {
            return unparsed();
        }
        if (size - pos < static_cast<std::int64_t>(n)) return Replay::End;
        rec.resize(n);
        IsamReadAt(fb.diaFile, pos, n, rec.data());
        if (!IsamSuccess) return Replay::Failed;
        const bool isHeader = tag == SaveTagHeader;
        const std::uint32_t stored = isHeader ? StoredHeaderCheck(rec.data())
                                              : static_cast<std::uint16_t>(GetI16(rec.data() + PageCheckAt));
        if (writer == Unknown) writer = stored != 0 ? WithChecks : WithoutChecks;
        if (writer == WithChecks &&
            stored != (isHeader ? HeaderImageCheck(rec.data()) : PageImageCheck(rec.data(), n)))
            return Replay::End;
        if (isHeader) {
            if (!ReplayHeader(fb, rec.data() + 2)) return Replay::Failed;
        } else {
            const std::size_t itemsLen = n - 14;
            if (!ReplayPage(fb, tag, path, rec.data() + 6, itemsLen, GetI32(rec.data() + 6 + itemsLen),
                            GetI32(rec.data() + 10 + itemsLen)))
                return Replay::Failed;
        }
        pos += static_cast<std::int64_t>(n);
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
        // The rows allocated follow the headers put back: rows appended by the
        // undone change may never have reached the disk, and a page taken
        // from the end later is appended when the file does not hold it.
        fb.rowsAllocated = 0;
        for (int i = 1; i <= fb.keyPathCount; ++i)
            fb.rowsAllocated = std::max(fb.rowsAllocated, fb.keyPaths[static_cast<std::size_t>(i)].allocated);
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
