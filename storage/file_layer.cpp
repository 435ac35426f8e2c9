/*
 * Carries out the engine's file operations on POSIX descriptors and turns failures into status
 * codes in two steps. PosixFileLayer answers with a Windows error number made from errno; the Isam
 * functions pass that number to Report, which stores it together with an engine number chosen by
 * the kind of call. They reach the system through CurrentFileLayer, so an installed layer takes
 * the place of the POSIX one for the whole engine. Exclusive use rests on a flock taken right
 * after opening, and it lasts as long as the descriptor stays open.
 */
#include "storage/file_layer.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "storage/isam_status.h"

namespace {

// The result can be handed straight to opendir, stat or open: "a" gives ".", "/a" gives "/", "d/a"
// gives "d".
std::string FolderOf(const std::string& name) {
    const auto slash = name.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return name.substr(0, slash);
}

std::string LeafOf(const std::string& name) {
    const auto slash = name.find_last_of('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Folds only a to z, whatever the locale, so other bytes, such as accented letters in UTF-8, must
// match exactly.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// The name as it stands on disk: the name itself when it exists, otherwise the
// one entry of its folder that matches it ignoring case; empty when there is
// no such entry or more than one.
std::string CaseFallback(const std::string& name) {
    const std::string leaf = LeafOf(name);
    // A name that ends in a slash has no leaf to look for.
    if (leaf.empty()) return std::string();
    const std::string folder = FolderOf(name);
    DIR* dir = opendir(folder.c_str());
    if (!dir) return std::string();
    std::string found;
    int matches = 0;
    while (dirent* e = readdir(dir)) {
        if (SameIgnoringCase(e->d_name, leaf)) {
            ++matches;
            found = e->d_name;
        }
    }
    closedir(dir);
    // With both "Data" and "DATA" in the folder, "data" is refused rather than settled by folder
    // order.
    if (matches != 1) return std::string();
    const auto slash = name.find_last_of('/');
    // Only the leaf is replaced; the folder part must exist as spelt. "d/ABC" with an entry "abc"
    // gives "d/abc".
    return slash == std::string::npos ? found : name.substr(0, slash + 1) + found;
}

// The lock belongs to the open file description, so a second open of the same file is refused even
// within this process. LOCK_NB makes a held file answer at once instead of waiting.
int LockWhole(int fd) {
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        return errno == EWOULDBLOCK ? WinSharingViolation : WinErrorFromErrno(errno);
    }
    return 0;
}

// Sets handle only once the file is both open and locked; on failure the caller's value is
// untouched.
int OpenLocked(const std::string& name, int flags, int& handle) {
    int fd;
    do {
        // O_CLOEXEC keeps a program started by exec from inheriting the descriptor, which would
        // hold the lock on after this process closes it.
        fd = ::open(name.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return WinErrorFromErrno(errno, name);
    if (const int err = LockWhole(fd)) {
        ::close(fd);
        return err;
    }
    handle = fd;
    return 0;
}

} // namespace

int WinErrorFromErrno(int err, const std::string& name) {
    switch (err) {
    case 0: return 0;
    // ENOENT alone doesn't say which part is missing, so the folder is checked: for "d/a", a
    // missing d gives 3 and an existing d gives 2. Without a name the answer is 2.
    case ENOENT: {
        if (!name.empty()) {
            struct stat st;
            const std::string folder = FolderOf(name);
            if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return WinPathNotFound;
        }
        return WinFileNotFound;
    }
    case ENOTDIR: return WinPathNotFound;
    case ENAMETOOLONG: return WinFilenameTooLong;
    case EMFILE:
    case ENFILE: return WinTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR: return WinAccessDenied;
    case EBADF: return WinInvalidHandle;
    case ENOMEM: return WinNotEnoughMemory;
    case EROFS: return WinWriteProtect;
    case EWOULDBLOCK: return WinSharingViolation;
    case EEXIST: return WinFileExists;
    case EINVAL: return WinInvalidParameter;
    case ENOSPC:
    case EDQUOT: return WinDiskFull;
    case EFBIG: return WinFileTooLarge;
    case EIO: return WinIoDevice;
    default: return WinGenFailure;
    }
}

int PosixFileLayer::Open(const std::string& name, int& handle) {
    int err = OpenLocked(name, O_RDWR, handle);
    // A missing folder (3) or a held file (32) is final; just a missing file is worth a search by
    // case.
    if (err == WinFileNotFound) {
        const std::string other = CaseFallback(name);
        // The search can return the same name, for instance for a symbolic link whose target is
        // gone; trying that again would fail the same way.
        if (!other.empty() && other != name) err = OpenLocked(other, O_RDWR, handle);
    }
    return err;
}

int PosixFileLayer::Create(const std::string& name, int& handle) {
    // Never empty a file before holding it: another process may be using it.
    int fd = -1;
    // The name is taken as spelt here, without the case fallback that Open has.
    if (const int err = OpenLocked(name, O_RDWR | O_CREAT, fd)) return err;
    int rc;
    do {
        rc = ::ftruncate(fd, 0);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // The error is taken before close, which may change errno.
        const int err = WinErrorFromErrno(errno);
        ::close(fd);
        return err;
    }
    handle = fd;
    return 0;
}

int PosixFileLayer::Close(int handle) {
    if (handle < 0) return WinInvalidHandle;
    // The lock goes with the descriptor; EINTR still closes it on Linux.
    if (::close(handle) != 0 && errno != EINTR) return WinErrorFromErrno(errno);
    return 0;
}

int PosixFileLayer::Delete(const std::string& name) {
    std::string target = name;
    struct stat st;
    // lstat looks at a symbolic link itself, as unlink does, so a link with no target can still be
    // deleted.
    if (::lstat(target.c_str(), &st) != 0) {
        if (errno != ENOENT) return WinErrorFromErrno(errno, name);
        target = CaseFallback(name);
        if (target.empty()) return WinErrorFromErrno(ENOENT, name);
    }
    // unlink succeeds under another process's lock: take the lock first so a
    // file in use is refused instead of being wiped.
    int fd;
    do {
        // O_NOFOLLOW keeps the lock off a link's target, and O_NONBLOCK keeps the open from
        // hanging on a FIFO.
        fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    // EACCES and ELOOP go on without a lock: unlink needs rights on the folder, not on the file,
    // and a link is removed without being opened.
    if (fd >= 0) {
        if (const int err = LockWhole(fd)) {
            ::close(fd);
            return err;
        }
    } else if (errno != EACCES && errno != ELOOP) {
        return WinErrorFromErrno(errno, target);
    }
    int err = 0;
    if (::unlink(target.c_str()) != 0) err = WinErrorFromErrno(errno, target);
    // Closing releases the lock, so it comes after the unlink; until then no other process can
    // take the file for itself.
    if (fd >= 0) ::close(fd);
    return err;
}

// Loops because pread may return fewer bytes than asked. Reading 40 bytes at 80 of a 100-byte file
// gets 20, then 0, and returns success with done at 20; IsamReadAt turns that into a short read.
int PosixFileLayer::ReadAt(int handle, std::int64_t offset, void* buf, std::size_t count, std::size_t& done) {
    done = 0;
    auto* p = static_cast<char*>(buf);
    while (done < count) {
        const ssize_t n = ::pread(handle, p + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return WinErrorFromErrno(errno);
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

int PosixFileLayer::WriteAt(int handle, std::int64_t offset, const void* buf, std::size_t count, std::size_t& done) {
    done = 0;
    const auto* p = static_cast<const char*>(buf);
    while (done < count) {
        const ssize_t n = ::pwrite(handle, p + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return WinErrorFromErrno(errno);
        }
        // Without this stop a write that makes no progress would loop forever; the caller sees
        // done below count.
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// A length beyond the end makes the file longer, with zeros in the new part.
int PosixFileLayer::Truncate(int handle, std::int64_t length) {
    int rc;
    do {
        rc = ::ftruncate(handle, static_cast<off_t>(length));
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : WinErrorFromErrno(errno);
}

int PosixFileLayer::Size(int handle, std::int64_t& size) {
    struct stat st;
    if (::fstat(handle, &st) != 0) return WinErrorFromErrno(errno);
    size = static_cast<std::int64_t>(st.st_size);
    return 0;
}

int PosixFileLayer::Flush(int handle) {
    int rc;
    do {
        rc = ::fsync(handle);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : WinErrorFromErrno(errno);
}

// Flushing a file does not ensure that its folder entry is on the disk; that takes an fsync of the
// folder itself.
int PosixFileLayer::SyncFolder(const std::string& fileName) {
    const std::string folder = FolderOf(fileName);
    int fd;
    do {
        fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    // The file name is passed so that a missing folder is told as 3, not 2.
    if (fd < 0) return WinErrorFromErrno(errno, fileName);
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    const int err = rc == 0 ? 0 : WinErrorFromErrno(errno);
    ::close(fd);
    return err;
}

int PosixFileLayer::LockRange(int handle, std::int64_t first, std::int64_t count, bool lock) {
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = lock ? F_WRLCK : F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(first);
    fl.l_len = static_cast<off_t>(count);
    // F_OFD_SETLK requires a zero l_pid. These locks belong to the open file description, so
    // closing another descriptor of the same file doesn't drop them.
    fl.l_pid = 0;
    if (::fcntl(handle, F_OFD_SETLK, &fl) == 0) return 0;
    if (errno == EAGAIN || errno == EACCES) return WinLockViolation;
    return WinErrorFromErrno(errno);
}

bool PosixFileLayer::Exists(const std::string& name) {
    struct stat st;
    // Folders and other non-regular entries count as not existing.
    if (::stat(name.c_str(), &st) == 0) return S_ISREG(st.st_mode);
    if (errno != ENOENT) return false;
    const std::string other = CaseFallback(name);
    return !other.empty() && ::stat(other.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// ---------------------------------------------------------------------------

namespace {

PosixFileLayer& PosixLayer() {
    // Built on first use, so it is ready even when called while other static objects are being set
    // up.
    static PosixFileLayer layer;
    return layer;
}

// Null stands for the POSIX layer. The pointer isn't owned: the caller keeps the layer alive while
// it is installed.
FileLayer* installed = nullptr;

enum class Call { Open, Create, Delete, Handle };

// The engine error number for a failed call, from the Windows error number.
int EngineError(Call call, int win) {
    // The same number can mean different things by call: 2 from Open is IsamErrFileNotFound, but 2
    // from Create falls through to IsamErrOs. Numbers not picked out here can still be read from
    // IsamDosError.
    switch (call) {
    case Call::Open:
        if (win == WinFileNotFound) return IsamErrFileNotFound;
        if (win == WinPathNotFound || win == WinBadNetPath) return IsamErrPathNotFound;
        if (win == WinTooManyOpenFiles) return IsamErrTooManyFiles;
        if (win == WinInvalidAccess) return IsamErrInvalidAccess;
        break;
    case Call::Create:
        if (win == WinPathNotFound || win == WinBadNetPath) return IsamErrPathNotFound;
        if (win == WinTooManyOpenFiles) return IsamErrTooManyFiles;
        break;
    case Call::Delete:
        if (win == WinPathNotFound || win == WinBadNetPath) return IsamErrPathNotFound;
        if (win == WinFileNotFound) return IsamErrFileNotFound;
        break;
    case Call::Handle:
        if (win == WinInvalidHandle) return IsamErrBadHandle;
        break;
    }
    return IsamErrOs;
}

// Success leaves the status as it is, so an earlier failure is not wiped by a later step that
// works.
bool Report(Call call, int win) {
    if (win == 0) return true;
    IsamSetDosError(win);
    IsamSetError(EngineError(call, win));
    return false;
}

bool NameFits(const IsamFileRec& f) {
    // Never cut a name: a cut name is another file.
    if (f.name.size() <= IsamMaxNameLen && f.name.find('\0') == std::string::npos && !f.name.empty()) return true;
    // A name that is too long gives 206; an empty one, or one with a zero byte at which c_str()
    // would end early, gives 3.
    IsamSetDosError(f.name.size() > IsamMaxNameLen ? WinFilenameTooLong : WinPathNotFound);
    IsamSetError(IsamErrPathNotFound);
    return false;
}

} // namespace

FileLayer& CurrentFileLayer() { return installed ? *installed : PosixLayer(); }
void SetFileLayer(FileLayer* layer) { installed = layer; }

void IsamFileOpen(IsamFileRec& f) {
    // Cleared first so that a failed open leaves the record closed. A handle still held here would
    // be lost, so the record must be closed beforehand.
    f.handle = -1;
    if (!NameFits(f)) return;
    int h = -1;
    if (Report(Call::Open, CurrentFileLayer().Open(f.name, h))) {
        f.handle = h;
        f.exclusive = true;
    }
}

void IsamFileCreate(IsamFileRec& f) {
    f.handle = -1;
    if (!NameFits(f)) return;
    int h = -1;
    if (!Report(Call::Create, CurrentFileLayer().Create(f.name, h))) return;
    f.handle = h;
    f.exclusive = true;
    // If this flush fails the status shows it, yet the file stays open in the record and the
    // caller still has to close it.
    Report(Call::Create, CurrentFileLayer().SyncFolder(f.name));
}

void IsamFileClose(IsamFileRec& f) {
    const int h = f.handle;
    // Cleared before the close, so the record counts as closed even when closing fails and the
    // handle can't be closed twice.
    f.handle = -1;
    Report(Call::Handle, CurrentFileLayer().Close(h));
}

bool IsamFileExists(const std::string& name) {
    return name.size() <= IsamMaxNameLen && !name.empty() && CurrentFileLayer().Exists(name);
}

void IsamFileCloseQuiet(IsamFileRec& f) {
    if (f.handle >= 0) CurrentFileLayer().Close(f.handle);
    f.handle = -1;
}

void IsamFileDelete(IsamFileRec& f) {
    if (!NameFits(f)) return;
    if (!Report(Call::Delete, CurrentFileLayer().Delete(f.name))) return;
    Report(Call::Delete, CurrentFileLayer().SyncFolder(f.name));
}

void IsamReadAt(IsamFileRec& f, std::int64_t offset, std::size_t count, void* buf) {
    // The last byte touched may be at 2,147,483,647 itself: one byte there passes, two are
    // refused. This refusal sets no operating system error.
    if (offset < 0 || offset + static_cast<std::int64_t>(count) - 1 > IsamMaxFilePos) {
        IsamSetError(IsamErrShortRead);
        return;
    }
    std::size_t done = 0;
    if (!Report(Call::Handle, CurrentFileLayer().ReadAt(f.handle, offset, buf, count, done))) return;
    if (done < count) IsamSetError(IsamErrShortRead);
}

void IsamWriteAt(IsamFileRec& f, std::int64_t offset, std::size_t count, const void* buf) {
    // For a count of 0 the offset is the new length, so nothing is subtracted and a cut may leave
    // at most 2,147,483,647 bytes.
    if (offset < 0 || offset + static_cast<std::int64_t>(count) - (count ? 1 : 0) > IsamMaxFilePos) {
        IsamSetError(IsamErrShortWrite);
        return;
    }
    if (count == 0) {
        Report(Call::Handle, CurrentFileLayer().Truncate(f.handle, offset));
        return;
    }
    std::size_t done = 0;
    if (!Report(Call::Handle, CurrentFileLayer().WriteAt(f.handle, offset, buf, count, done))) return;
    if (done < count) IsamSetError(IsamErrShortWrite);
}

std::int64_t IsamFileSize(IsamFileRec& f) {
    std::int64_t size = -1;
    if (!Report(Call::Handle, CurrentFileLayer().Size(f.handle, size))) return -1;
    return size;
}

void IsamFlush(IsamFileRec& f) {
    Report(Call::Handle, CurrentFileLayer().Flush(f.handle));
}
