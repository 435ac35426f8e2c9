/*
 * Runs key operations on a file block by joining two error styles: the file and save layers report
 * through the shared status, the B-tree routines through returned numbers. OnIndex clears the
 * status, checks the path, builds a temporary BtreeBlock over the adapter and runs the routine.
 * The adapter's methods call the lower layers and return Status(), and Report puts the routine's
 * result back into the status.
 */
#include "storage/btree_keys.h"

#include "storage/file_layer.h"
#include "storage/isam_status.h"
#include "storage/save_file.h"

namespace {

// A failure with error number 0 becomes IsamErrOs, because returning 0 would read as success.
int Status() { return IsamSuccess ? 0 : (IsamError != 0 ? IsamError : IsamErrOs); }

// The block is checked before its count is read. Paths count from 1: with keyPathCount 3, n of 0
// or 4 is refused.
bool PathOk(FileBlockPtr fb, int n) {
    if (!CheckFileBlock(fb)) return false;
    if (n < 1 || n > fb->keyPathCount) {
        IsamSetError(IsamErrKeyPathNumber);
        return false;
    }
    return true;
}

// A result of 0 leaves the status untouched, and so does an error the status already holds.
void Report(int err) {
    if (err != 0 && (IsamSuccess || IsamError != err)) IsamSetError(err);
}

}  // namespace

int FileBlockIndexFiles::indexRead(std::int64_t pos, void* buf, std::int32_t n) {
    IsamReadAt(fb_.ixFile, pos, static_cast<std::size_t>(n), buf);
    return Status();
}

int FileBlockIndexFiles::indexWrite(std::int64_t pos, const void* buf, std::int32_t n) {
    IsamWriteAt(fb_.ixFile, pos, static_cast<std::size_t>(n), buf);
    return Status();
}

int FileBlockIndexFiles::indexSize(std::int64_t& size) {
    size = IsamFileSize(fb_.ixFile);
    return Status();
}

int FileBlockIndexFiles::indexFlush() {
    IsamFlush(fb_.ixFile);
    return Status();
}

int FileBlockIndexFiles::beginChange() { return SaveBeginChange(fb_) ? 0 : Status(); }

int FileBlockIndexFiles::savePageImage(int path, std::int32_t page, const std::uint8_t* usedPart) {
    SavePageImage(fb_, path, page, usedPart);
    return Status();
}

int FileBlockIndexFiles::saveHeaderImage(int path, const KeyPathDesc& before, std::int32_t restoreLink) {
    SaveHeaderImage(fb_, path, before, restoreLink);
    return Status();
}

int FileBlockIndexFiles::saveFlush() {
    SaveFlush(fb_);
    return Status();
}

int FileBlockIndexFiles::writeHeader(int path) {
    WriteKeyPathHeader(fb_, path);
    return Status();
}

int FileBlockIndexFiles::endChange(int err, int repairedError) {
    // SaveEndChange is not passed err, so an error found by the B-tree code itself must enter the
    // status first. An error already there is kept.
    if (err != 0 && IsamSuccess) IsamSetError(err);
    SaveEndChange(fb_, repairedError);
    return Status();
}

BtreeBlock BtreeBlockOf(FileBlockRec& fb, BtreeFiles& files) {
    BtreeBlock b;
    b.owner = &fb;
    b.files = &files;
    b.rowSize = fb.rowSize;
    // A pointer, not a copy: rows added through the view count in the block itself. The view must
    // not outlive fb or files.
    b.rowsAllocated = &fb.rowsAllocated;
    b.paths = fb.keyPaths.data();
    b.pathCount = fb.keyPathCount;
    return b;
}

namespace {

// The steps every key operation shares: a cleared status, the key path
// checked, the block's index seen through its files, and the result reported.
template <typename Op>
void OnIndex(FileBlockPtr fb, int n, Op op) {
    // Must come first, so that an error left by an earlier operation is not taken for this one's.
    ClearIsamStatus();
    if (!PathOk(fb, n)) return;
    FileBlockIndexFiles files(*fb);
    BtreeBlock b = BtreeBlockOf(*fb, files);
    Report(op(b));
}

}  // namespace

namespace isam_engine {

void ClearKey(FileBlockPtr fb, int n) {
    OnIndex(fb, n, [&](BtreeBlock& b) { return BtreeClearKey(b, n); });
}

void NextKey(FileBlockPtr fb, int n, std::int32_t& ref, IsamKeyStr& key) {
    OnIndex(fb, n, [&](BtreeBlock& b) { return BtreeNextKey(b, n, ref, key); });
}

void FindKey(FileBlockPtr fb, int n, std::int32_t& ref, std::string_view key) {
    OnIndex(fb, n, [&](BtreeBlock& b) { return BtreeFindKey(b, n, ref, key); });
}

void SearchKey(FileBlockPtr fb, int n, std::int32_t& ref, IsamKeyStr& key) {
    OnIndex(fb, n, [&](BtreeBlock& b) { return BtreeSearchKey(b, n, ref, key); });
}

void AddKey(FileBlockPtr fb, int n, std::int32_t ref, std::string_view key) {
    OnIndex(fb, n, [&](BtreeBlock& b) { return BtreeAddKey(b, n, ref, key); });
}

void DeleteKey(FileBlockPtr fb, int n, std::int32_t ref, std::string_view key) {
    OnIndex(fb, n, [&](BtreeBlock& b) { return BtreeDeleteKey(b, n, ref, key); });
}

}  // namespace isam_engine
