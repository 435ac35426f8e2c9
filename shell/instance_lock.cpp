/*
 * Uses a lock file to let a second copy notice the first. Acquire opens the file that LockFilePath
 * chose, checks it and tries the lock; the open descriptor in fd_ carries the lock until Release
 * or the destructor closes it. RefuseSecondInstance only reads the flag, so Acquire must run
 * before it.
 */
#include "shell/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/codepage.h"
#include "base/messages.h"

namespace {

bool PrivateFolder(const std::string& dir) {
    if (dir.empty() || dir.front() != '/') return false;
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) return false;
    // The mask 077 covers the group and other bits: mode 0700 passes, 0750 leaves 050 and fails.
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

std::string TempFolder() {
    const char* t = std::getenv("TMPDIR");
    if (t && t[0] == '/') return t;
    return "/tmp";
}

std::string Join(std::string dir, std::string_view leaf) {
    // back() needs a non-empty folder; both callers pass one that starts with '/'.
    if (dir.back() != '/') dir += '/';
    dir += leaf;
    return dir;
}

} // namespace

InstanceLock::InstanceLock(std::string_view name) : name_(name) {}

InstanceLock::~InstanceLock() { Release(); }

std::string InstanceLock::LockFilePath(std::string_view name) {
    const std::string leaf = "KanvoW64." + std::string(name) + ".lock";
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && PrivateFolder(runtime)) return Join(runtime, leaf);
    // A shared folder: the user's number keeps one user's file from another's.
    return Join(TempFolder(), "KanvoW64." + std::string(name) + "." + std::to_string(::getuid()) + ".lock");
}

void InstanceLock::Acquire() {
    // flock belongs to the open file, not to the process, so a lock still held from an earlier
    // call would make the new attempt fail against ourselves.
    Release();
    first_ = true;
    const std::string path = LockFilePath(name_);
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return;  // no lock to be had: run as the first copy
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
        // Someone else's file (or no file at all): it neither blocks this
        // copy nor is it held.
        ::close(fd);
        return;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        fd_ = fd;
        return;
    }
    // Saved first because close may overwrite errno.
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) first_ = false;
}

void InstanceLock::Release() {
    if (fd_ < 0) return;
    ::close(fd_);
    // The reset makes a second call return early instead of closing a number the system may have
    // given to another file.
    fd_ = -1;
}

bool RefuseSecondInstance(const InstanceLock& lock) {
    if (lock.IsFirstInstance()) return false;
    ShowMessagePlain(201, Ansi("medlzelm körs redan"));
    return true;
}
