#pragma once
// An in-memory file layer for tests: counts calls, fails the Nth call (once or
// from then on), writes only part of a write, and models a power loss in
// which what was not flushed is lost, kept, or kept in part.
//
// Durability model: a file's contents reach the disk with Flush (fsync) of
// one of its handles; a created or deleted name reaches the disk with
// SyncFolder of its folder. A power loss closes every handle and leaves, for
// each name on the disk, the contents that reached it (plus, when asked, some
// of the writes that had not).
//
// PowerCut models what a disk and a file system really promise: between two
// flushes the writes reach the disk in any order, each one whole, not at all,
// or torn at 512-byte sectors with holes in the middle; a file's new size may
// reach the disk ahead of its data (the missing part reads as zeros, or as
// the bytes the disk held there); a sector written several times holds the
// file's bytes as they were after any one of those writes; a create or delete
// not yet followed by a sync of its folder is kept or lost.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "storage/file_layer.h"

enum class FileOp { Open, Create, Close, Delete, ReadAt, WriteAt, Truncate, Size, Flush, SyncFolder, LockRange, Any };
constexpr std::size_t FileOpCount = static_cast<std::size_t>(FileOp::Any);
const char* FileOpName(FileOp op);

class FileLayerDouble : public FileLayer {
public:
    FileLayerDouble();
    ~FileLayerDouble() override;

    // FileLayer
    int Open(const std::string& name, int& handle) override;
    int Create(const std::string& name, int& handle) override;
    int Close(int handle) override;
    int Delete(const std::string& name) override;
    int ReadAt(int handle, std::int64_t offset, void* buf, std::size_t count, std::size_t& done) override;
    int WriteAt(int handle, std::int64_t offset, const void* buf, std::size_t count, std::size_t& done) override;
    int Truncate(int handle, std::int64_t length) override;
    int Size(int handle, std::int64_t& size) override;
    int Flush(int handle) override;
    int SyncFolder(const std::string& fileName) override;
    int LockRange(int handle, std::int64_t first, std::int64_t count, bool lock) override;
    bool Exists(const std::string& name) override;  // not counted

    // --- counts ---
    int Calls(FileOp op) const;  // FileOp::Any: every call
    // Flushes of files whose name ends with `suffix` (e.g. ".DIA").
    int FlushesOf(const std::string& suffix) const;
    void ResetCounts();

    // --- failures; n counts calls of op (or of any op) from now, 1 = the next ---
    // The nth call fails with winErr and does nothing; sticky: every later
    // call of the same kind fails too.
    void FailCall(FileOp op, int n, int winErr = WinGenFailure, bool sticky = false);
    // The nth WriteAt from now writes only its first `keep` bytes and reports
    // that count (no error).
    void TearWrite(int n, std::size_t keep);
    void ClearFailures();
    // True once an armed failure (or tear) has struck.
    bool Struck() const { return struck_; }

    // --- power loss ---
    enum class Unflushed { Lost, Kept };
    void PowerLoss(Unflushed what);
    // Kept in part: of the writes and cuts not yet flushed (in the order they
    // were made, over all files), the first `ops` reach the disk, and of the
    // next one only its first `tornBytes` bytes (when it is a write).
    void PowerLossKeepFirst(std::size_t ops, std::size_t tornBytes = 0);
    // Writes and cuts not yet flushed, over all files.
    std::size_t UnflushedOps() const;

    // The machine stops at the nth flush or folder sync from now (1 = the
    // next): that call and every later one fails with 31 and does nothing.
    void StopAtBarrier(int n);
    // Flushes and folder syncs made since the counts were last reset.
    int Barriers() const;
    // The power goes, as the model above says; one seed gives one state.
    void PowerCut(std::uint64_t seed);
    static constexpr std::size_t SectorSize = 512;

    // --- undoing recent changes ---
    // From now on every write and cut keeps the bytes it replaced (until the
    // next call), so that Undone can give the files as they were at this call.
    void StartUndoLog();
    // `now` (the files as Contents gives them) with every logged change undone.
    std::map<std::string, std::string> Undone(std::map<std::string, std::string> now) const;

    // --- the files ---
    std::string Contents(const std::string& name) const;  // empty when missing
    // Puts a file on the disk (durable, folder included).
    void SetContents(const std::string& name, const std::string& bytes);
    std::vector<std::string> Names() const;
    // Another process holds the file: Open, Create and Delete answer 32.
    void HoldElsewhere(const std::string& name, bool held = true);
    int OpenHandles() const { return static_cast<int>(handles_.size()); }

private:
    struct Node;
    struct Pending {
        std::shared_ptr<Node> node;
        bool cut;
        std::int64_t offset;
        std::string bytes;
    };
    struct Failure {
        FileOp op;
        int at;  // call number of that kind at which it strikes
        int winErr;
        bool sticky;
    };

    int Begin(FileOp op);  // counts; 0 or the armed error
    std::shared_ptr<Node> NodeOf(int handle) const;
    struct Replaced {
        std::string name;
        std::size_t offset;
        std::string bytes;     // what the change overwrote from offset
        std::size_t oldSize;
    };
    void LogReplaced(int handle, std::size_t offset, std::size_t count);

    struct NameChange {
        std::string name;
        std::shared_ptr<Node> node;  // nullptr: deleted
    };

    int OpenNode(const std::string& name, bool create, int& handle);
    void ApplyPower(std::size_t keepOps, std::size_t tornBytes, bool keepAll);
    // Every handle closed, nothing pending, no failure armed; `disk` is what the disk holds.
    void AfterPower(std::map<std::string, std::shared_ptr<Node>> disk);

    std::map<std::string, std::shared_ptr<Node>> names_;    // as the program sees them
    std::map<std::string, std::shared_ptr<Node>> durable_;  // as the disk holds them
    std::map<int, std::shared_ptr<Node>> handles_;
    std::map<int, std::string> handleNames_;
    std::vector<Pending> pending_;
    std::vector<NameChange> nameChanges_;  // since the last sync of their folder
    bool undoLog_ = false;
    std::vector<Replaced> replaced_;
    std::set<std::string> heldElsewhere_;
    std::array<int, FileOpCount + 1> calls_{};
    std::map<std::string, int> flushesByName_;
    std::vector<Failure> failures_;
    int tearAt_ = 0;
    std::size_t tearKeep_ = 0;
    bool struck_ = false;
    int nextHandle_ = 100;
    int stopAt_ = 0;     // barrier number at which the machine stops; 0: never
    bool stopped_ = false;
};
