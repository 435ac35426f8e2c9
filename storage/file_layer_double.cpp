/*
 * Keeps files in memory and plays both the operating system and the disk. Each file has two
 * contents, what the program sees and what the disk holds, and names_ and durable_ make the same
 * split for names. Writes and cuts wait in pending_ until Flush, creates and deletes wait in
 * nameChanges_ until SyncFolder. Apart from Exists, the file calls first go through Begin, which
 * counts them and strikes with planned failures. The power methods decide how much of what is
 * waiting survives, and AfterPower makes that the new starting point.
 */
#include "storage/file_layer_double.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <string_view>

// Shared by the name maps, the open handles and the waiting changes, so a deleted file's contents
// stay available while one of them still refers to it.
struct FileLayerDouble::Node {
    std::string data;         // as the program sees it
    std::string durableData;  // as the disk holds it
    int openCount = 0;
};

const char* FileOpName(FileOp op) {
    // Indexed by the enum value, so the order must follow FileOp.
    static const char* const names[] = {"Open", "Create", "Close", "Delete", "ReadAt", "WriteAt",
                                        "Truncate", "Size", "Flush", "SyncFolder", "LockRange", "Any"};
    return names[static_cast<std::size_t>(op)];
}

namespace {

// Used just to compare folders, never to open one, so a name without a slash can give an empty
// string.
std::string FolderOf(const std::string& name) {
    const auto slash = name.find_last_of('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash);
}

bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// One write (or cut) of a file that had not reached the disk.
struct CutOp {
    bool cut;
    std::size_t offset;
    std::string_view bytes;
};

// What the disk holds of a file after a power cut: `durable` is what the last
// flush left, `ops` what was done since, in program order.
std::string CutContents(const std::string& durable, const std::vector<CutOp>& ops, std::mt19937_64& rng) {
    if (ops.empty()) return durable;
    constexpr std::size_t S = FileLayerDouble::SectorSize;
    std::size_t base = durable.size();    // the size, once the kept cuts are applied
    std::size_t oldKept = durable.size(); // the old bytes that may still be read
    std::size_t covered = 0;              // the end of the kept data
    std::size_t ahead = durable.size();   // the size as the program saw it at the end
    std::map<std::size_t, std::vector<std::size_t>> keptIn;  // sector: the writes kept there
    for (std::size_t j = 0; j < ops.size(); ++j) {
        const CutOp& op = ops[j];
        if (op.cut) {
            // ahead follows each cut and write, kept or not, since it stands for the size the
            // program last saw.
            ahead = op.offset;
            if (rng() % 2) {
                base = op.offset;
                // Old bytes past a kept cut must not come back when a later write makes the file
                // longer again. With 100 durable bytes, a kept cut at 40 and a size of 120 in the
                // end, bytes from 40 on are zero unless a kept sector fills them.
                oldKept = std::min(oldKept, op.offset);
            }
            continue;
        }
        const std::size_t end = op.offset + op.bytes.size();
        ahead = std::max(ahead, end);
        // An empty write touches no sector, and at offset 0 the end - 1 below would wrap around.
        if (op.bytes.empty()) continue;
        const unsigned fate = static_cast<unsigned>(rng() % 3);  // lost, whole, torn
        for (std::size_t s = op.offset / S; s <= (end - 1) / S; ++s) {
            // A torn write draws for each sector separately, so any mix of its sectors may
            // survive, not just the first ones.
            if (fate == 0 || (fate == 2 && rng() % 2 == 0)) continue;
            keptIn[s].push_back(j);
            // The last sector counts only as far as the write went, not to the sector's end.
            covered = std::max(covered, std::min(end, (s + 1) * S));
        }
    }
    // The size can reach the disk without the data. With 100 durable bytes and a lost append of
    // 50, ahead is 150 and base is 100, so the file ends up at 100, or at 150 with 50 zeros.
    const std::size_t total = rng() % 2 ? ahead : std::max(base, covered);
    std::string out(total, '\0');
    std::memcpy(out.data(), durable.data(), std::min(total, oldKept));
    for (const auto& [s, writes] : keptIn) {
        const std::size_t from = s * S;
        if (from >= total) continue;
        // The sector as the file held it right after one of its writes.
        const std::size_t last = writes[rng() % writes.size()];
        char sec[S];
        for (std::size_t i = 0; i < S; ++i) sec[i] = from + i < durable.size() ? durable[from + i] : '\0';
        // Replays everything up to the chosen write, including writes that drew "lost": a sector
        // goes to the disk with all it held at that moment. If the second of two writes is chosen,
        // the first one's bytes are there too.
        for (std::size_t j = 0; j <= last; ++j) {
            const CutOp& op = ops[j];
            if (op.cut) {
                for (std::size_t i = 0; i < S; ++i)
                    if (from + i >= op.offset) sec[i] = '\0';
                continue;
            }
            const std::size_t lo = std::max(from, op.offset), hi = std::min(from + S, op.offset + op.bytes.size());
            if (lo < hi) std::memcpy(sec + (lo - from), op.bytes.data() + (lo - op.offset), hi - lo);
        }
        // The final sector may extend past the chosen size, so the copy is clipped.
        std::memcpy(out.data() + from, sec, std::min(S, total - from));
    }
    return out;
}

} // namespace

FileLayerDouble::FileLayerDouble() = default;
FileLayerDouble::~FileLayerDouble() = default;

int FileLayerDouble::Begin(FileOp op) {
    // Counted before any check, so failed calls count as well and a failure planned for call n
    // strikes call n itself. The slot at FileOpCount holds the total of all calls.
    ++calls_[static_cast<std::size_t>(op)];
    ++calls_[FileOpCount];
    // The barrier that reaches stopAt_ fails itself, so nothing it was to make durable gets there.
    // From then on each call fails until ClearFailures or a power loss.
    if (!stopped_ && stopAt_ != 0 && (op == FileOp::Flush || op == FileOp::SyncFolder) && Barriers() == stopAt_)
        stopped_ = true;
    if (stopped_) {
        struck_ = true;
        return WinGenFailure;
    }
    for (const Failure& f : failures_) {
        // Failures for any operation compare with the total, the others with their own counter; 0
        // means this entry is for another operation. The first entry that matches decides the
        // error.
        const int n = f.op == FileOp::Any ? calls_[FileOpCount] : (f.op == op ? calls_[static_cast<std::size_t>(op)] : 0);
        if (n == 0) continue;
        // A failure that isn't sticky strikes once; a sticky one strikes that call and each
        // matching one after it.
        if (n == f.at || (f.sticky && n > f.at)) {
            struck_ = true;
            return f.winErr;
        }
    }
    return 0;
}

std::shared_ptr<FileLayerDouble::Node> FileLayerDouble::NodeOf(int handle) const {
    const auto it = handles_.find(handle);
    return it == handles_.end() ? nullptr : it->second;
}

int FileLayerDouble::OpenNode(const std::string& name, bool create, int& handle) {
    // Comes before the lookup, so a name held elsewhere is refused even when no such file exists
    // here.
    if (heldElsewhere_.count(name)) return WinSharingViolation;
    auto it = names_.find(name);
    std::shared_ptr<Node> node;
    if (it == names_.end()) {
        if (!create) return WinFileNotFound;
        node = std::make_shared<Node>();
        names_[name] = node;
        // The new name is not durable yet; without a SyncFolder a power loss can take the whole
        // file away, flushed or not.
        nameChanges_.push_back({name, node});
    } else {
        node = it->second;
        if (node->openCount > 0) return WinSharingViolation;
        // Emptying is queued as a cut at 0, so the old contents can return after a power loss. A
        // file that is already empty queues nothing.
        if (create && !node->data.empty()) {
            node->data.clear();
            pending_.push_back({node, true, 0, std::string()});
        }
    }
    ++node->openCount;
    // Numbers are not used again, so a handle kept after its close is told as invalid instead of
    // reaching another file.
    handle = nextHandle_++;
    handles_[handle] = node;
    handleNames_[handle] = name;
    return 0;
}

int FileLayerDouble::Open(const std::string& name, int& handle) {
    if (const int err = Begin(FileOp::Open)) return err;
    return OpenNode(name, false, handle);
}

int FileLayerDouble::Create(const std::string& name, int& handle) {
    if (const int err = Begin(FileOp::Create)) return err;
    return OpenNode(name, true, handle);
}

int FileLayerDouble::Close(int handle) {
    if (const int err = Begin(FileOp::Close)) {
        // A failed close still lets the handle go, as the systems do.
        if (auto node = NodeOf(handle)) --node->openCount;
        handles_.erase(handle);
        handleNames_.erase(handle);
        return err;
    }
    auto node = NodeOf(handle);
    if (!node) return WinInvalidHandle;
    --node->openCount;
    handles_.erase(handle);
    handleNames_.erase(handle);
    return 0;
}

int FileLayerDouble::Delete(const std::string& name) {
    if (const int err = Begin(FileOp::Delete)) return err;
    if (heldElsewhere_.count(name)) return WinSharingViolation;
    const auto it = names_.find(name);
    if (it == names_.end()) return WinFileNotFound;
    if (it->second->openCount > 0) return WinSharingViolation;
    names_.erase(it);
    // A null node marks a delete. The durable name stays until the folder is synced, so the file
    // can reappear.
    nameChanges_.push_back({name, nullptr});
    return 0;
}

int FileLayerDouble::ReadAt(int handle, std::int64_t offset, void* buf, std::size_t count, std::size_t& done) {
    done = 0;
    if (const int err = Begin(FileOp::ReadAt)) return err;
    auto node = NodeOf(handle);
    if (!node) return WinInvalidHandle;
    if (offset < 0) return WinInvalidParameter;
    const auto size = static_cast<std::int64_t>(node->data.size());
    // Reading at or past the end succeeds with done at 0, as the POSIX layer does.
    if (offset >= size) return 0;
    done = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(count), size - offset));
    std::memcpy(buf, node->data.data() + offset, done);
    return 0;
}

int FileLayerDouble::WriteAt(int handle, std::int64_t offset, const void* buf, std::size_t count, std::size_t& done) {
    done = 0;
    if (const int err = Begin(FileOp::WriteAt)) return err;
    auto node = NodeOf(handle);
    if (!node) return WinInvalidHandle;
    if (offset < 0) return WinInvalidParameter;
    std::size_t n = count;
    // Logged before the data changes, and for the full count even if the write is then torn.
    LogReplaced(handle, static_cast<std::size_t>(offset), count);
    if (tearAt_ != 0 && calls_[static_cast<std::size_t>(FileOp::WriteAt)] == tearAt_) {
        // A torn write still returns success and shows only in done: with tearKeep_ at 3, a
        // 10-byte write stores 3 bytes and the engine reports a short write.
        n = std::min(count, tearKeep_);
        struck_ = true;
    }
    const auto off = static_cast<std::size_t>(offset);
    // A write past the end fills the gap with zeros: 4 bytes at 15 in a 10-byte file give 19
    // bytes, with 10 to 14 zero.
    if (node->data.size() < off + n) node->data.resize(off + n, '\0');
    std::memcpy(node->data.data() + off, buf, n);
    pending_.push_back({node, false, offset, std::string(static_cast<const char*>(buf), n)});
    done = n;
    return 0;
}

int FileLayerDouble::Truncate(int handle, std::int64_t length) {
    if (const int err = Begin(FileOp::Truncate)) return err;
    auto node = NodeOf(handle);
    if (!node) return WinInvalidHandle;
    if (length < 0) return WinInvalidParameter;
    // npos asks for everything from the new length on, which is what the cut removes.
    LogReplaced(handle, static_cast<std::size_t>(length), std::string::npos);
    node->data.resize(static_cast<std::size_t>(length), '\0');
    pending_.push_back({node, true, length, std::string()});
    return 0;
}

int FileLayerDouble::Size(int handle, std::int64_t& size) {
    if (const int err = Begin(FileOp::Size)) return err;
    auto node = NodeOf(handle);
    if (!node) return WinInvalidHandle;
    size = static_cast<std::int64_t>(node->data.size());
    return 0;
}

int FileLayerDouble::Flush(int handle) {
    if (const int err = Begin(FileOp::Flush)) return err;
    auto node = NodeOf(handle);
    if (!node) return WinInvalidHandle;
    // Counted after the checks, so unlike calls_ this holds only flushes that worked.
    ++flushesByName_[handleNames_[handle]];
    // Makes the contents durable but not the name, which needs SyncFolder.
    node->durableData = node->data;
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.node == node; }),
                   pending_.end());
    return 0;
}

int FileLayerDouble::SyncFolder(const std::string& fileName) {
    if (const int err = Begin(FileOp::SyncFolder)) return err;
    const std::string folder = FolderOf(fileName);
    auto inFolder = [&](const std::string& n) { return FolderOf(n) == folder; };
    // Drops durable names that were deleted; the loop after it adds those that were created. Only
    // names change here: contents not flushed stay in pending_.
    for (auto it = durable_.begin(); it != durable_.end();) {
        if (inFolder(it->first) && !names_.count(it->first)) {
            it = durable_.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& [n, node] : names_)
        if (inFolder(n)) durable_[n] = node;
    nameChanges_.erase(std::remove_if(nameChanges_.begin(), nameChanges_.end(),
                                      [&](const NameChange& c) { return inFolder(c.name); }),
                       nameChanges_.end());
    return 0;
}

// Grants any range on an open handle and keeps no record of it, so conflicts between ranges are
// not played out.
int FileLayerDouble::LockRange(int handle, std::int64_t, std::int64_t, bool) {
    if (const int err = Begin(FileOp::LockRange)) return err;
    return NodeOf(handle) ? 0 : WinInvalidHandle;
}

int FileLayerDouble::Calls(FileOp op) const { return calls_[static_cast<std::size_t>(op)]; }

int FileLayerDouble::FlushesOf(const std::string& suffix) const {
    int n = 0;
    for (const auto& [name, count] : flushesByName_)
        if (EndsWith(name, suffix)) n += count;
    return n;
}

void FileLayerDouble::ResetCounts() {
    calls_.fill(0);
    flushesByName_.clear();
    // Planned failures hold absolute call numbers, which would strike at the wrong calls once the
    // counters restart.
    failures_.clear();
    tearAt_ = 0;
    stopAt_ = 0;
}

void FileLayerDouble::FailCall(FileOp op, int n, int winErr, bool sticky) {
    // n counts from now: after 4 writes, failing write 2 is stored as call 6.
    const int base = op == FileOp::Any ? calls_[FileOpCount] : calls_[static_cast<std::size_t>(op)];
    failures_.push_back({op, base + n, winErr, sticky});
}

void FileLayerDouble::TearWrite(int n, std::size_t keep) {
    tearAt_ = calls_[static_cast<std::size_t>(FileOp::WriteAt)] + n;
    tearKeep_ = keep;
}

void FileLayerDouble::ClearFailures() {
    failures_.clear();
    tearAt_ = 0;
    struck_ = false;
    stopAt_ = 0;
    stopped_ = false;
}

void FileLayerDouble::LogReplaced(int handle, std::size_t offset, std::size_t count) {
    if (!undoLog_) return;
    const std::string& data = NodeOf(handle)->data;
    // A write that starts past the end replaces no bytes; the old size alone is then enough to
    // undo it.
    const std::size_t from = std::min(offset, data.size());
    replaced_.push_back({handleNames_[handle], offset, data.substr(from, count), data.size()});
}

void FileLayerDouble::StartUndoLog() {
    undoLog_ = true;
    replaced_.clear();
}

// Goes from newest to oldest, so each step finds the file as it was just after that change.
// Writing "xy" at 5 of "ABCDEF" logs "F" and size 6; undoing "ABCDExy" puts the F back and then
// cuts to 6.
std::map<std::string, std::string> FileLayerDouble::Undone(std::map<std::string, std::string> now) const {
    for (auto it = replaced_.rbegin(); it != replaced_.rend(); ++it) {
        std::string& s = now[it->name];
        // The file may be shorter than the logged place, after a cut for instance, and replace
        // throws when its position is past the end.
        if (s.size() < it->offset + it->bytes.size()) s.resize(it->offset + it->bytes.size(), '\0');
        s.replace(it->offset, it->bytes.size(), it->bytes);
        s.resize(it->oldSize, '\0');
    }
    return now;
}

// Also counts from now: 1 stops at the next flush or folder sync.
void FileLayerDouble::StopAtBarrier(int n) { stopAt_ = Barriers() + n; }

int FileLayerDouble::Barriers() const { return Calls(FileOp::Flush) + Calls(FileOp::SyncFolder); }

void FileLayerDouble::PowerCut(std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    // Starts from the durable names and lets each waiting create or delete through by the toss of
    // a coin, in program order, so a later one may survive without an earlier one.
    std::map<std::string, std::shared_ptr<Node>> disk = durable_;
    for (const NameChange& c : nameChanges_) {
        if (rng() % 2) continue;  // lost
        if (c.node) {
            disk[c.name] = c.node;
        } else {
            disk.erase(c.name);
        }
    }
    std::set<Node*> seen;
    for (const auto& [n, node] : disk) {
        if (!seen.insert(node.get()).second) continue;
        // Only this file's changes, in the order they were made, since CutContents replays them.
        std::vector<CutOp> ops;
        for (const Pending& p : pending_)
            if (p.node == node) ops.push_back({p.cut, static_cast<std::size_t>(p.offset), p.bytes});
        node->durableData = CutContents(node->durableData, ops, rng);
    }
    AfterPower(std::move(disk));
}

void FileLayerDouble::ApplyPower(std::size_t keepOps, std::size_t tornBytes, bool keepAll) {
    std::set<Node*> seen;
    // Goes by durable names alone, so creates and deletes not yet synced are undone even when all
    // waiting writes are kept.
    for (const auto& [n, node] : durable_) {
        if (!seen.insert(node.get()).second) continue;
        std::string disk = node->durableData;
        // The index runs over the changes of all files together. With keepOps 2 and tornBytes 3,
        // changes 0 and 1 survive whole, change 2 keeps its first 3 bytes and the rest are lost.
        for (std::size_t i = 0; i < pending_.size(); ++i) {
            const Pending& p = pending_[i];
            if (p.node != node) continue;
            if (!keepAll && i > keepOps) break;
            std::string_view bytes = p.bytes;
            if (!keepAll && i == keepOps) {
                // A cut can't be torn: at the limit it is lost as a whole.
                if (p.cut) break;
                bytes = bytes.substr(0, std::min(tornBytes, bytes.size()));
            }
            if (p.cut) {
                disk.resize(static_cast<std::size_t>(p.offset), '\0');
            } else {
                const auto off = static_cast<std::size_t>(p.offset);
                if (disk.size() < off + bytes.size()) disk.resize(off + bytes.size(), '\0');
                std::memcpy(disk.data() + off, bytes.data(), bytes.size());
            }
        }
        node->durableData = disk;
    }
    AfterPower(durable_);
}

void FileLayerDouble::AfterPower(std::map<std::string, std::shared_ptr<Node>> disk) {
    // Files that are open but no longer on the disk are reached only through their handles, so
    // this must run before the handles are cleared.
    for (auto& [h, node] : handles_) node->openCount = 0;
    for (auto& [n, node] : disk) {
        node->data = node->durableData;
        node->openCount = 0;
    }
    handles_.clear();
    handleNames_.clear();
    pending_.clear();
    nameChanges_.clear();
    // The copy must come before the move below, which empties disk. After it both maps share the
    // same nodes, with nothing waiting.
    durable_ = disk;
    names_ = std::move(disk);
    failures_.clear();
    tearAt_ = 0;
    stopAt_ = 0;
    stopped_ = false;
}

void FileLayerDouble::PowerLoss(Unflushed what) { ApplyPower(0, 0, what == Unflushed::Kept); }

void FileLayerDouble::PowerLossKeepFirst(std::size_t ops, std::size_t tornBytes) { ApplyPower(ops, tornBytes, false); }

std::size_t FileLayerDouble::UnflushedOps() const { return pending_.size(); }

// Takes no part in counting or failures, and matches the exact spelling only.
bool FileLayerDouble::Exists(const std::string& name) { return names_.count(name) != 0; }

// A missing file and an empty one both give an empty string; Exists tells them apart.
std::string FileLayerDouble::Contents(const std::string& name) const {
    const auto it = names_.find(name);
    return it == names_.end() ? std::string() : it->second->data;
}

void FileLayerDouble::SetContents(const std::string& name, const std::string& bytes) {
    // A new node takes the name, so handles already open on the old file go on using the old
    // contents.
    auto node = std::make_shared<Node>();
    node->data = bytes;
    node->durableData = bytes;
    names_[name] = node;
    durable_[name] = node;
    // A waiting create or delete of this name would otherwise be replayed by PowerCut over the
    // contents set here.
    nameChanges_.erase(std::remove_if(nameChanges_.begin(), nameChanges_.end(),
                                      [&](const NameChange& c) { return c.name == name; }),
                       nameChanges_.end());
}

std::vector<std::string> FileLayerDouble::Names() const {
    std::vector<std::string> out;
    for (const auto& [n, node] : names_) out.push_back(n);
    return out;
}

void FileLayerDouble::HoldElsewhere(const std::string& name, bool held) {
    if (held) {
        heldElsewhere_.insert(name);
    } else {
        heldElsewhere_.erase(name);
    }
}
