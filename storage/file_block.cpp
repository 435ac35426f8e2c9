#include "storage/file_block.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "storage/file_names.h"
#include "storage/isam_status.h"
#include "storage/save_file.h"

std::vector<FileBlockRec*> OpenFileBlocks;

namespace {

IndexHooks indexHooks;

std::int32_t GetI32(const unsigned char* p) {
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

bool BlockNameFits(std::string_view name) {
    if (name.size() <= IsamMaxNameLen) return true;
    IsamSetDosError(WinFilenameTooLong);
    IsamSetError(IsamErrPathNotFound);
    return false;
}

// Closes and deletes a file made by a failed create; the status stays as it is.
void Discard(IsamFileRec& f) {
    const auto keep = IsamStatusSnapshot::Take();
    IsamFileCloseQuiet(f);
    IsamFileDelete(f);
    keep.Restore();
}

void RestoreRecordHeader(FileBlockRec& fb, const KeyPathDesc& before) {
    fb.keyPaths[0] = before;
}

} // namespace

void SetIndexHooks(const IndexHooks& hooks) { indexHooks = hooks; }
const IndexHooks& CurrentIndexHooks() { return indexHooks; }

bool CheckFileBlock(const FileBlockRec* fb) {
    if (fb && std::find(OpenFileBlocks.begin(), OpenFileBlocks.end(), fb) != OpenFileBlocks.end() &&
        fb->mark == FileBlockMark)
        return true;
    IsamSetError(IsamErrNoBlock);
    return false;
}

void WriteDataHeader(FileBlockRec& fb) {
    const KeyPathDesc& d = fb.keyPaths[0];
    DataHeader h{d.firstFree, d.freeCount, d.allocated, d.pageSize, fb.keyPathCount, 0};
    IsamWriteAt(fb.datFile, 0, sizeof h, &h);
    if (IsamSuccess) fb.keyPaths[0].headerChanged = false;
}

void WriteKeyPathHeader(FileBlockRec& fb, int path) {
    KeyPathDesc& d = fb.keyPaths[static_cast<std::size_t>(path)];
    const KeyPathHeader h = KeyPathDescHeader(d);
    IsamWriteAt(fb.ixFile, d.offset, sizeof h, &h);
    if (IsamSuccess) d.headerChanged = false;
}

// The unchecked engine-level operations; the public ones of the same names
// (storage/isam.h) check the engine state first and call these.
namespace isam_engine {

void CreateFileBlock(std::string_view name, int recLen, int keyPathCount, const KeyPathSpecs& specs) {
    ClearIsamStatus();
    if (recLen <= 20) IsamSetError(IsamErrRecLen);
    if (keyPathCount > MaxKeyPaths || keyPathCount < 0) IsamSetError(IsamErrTooManyPathsCreate);
    if (!IsamSuccess) return;
    if (!BlockNameFits(name)) return;
    const BlockFileNames names = BlockNames(name);

    DeleteFileBlock(name);
    ClearIsamStatus();

    IsamFileRec dat;
    dat.name = names.data;
    IsamFileCreate(dat);
    if (!IsamSuccess) {
        if (dat.isOpen()) Discard(dat);
        return;
    }
    {
        std::vector<unsigned char> rec0(static_cast<std::size_t>(recLen), 0);
        const DataHeader h{-1, 0, 0, recLen, keyPathCount, 0};
        std::memcpy(rec0.data(), &h, sizeof h);
        IsamWriteAt(dat, 0, rec0.size(), rec0.data());
    }
    if (IsamSuccess) IsamFlush(dat);
    if (!IsamSuccess) {
        Discard(dat);
        return;
    }
    if (keyPathCount == 0) {
        IsamFileClose(dat);
        if (!IsamSuccess) Discard(dat);
        return;
    }

    IsamFileRec ix;
    ix.name = names.index;
    IsamFileCreate(ix);
    std::vector<unsigned char> row0;
    if (IsamSuccess) {
        std::int32_t rowSize = 0;
        std::vector<KeyPathHeader> headers;
        for (int i = 1; i <= keyPathCount; ++i) {
            const KeyPathSpec& spec = specs.forPath(i);
            if (spec.keyLength < 1 || spec.keyLength > MaxKeyLen) {
                IsamSetError(IsamErrKeyLenCreate);
                break;
            }
            headers.push_back(KeyPathHeaderFresh(spec.keyLength, spec.allowDuplicates != 0));
            rowSize += KeyPathPageSize(spec.keyLength);
        }
        if (IsamSuccess) {
            row0.assign(static_cast<std::size_t>(rowSize), 0);
            std::size_t offset = 0;
            for (const KeyPathHeader& h : headers) {
                std::memcpy(row0.data() + offset, &h, sizeof h);
                offset += static_cast<std::size_t>(h.pageSize);
            }
            IsamWriteAt(ix, 0, row0.size(), row0.data());
        }
    }
    if (IsamSuccess) IsamFlush(ix);
    if (IsamSuccess) IsamFileClose(ix);
    if (IsamSuccess) IsamFileClose(dat);
    if (!IsamSuccess) {
        Discard(ix);
        Discard(dat);
    }
}

void DeleteFileBlock(std::string_view name) {
    ClearIsamStatus();
    if (!BlockNameFits(name)) return;
    const BlockFileNames names = BlockNames(name);
    IsamFileRec f;
    f.name = names.index;
    IsamFileDelete(f);
    ClearIsamStatus();
    f.name = names.save;
    IsamFileDelete(f);
    ClearIsamStatus();
    f.name = names.data;
    IsamFileDelete(f);
}

namespace {

// Closes every file of a block that failed to open, frees it, and deletes a
// save file that this very attempt created. The status stays as it is.
void AbandonOpen(FileBlockRec* fb, bool saveCreated) {
    const auto keep = IsamStatusSnapshot::Take();
    OpenFileBlocks.erase(std::remove(OpenFileBlocks.begin(), OpenFileBlocks.end(), fb), OpenFileBlocks.end());
    if (const auto drop = indexHooks.dropBlockBuffers) drop(fb);
    IsamFileCloseQuiet(fb->ixFile);
    IsamFileCloseQuiet(fb->datFile);
    IsamFileCloseQuiet(fb->diaFile);
    if (saveCreated) IsamFileDelete(fb->diaFile);
    fb->mark = 0;
    delete fb;
    keep.Restore();
}

bool LoadKeyPaths(FileBlockRec& fb) {
    for (int i = 1; i <= fb.keyPathCount; ++i) {
        KeyPathDesc& d = fb.keyPaths[static_cast<std::size_t>(i)];
        d.offset = fb.rowSize;
        KeyPathHeader h;
        IsamReadAt(fb.ixFile, d.offset, sizeof h, &h);
        if (!IsamSuccess) return false;
        if (const int err = KeyPathDescLoad(h, d)) {
            IsamSetError(err);
            return false;
        }
        // As for the record file: counts that no change could have written
        // (a page holds at most 62 pairs) would overflow at the next change.
        if (d.allocated < 0 || d.freeCount < 0 || d.freeCount > d.allocated || d.keyCount < 0 ||
            d.keyCount > static_cast<std::int64_t>(d.allocated) * KeyPathItemsPerPage) {
            IsamSetError(IsamErrBadFile);
            return false;
        }
        fb.rowSize += d.pageSize;
        fb.rowsAllocated = std::max(fb.rowsAllocated, d.allocated);
        d.clearPosition();
    }
    // No page is ever added past the last file position.
    if ((static_cast<std::int64_t>(fb.rowsAllocated) + 1) * fb.rowSize - 1 > IsamMaxFilePos) {
        IsamSetError(IsamErrBadFile);
        return false;
    }
    return true;
}

} // namespace

void OpenFileBlock(FileBlockPtr& fbOut, std::string_view name) { OpenFileBlock(fbOut, name, 0); }

void OpenFileBlock(FileBlockPtr& fbOut, std::string_view name, int expectedRecLen) {
    ClearIsamStatus();
    if (!BlockNameFits(name)) return;
    const BlockFileNames names = BlockNames(name);

    FileBlockRec* fb = new (std::nothrow) FileBlockRec;
    if (!fb) {
        IsamSetError(IsamErrNoMemOpen);
        return;
    }
    fb->datFile.name = names.data;
    fb->ixFile.name = names.index;
    fb->diaFile.name = names.save;

    // 1. The save file, created with its one byte when there is none.
    bool saveCreated = false;
    IsamFileOpen(fb->diaFile);
    if (!IsamSuccess && IsamError == IsamErrFileNotFound) {
        ClearIsamStatus();
        IsamFileCreate(fb->diaFile);
        if (fb->diaFile.isOpen()) saveCreated = true;
        const unsigned char zero = 0;
        if (IsamSuccess) IsamWriteAt(fb->diaFile, 0, 1, &zero);
        if (IsamSuccess) IsamFlush(fb->diaFile);
        if (IsamSuccess) IsamFileClose(fb->diaFile);
        if (IsamSuccess) IsamFileOpen(fb->diaFile);
    }
    if (!IsamSuccess) {
        AbandonOpen(fb, saveCreated);
        return;
    }

    // 2. The record file and its header.
    IsamFileOpen(fb->datFile);
    DataHeader h{};
    if (IsamSuccess) IsamReadAt(fb->datFile, 0, sizeof h, &h);
    if (IsamSuccess) {
        fb->keyPathCount = h.keyPaths & 0xFF;
        if (fb->keyPathCount > MaxKeyPaths) IsamSetError(IsamErrTooManyPathsFile);
    }
    if (IsamSuccess) {
        // A header that no create could have written would make every later
        // record position wrong.
        if (h.recLen <= 20 || h.allocated < 0 || h.freeCount < 0 || h.freeCount > h.allocated)
            IsamSetError(IsamErrBadFile);
        // AddRec never hands out a record that ends beyond the last position.
        else if ((static_cast<std::int64_t>(h.allocated) + 1) * h.recLen - 1 > IsamMaxFilePos)
            IsamSetError(IsamErrBadFile);
        // Refused before anything is repaired or read on, so that the failed
        // open also takes away a save file it created.
        if (expectedRecLen != 0 && h.recLen != expectedRecLen) IsamSetError(IsamErrBadFile);
    }
    if (IsamSuccess) {
        try {
            fb->keyPaths.resize(static_cast<std::size_t>(fb->keyPathCount) + 1);
        } catch (const std::bad_alloc&) {
            IsamSetError(IsamErrNoMemHeaders);
        }
    }
    if (IsamSuccess) {
        KeyPathDesc& d = fb->keyPaths[0];
        d.firstFree = h.firstFree;
        d.freeCount = h.freeCount;
        d.allocated = h.allocated;
        d.pageSize = h.recLen;
        d.headerChanged = false;
        d.lastFromFreeChain = false;
    }

    // 3. The index file and its key path headers.
    if (IsamSuccess && fb->keyPathCount > 0) {
        IsamFileOpen(fb->ixFile);
        if (!IsamSuccess && IsamError != IsamErrTooManyFiles) IsamSetError(IsamErrBadFile);
        if (IsamSuccess) LoadKeyPaths(*fb);
    }

    // 4. The update marker; the block joins the open ones.
    if (IsamSuccess && h.marker != 0) IsamSetError(IsamErrBadFile);
    if (IsamSuccess) {
        try {
            OpenFileBlocks.push_back(fb);
        } catch (const std::bad_alloc&) {
            IsamSetError(IsamErrNoMemOpen);
        }
    }

    // 5. What an interrupted operation left in the save file is undone.
    if (IsamSuccess && !saveCreated) {
        const std::int64_t size = IsamFileSize(fb->diaFile);
        if (IsamSuccess && size != 1) {
            if (size == 0 || size == 2) {
                // Too short to hold any image: nothing to undo.
                const unsigned char zero = 0;
                IsamWriteAt(fb->diaFile, 0, 1, &zero);
                if (IsamSuccess) IsamWriteAt(fb->diaFile, 1, 0, nullptr);
                if (IsamSuccess) IsamFlush(fb->diaFile);
            } else if (!RepairFileBlock(*fb)) {
                IsamSetError(IsamErrRepairFailed);
            }
        }
    }
    if (!IsamSuccess) {
        AbandonOpen(fb, saveCreated);
        return;
    }
    fb->saveLen = 1;
    fb->mark = FileBlockMark;
    fbOut = fb;
}

void CloseFileBlock(FileBlockPtr& fb) {
    ClearIsamStatus();
    if (!fb) {
        IsamSetError(IsamErrNoBlock);
        return;
    }
    const auto it = std::find(OpenFileBlocks.begin(), OpenFileBlocks.end(), fb);
    if (it == OpenFileBlocks.end()) {
        IsamSetError(IsamErrNotOpen);
        return;
    }
    OpenFileBlocks.erase(it);
    bool failed = false;
    int dos = 0;
    IsamFileClose(fb->diaFile);
    failed |= !IsamSuccess;
    if (!dos) dos = IsamDosError;
    if (const auto drop = indexHooks.dropBlockBuffers) drop(fb);
    if (fb->keyPathCount > 0) {
        ClearIsamStatus();
        IsamFileClose(fb->ixFile);
        failed |= !IsamSuccess;
        if (!dos) dos = IsamDosError;
    }
    ClearIsamStatus();
    IsamFileClose(fb->datFile);
    failed |= !IsamSuccess;
    if (!dos) dos = IsamDosError;
    fb->mark = 0;
    delete fb;
    fb = nullptr;
    ClearIsamStatus();
    if (failed) {
        IsamSetDosError(dos);
        IsamSetError(IsamErrClose);
    }
}

void AddRec(FileBlockPtr fb, std::int32_t& ref, const void* buffer) {
    ClearIsamStatus();
    if (!CheckFileBlock(fb) || !SaveBeginChange(*fb)) return;
    KeyPathDesc& d = fb->keyPaths[0];
    const KeyPathDesc before = d;
    const std::int64_t len = d.pageSize;

    // 2. A number: the first free record, or one past the allocated ones.
    std::int32_t number;
    std::int32_t restoreLink = SaveNoRestoreLink;
    if (d.firstFree == -1) {
        // The new record must end within the largest file position.
        if ((static_cast<std::int64_t>(d.allocated) + 2) * len - 1 > IsamMaxFilePos) {
            IsamSetError(IsamErrShortWrite);
            return;
        }
        number = d.allocated + 1;
        d.allocated = number;
        d.lastFromFreeChain = false;
    } else {
        const std::int32_t a = d.firstFree;
        // A chain that the count says is empty is as broken as a bad link:
        // taking from it would leave a count no open accepts.
        if (a < 1 || a > d.allocated || d.freeCount < 1) {
            IsamSetError(IsamErrFreeChain);
            return;
        }
        unsigned char linkBytes[4];
        IsamReadAt(fb->datFile, a * len, 4, linkBytes);
        if (!IsamSuccess) return;
        const std::int32_t link = GetI32(linkBytes);
        if (link == 0 || link > d.allocated || link < -1 || link == a) {
            IsamSetError(IsamErrFreeChain);
            return;
        }
        number = a;
        d.firstFree = link;
        d.freeCount -= 1;
        d.lastFromFreeChain = true;
        restoreLink = link;
    }
    d.headerChanged = true;

    // 3. The before-image reaches the disk before anything else changes.
    SaveHeaderImage(*fb, 0, before, restoreLink);
    SaveFlush(*fb);
    // 4., 5. The record, then the header.
    if (IsamSuccess) IsamWriteAt(fb->datFile, number * len, static_cast<std::size_t>(len), buffer);
    if (IsamSuccess) WriteDataHeader(*fb);
    if (IsamSuccess) IsamFlush(fb->datFile);
    if (!IsamSuccess) RestoreRecordHeader(*fb, before);
    SaveEndChange(*fb, IsamErrAddRecRepaired);
    if (IsamSuccess) {
        ref = number;
    } else {
        RestoreRecordHeader(*fb, before);
    }
}

void GetRec(FileBlockPtr fb, std::int32_t ref, void* buffer) {
    ClearIsamStatus();
    if (!CheckFileBlock(fb)) return;
    const KeyPathDesc& d = fb->keyPaths[0];
    if (ref < 0 || ref > d.allocated) {
        IsamSetError(IsamErrShortRead);
        return;
    }
    IsamReadAt(fb->datFile, static_cast<std::int64_t>(ref) * d.pageSize, static_cast<std::size_t>(d.pageSize), buffer);
}

void PutRec(FileBlockPtr fb, std::int32_t ref, const void* buffer) {
    ClearIsamStatus();
    if (!CheckFileBlock(fb) || !SaveBeginChange(*fb)) return;
    const KeyPathDesc& d = fb->keyPaths[0];
    if (ref < 1 || ref > d.allocated) {
        IsamSetError(IsamErrPutRecRef);
        return;
    }
    IsamWriteAt(fb->datFile, static_cast<std::int64_t>(ref) * d.pageSize, static_cast<std::size_t>(d.pageSize), buffer);
    if (IsamSuccess) IsamFlush(fb->datFile);
}

void DeleteRec(FileBlockPtr fb, std::int32_t ref) {
    ClearIsamStatus();
    if (!CheckFileBlock(fb) || !SaveBeginChange(*fb)) return;
    KeyPathDesc& d = fb->keyPaths[0];
    const std::int64_t len = d.pageSize;
    if (ref < 1 || ref > d.allocated) {
        IsamSetError(IsamErrDeleteRecRef);
        return;
    }
    // A count that says every record is free already: one more would leave a
    // header that no open accepts.
    if (d.freeCount >= d.allocated) {
        IsamSetError(IsamErrFreeChain);
        return;
    }
    // A record already on the free chain would be linked in twice.
    unsigned char status[4];
    IsamReadAt(fb->datFile, ref * len, 4, status);
    if (!IsamSuccess) return;
    if (GetI32(status) != 0) {
        IsamSetError(IsamErrDeleteRecRef);
        return;
    }
    const KeyPathDesc before = d;
    SaveHeaderImage(*fb, 0, before, SaveNoRestoreLink, ref);
    SaveFlush(*fb);
    if (IsamSuccess) {
        const std::int32_t link = d.firstFree;
        IsamWriteAt(fb->datFile, ref * len, 4, &link);
    }
    if (IsamSuccess) {
        d.firstFree = ref;
        d.freeCount += 1;
        d.headerChanged = true;
        WriteDataHeader(*fb);
    }
    if (IsamSuccess) IsamFlush(fb->datFile);
    if (!IsamSuccess) RestoreRecordHeader(*fb, before);
    SaveEndChange(*fb, IsamErrDeleteRecRepaired);
    if (!IsamSuccess) RestoreRecordHeader(*fb, before);
}

std::int32_t UsedRecs(FileBlockPtr fb) {
    ClearIsamStatus();
    if (!CheckFileBlock(fb)) return 0;
    return fb->keyPaths[0].allocated - fb->keyPaths[0].freeCount;
}

std::int32_t FileLen(FileBlockPtr fb) {
    ClearIsamStatus();
    if (!CheckFileBlock(fb)) return 0;
    return fb->keyPaths[0].allocated + 1;
}

}  // namespace isam_engine
