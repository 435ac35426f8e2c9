/*
 * Starts and stops the storage engine and puts entry checks in front of its operations. InitIsam
 * must succeed first: it selects the lock service, creates the page pool and only then sets the
 * shared started flag, which the entry checks test. A block, record or key operation clears the
 * status, makes its check, calls its isam_engine namesake if the check passes, and traces the call
 * either way. Outcomes travel through the global status, so a caller must read it before the next
 * operation clears it. Both ways of stopping close the open blocks before the pool and the lock
 * service go.
 */
#include "storage/isam.h"

#include <sys/resource.h>

#include <fstream>
#include <iterator>

#include "base/codepage.h"
#include "base/messages.h"
#include "base/text.h"
#include "storage/btree_keys.h"
#include "storage/btree_pool.h"
#include "storage/isam_lock.h"

namespace {

constexpr int ErrNotStarted = 10455;
constexpr int ErrAlreadyStarted = 10450;
constexpr int ErrTooFewAsked = 10451;
constexpr int ErrBadMode = 10310;
constexpr int ErrTooFewBuffers = 10000;
constexpr int ErrFewerHandles = 10192;
// Applied twice in InitIsam: to the number asked for (10451) and to the number obtained (10000).
constexpr int MinPageBuffers = 8;
constexpr int StartPageBuffers = 200;
constexpr std::uint16_t StartHandles = 64;

bool started = false;
// Back to 0 when the engine stops, which is also the single-user mode, so only started tells the
// two apart.
int mode = 0;
// Stopping the engine does not reset this; it stays in force until SetIsamPoolCreator is called
// again.
int (*poolCreator)(int) = nullptr;

// Entry check of every public operation: a cleared status, a started engine.
bool EntryCheck() {
    ClearIsamStatus();
    if (!started) {
        IsamSetError(ErrNotStarted);
        return false;
    }
    return true;
}

// ... and a valid open block (10445).
bool EntryCheck(const FileBlockRec* fb) {
    // The && stops at the first failure, so a stopped engine reports 10455 and fb is not examined.
    return EntryCheck() && CheckFileBlock(fb);
}

// ... and a key path number from 1 to the block's count (10164).
bool EntryCheck(const FileBlockRec* fb, int keyPath) {
    if (!EntryCheck(fb)) return false;
    // fb is read only after the block check has accepted it. With keyPathCount 3, paths 1 to 3
    // pass, while 0 and 4 give 10164.
    if (keyPath < 1 || keyPath > fb->keyPathCount) {
        IsamSetError(IsamErrKeyPathNumber);
        return false;
    }
    return true;
}

// FindKey, AddKey and DeleteKey must all cut alike, so that a 35-character key finds the entry
// stored under its first 30. Keys that differ only after that point are the same key to the
// engine.
std::string_view CutKey(std::string_view key) { return key.substr(0, MaxKeyLen); }

// Closes every open block in list order; the first error met (with its
// operating-system error) is the result, 0 when every close worked.
int CloseAllBlocks(int& firstDosError) {
    int firstError = 0;
    firstDosError = 0;
    // The loop runs over a copy, so it does not depend on what a close does to OpenFileBlocks.
    const std::vector<FileBlockRec*> blocks = OpenFileBlocks;
    for (FileBlockRec* b : blocks) {
        FileBlockPtr p = b;
        isam_engine::CloseFileBlock(p);
        if (!IsamSuccess && firstError == 0) {
            firstError = IsamError;
            firstDosError = IsamDosError;
        }
        // Without this, one block's error could be taken for the next one's. It also means the
        // caller gets a cleared status and must use the returned values.
        ClearIsamStatus();
    }
    return firstError;
}

// Does not touch open blocks: callers run CloseAllBlocks first, while the pool and the lock
// service still exist.
void StopEngine() {
    started = false;
    PagePoolFree();
    LeaveIsamLockService();
    mode = 0;
}

}  // namespace

// --- engine start and stop ---

int InitIsam(std::uint8_t newMode, int pageBuffers) {
    ClearIsamStatus();
    if (started) {
        IsamSetError(ErrAlreadyStarted);
        return 0;
    }
    if (pageBuffers < MinPageBuffers) {
        IsamSetError(ErrTooFewAsked);
        return 0;
    }
    // A fresh state: no blocks (any left by engine-level use are closed,
    // not dropped, so that no file stays held), no status.
    int ignored = 0;
    // Runs after the checks for a started engine and for too few buffers, so those refusals leave
    // blocks alone; a bad mode is refused only after the closing.
    CloseAllBlocks(ignored);
    ClearIsamStatus();
    if (newMode != IsamModeSingle && newMode != IsamModeNetwork) {
        IsamSetError(ErrBadMode);
        return 0;
    }
    if (!SelectIsamLockService(newMode)) {
        IsamSetError(ErrBadMode);
        return 0;
    }
    const int obtained = poolCreator ? poolCreator(pageBuffers) : PagePoolCreate(pageBuffers);
    // Even a partly filled pool is given back along with the lock service, so a later InitIsam
    // begins from nothing.
    if (obtained < MinPageBuffers) {
        PagePoolFree();
        LeaveIsamLockService();
        IsamSetError(ErrTooFewBuffers);
        return 0;
    }
    mode = newMode;
    started = true;
    return obtained;
}

void ExitIsam() {
    ClearIsamStatus();
    if (!started) {
        IsamSetError(ErrNotStarted);
        return;
    }
    int dosError = 0;
    // The status was cleared during the closing, so the first error and its operating-system error
    // are put back here. StopEngine is skipped, which leaves started true.
    if (const int err = CloseAllBlocks(dosError)) {
        IsamSetError(err);
        IsamDosError = dosError;
        return;
    }
    StopEngine();
}

void IsamExtendHandles(std::uint16_t count) {
    ClearIsamStatus();
    rlimit rl{};
    if (getrlimit(RLIMIT_NOFILE, &rl) != 0) {
        IsamSetError(ErrFewerHandles);
        return;
    }
    if (rl.rlim_cur != RLIM_INFINITY && rl.rlim_cur < count) {
        rlimit want = rl;
        // Raises only the soft limit, and no higher than the hard one. With soft 32, hard 48 and
        // count 64 it becomes 48, and the last test still reports 10192.
        want.rlim_cur = (rl.rlim_max == RLIM_INFINITY || rl.rlim_max >= count) ? count : rl.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &want) == 0) rl = want;
    }
    if (rl.rlim_cur != RLIM_INFINITY && rl.rlim_cur < count) IsamSetError(ErrFewerHandles);
}

bool IsamStarted() { return started; }
int IsamMode() { return mode; }

// Unlike ExitIsam, this stops the engine even when a close fails, and drops the error.
void IsamCloseAtProgramEnd() {
    if (!started) return;
    int dosError = 0;
    CloseAllBlocks(dosError);
    StopEngine();
    ClearIsamStatus();
}

void SetIsamPoolCreator(int (*create)(int)) { poolCreator = create; }

// --- adapter ---

std::vector<std::string> ProcessCommandLine() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> params;
    std::size_t start = 0;
    bool first = true;
    while (start < all.size()) {
        // Parameters end with a zero byte: "prog", "/net" yields just "/net". An empty parameter
        // is kept as an empty string, and an unreadable file gives an empty list.
        std::size_t end = all.find('\0', start);
        if (end == std::string::npos) end = all.size();
        if (!first) params.emplace_back(all.substr(start, end - start));
        first = false;
        start = end + 1;
    }
    return params;
}

std::string StartIsamFailureText(int dosError, int error, int errorClass) {
    std::string text = "IsamDosError: " + BlankPadInt(dosError, 3) + " IsamError: " + BlankPadInt(error, 3) +
                       " IsamErrorClass:" + BlankPadInt(errorClass, 3) +
                       Ansi("Ej tillräckligt minne vid initiering av BTREE!") +
                       Ansi("eller, Fel nätverk. Kan endast köras lokalt!") +
                       Ansi("eller, Arbetsstationens nummer för högt > högsta tillåtna nummer i nätverket!");
    // Windows-1252: one byte per character.
    if (text.size() > MessageTextMax) text.resize(MessageTextMax);
    return text;
}

bool StartIsam() { return StartIsam(ProcessCommandLine()); }

bool StartIsam(const std::vector<std::string>& params) {
    std::uint8_t newMode = IsamModeSingle;
    for (const std::string& p : params) {
        // Matches anywhere in a parameter, so "/network" also selects network mode.
        if (UpCaseStr(p).find("/NET") != std::string::npos) newMode = IsamModeNetwork;
    }
    // A refusal here does not stop the start: InitIsam clears the status, and with it any 10192.
    IsamExtendHandles(StartHandles);
    const std::int64_t before = AvailPhysMem();
    InitIsam(newMode, StartPageBuffers);
    const std::int64_t after = AvailPhysMem();
    {
        // Only the lowest-free-memory record is wanted, and the engine's status.
        const IsamStatusSnapshot status = IsamStatusSnapshot::Take();
        (void)MemoryAvailable(before - after);
        status.Restore();
    }
    if (IsamSuccess) return true;
    // Showing the box may change the status, so it is saved and restored for the caller, who can
    // still read why the start failed.
    const IsamStatusSnapshot status = IsamStatusSnapshot::Take();
    MessageLine = StartIsamFailureText(IsamDosError, IsamError, IsamErrorClass());
    ShowMessageCode(201, MessageLine.view());
    status.Restore();
    return false;
}

void TraceIsamCall(std::string_view) {}

void CreateFileBlock(std::string_view name, int recLen, int keyPathCount, const KeyPathSpecs& specs) {
    if (EntryCheck()) isam_engine::CreateFileBlock(name, recLen, keyPathCount, specs);
    TraceIsamCall("CreateFileBlock:" + std::string(name));
}

void DeleteFileBlock(std::string_view name) {
    if (EntryCheck()) isam_engine::DeleteFileBlock(name);
    TraceIsamCall("DeleteFileBlock");
}

void OpenFileBlock(FileBlockPtr& fb, std::string_view name) {
    // Always read-write, in save mode, without network sharing: the only
    // way the engine opens a block.
    if (EntryCheck()) isam_engine::OpenFileBlock(fb, name);
    TraceIsamCall("OpenFileBlock: " + std::string(name));
}

void OpenFileBlock(FileBlockPtr& fb, std::string_view name, int expectedRecLen) {
    // No block has a length below 21: such an expectation refuses every one.
    if (EntryCheck()) isam_engine::OpenFileBlock(fb, name, expectedRecLen > 0 ? expectedRecLen : -1);
    TraceIsamCall("OpenFileBlock: " + std::string(name));
}

void CloseFileBlock(FileBlockPtr& fb) {
    if (EntryCheck(fb)) isam_engine::CloseFileBlock(fb);
    TraceIsamCall("CloseFileBlock");
}

void AddRec(FileBlockPtr fb, std::int32_t& ref, const void* buffer) {
    if (EntryCheck(fb)) isam_engine::AddRec(fb, ref, buffer);
    TraceIsamCall("AddRec");
}

void GetRec(FileBlockPtr fb, std::int32_t ref, void* buffer, bool) {
    // When the check fails, buffer is left untouched, so its old contents must not be taken for a
    // record.
    if (EntryCheck(fb)) isam_engine::GetRec(fb, ref, buffer);
    TraceIsamCall("GetRec");
}

void PutRec(FileBlockPtr fb, std::int32_t ref, const void* buffer, bool) {
    if (EntryCheck(fb)) isam_engine::PutRec(fb, ref, buffer);
    TraceIsamCall("PutRec");
}

void DeleteRec(FileBlockPtr fb, std::int32_t ref) {
    if (EntryCheck(fb)) isam_engine::DeleteRec(fb, ref);
    TraceIsamCall("DeleteRec");
}

std::int32_t UsedRecs(FileBlockPtr fb) {
    // A refused call also returns 0, so only IsamSuccess tells it from a block without records.
    // FileLen works the same way.
    std::int32_t n = 0;
    if (EntryCheck(fb)) n = isam_engine::UsedRecs(fb);
    TraceIsamCall("UsedRecs");
    return n;
}

std::int32_t FileLen(FileBlockPtr fb) {
    std::int32_t n = 0;
    if (EntryCheck(fb)) n = isam_engine::FileLen(fb);
    TraceIsamCall("FileLen");
    return n;
}

void ClearKey(FileBlockPtr fb, int keyPath) {
    if (EntryCheck(fb, keyPath)) isam_engine::ClearKey(fb, keyPath);
    TraceIsamCall("ClearKey");
}

void NextKey(FileBlockPtr fb, int keyPath, std::int32_t& ref, IsamKeyStr& key) {
    if (EntryCheck(fb, keyPath)) isam_engine::NextKey(fb, keyPath, ref, key);
    TraceIsamCall("NextKey");
}

void FindKey(FileBlockPtr fb, int keyPath, std::int32_t& ref, std::string_view key) {
    if (EntryCheck(fb, keyPath)) isam_engine::FindKey(fb, keyPath, ref, CutKey(key));
    TraceIsamCall("FindKey");
}

void SearchKey(FileBlockPtr fb, int keyPath, std::int32_t& ref, IsamKeyStr& key) {
    if (EntryCheck(fb, keyPath)) isam_engine::SearchKey(fb, keyPath, ref, key);
    TraceIsamCall("SearchKey");
}

void AddKey(FileBlockPtr fb, int keyPath, std::int32_t ref, std::string_view key) {
    if (EntryCheck(fb, keyPath)) isam_engine::AddKey(fb, keyPath, ref, CutKey(key));
    TraceIsamCall("AddKey");
}

void DeleteKey(FileBlockPtr fb, int keyPath, std::int32_t ref, std::string_view key) {
    if (EntryCheck(fb, keyPath)) isam_engine::DeleteKey(fb, keyPath, ref, CutKey(key));
    TraceIsamCall("DeleteKey");
}
