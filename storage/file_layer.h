#pragma once
// The file layer under the storage engine: open files for exclusive use, read
// and write at byte offsets, cut, size, flush, delete. The operating system is
// reached through a replaceable FileLayer so that tests can count calls, fail
// them, tear writes and cut the power.
#include <cstddef>
#include <cstdint>
#include <string>

// Windows error numbers the engine reports in IsamDosError.
enum WinError : int {
    WinFileNotFound = 2,
    WinPathNotFound = 3,
    WinTooManyOpenFiles = 4,
    WinAccessDenied = 5,
    WinInvalidHandle = 6,
    WinNotEnoughMemory = 8,
    WinInvalidAccess = 12,
    WinWriteProtect = 19,
    WinGenFailure = 31,
    WinSharingViolation = 32,
    WinLockViolation = 33,
    WinBadNetPath = 53,
    WinFileExists = 80,
    WinInvalidParameter = 87,
    WinDiskFull = 112,
    WinFilenameTooLong = 206,
    WinFileTooLarge = 223,
    WinIoDevice = 1117,
};

// Largest file position the formats can address (32-bit positions).
constexpr std::int64_t IsamMaxFilePos = 2147483647;
// Longest file name the engine keeps.
constexpr std::size_t IsamMaxNameLen = 255;

// The operating-system side. Every call answers 0 or a Windows error number.
class FileLayer {
public:
    virtual ~FileLayer() = default;
    // Opens an existing file for reading and writing, held for exclusive use.
    virtual int Open(const std::string& name, int& handle) = 0;
    // Creates the file (or empties an existing one that nobody holds), held for exclusive use.
    virtual int Create(const std::string& name, int& handle) = 0;
    virtual int Close(int handle) = 0;
    // Deletes a file that nobody holds.
    virtual int Delete(const std::string& name) = 0;
    // Reads up to count bytes; `done` tells how many (fewer at the end of the file).
    virtual int ReadAt(int handle, std::int64_t offset, void* buf, std::size_t count, std::size_t& done) = 0;
    virtual int WriteAt(int handle, std::int64_t offset, const void* buf, std::size_t count, std::size_t& done) = 0;
    virtual int Truncate(int handle, std::int64_t length) = 0;
    virtual int Size(int handle, std::int64_t& size) = 0;
    // Everything written to the file reaches the disk.
    virtual int Flush(int handle) = 0;
    // The folder that holds the file reaches the disk (after a create or a delete).
    virtual int SyncFolder(const std::string& fileName) = 0;
    // Byte-range lock (lock true) or unlock of a range; refused at once when held elsewhere.
    virtual int LockRange(int handle, std::int64_t first, std::int64_t count, bool lock) = 0;
    // True when the file exists (under its name or, on disk, the one case-insensitive match).
    virtual bool Exists(const std::string& name) = 0;
};

// The POSIX file layer: flock(LOCK_EX | LOCK_NB) for exclusive use, fsync for
// flushes, F_OFD_SETLK for byte ranges; names that are not found as spelt fall
// back to the one case-insensitive match in their folder.
class PosixFileLayer : public FileLayer {
public:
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
    bool Exists(const std::string& name) override;
};

// errno as a Windows error number; `name` (may be empty) tells a missing file
// (2) from a missing folder (3) for ENOENT.
int WinErrorFromErrno(int err, const std::string& name = std::string());

// The installed layer; nullptr installs the POSIX one again.
FileLayer& CurrentFileLayer();
void SetFileLayer(FileLayer* layer);

// One open file of the engine.
struct IsamFileRec {
    int handle = -1;      // invalid when closed
    std::string name;     // full name, at most 255 bytes
    bool exclusive = false;
    bool isOpen() const { return handle >= 0; }
};

// Engine file operations. Each reports through the engine status: the
// operating system's error goes to IsamDosError (the first one only), the
// engine number to IsamError. They run even when the status already holds a
// failure; callers test IsamSuccess between steps.
void IsamFileOpen(IsamFileRec& f);
void IsamFileCreate(IsamFileRec& f);   // and the folder is flushed
void IsamFileClose(IsamFileRec& f);
void IsamFileDelete(IsamFileRec& f);   // and the folder is flushed
// Fewer bytes than asked: 10070. A range ending past 2,147,483,647: 10070.
void IsamReadAt(IsamFileRec& f, std::int64_t offset, std::size_t count, void* buf);
// Fewer bytes than asked: 10075; a count of 0 cuts the file at offset.
// A range ending past 2,147,483,647: 10075.
void IsamWriteAt(IsamFileRec& f, std::int64_t offset, std::size_t count, const void* buf);
// The file's length, -1 on failure.
std::int64_t IsamFileSize(IsamFileRec& f);
void IsamFlush(IsamFileRec& f);

// True when the file exists; does not touch the engine status.
bool IsamFileExists(const std::string& name);

// Closes without touching the engine status (clean-up after a failure).
void IsamFileCloseQuiet(IsamFileRec& f);
