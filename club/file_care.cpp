// File care: the file helpers shared by the backup and the index rebuild,
// and the backup's copy routine. The commands are in backup.cpp and rebuild.cpp.
#include "club/file_care.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "base/ask_dialogs.h"
#include "base/codepage.h"
#include "base/config.h"
#include "base/text.h"
#include "club/club_data.h"
#include "storage/file_block.h"
#include "storage/file_layer.h"
#include "storage/file_names.h"
#include "storage/isam_status.h"

namespace {

// Shared by the whole process: once set, each later RenameNoReplace takes its fallback path until
// it is cleared.
bool g_renameUnsupported = false;

// Independent of the locale; bytes outside a to z, such as national letters, are compared as they
// are.
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    return true;
}

// An empty folder stands for the current one. Both "data" and "data/" with leaf "a" give "data/a".
std::string Join(const std::string& folder, std::string_view leaf) {
    std::string r = folder.empty() ? std::string(".") : folder;
    if (r.back() != '/') r += '/';
    r += leaf;
    return r;
}

// A folder that cannot be opened gives the same empty list as one without entries.
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return names;
    while (dirent* e = readdir(dir)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    closedir(dir);
    return names;
}

// Holds a file for exclusive use as the engine does; -1 and the error when
// it cannot.
int HoldFile(const std::string& name, int& err) {
    int fd;
    do {
        // O_NOFOLLOW refuses a symbolic link as the last part of the name, and O_NONBLOCK keeps
        // the open from waiting on a pipe. Read access is enough, since flock does not depend on
        // the open mode.
        fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        err = WinErrorFromErrno(errno, name);
        return -1;
    }
    // LOCK_NB reports a lock held elsewhere at once instead of waiting for it. The lock lasts as
    // long as the returned descriptor, so the caller must close it to let the file go.
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        err = errno == EWOULDBLOCK ? WinSharingViolation : WinErrorFromErrno(errno);
        ::close(fd);
        return -1;
    }
    err = 0;
    return fd;
}

// lstat does not follow links, so a link whose target is gone still counts as taken. The folder is
// read only when the exact name is free.
bool NameTaken(const std::string& name) {
    struct stat st;
    if (::lstat(name.c_str(), &st) == 0) return true;
    const auto slash = name.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : name.substr(0, slash);
    const std::string leaf = slash == std::string::npos ? name : name.substr(slash + 1);
    for (const std::string& e : FolderEntries(folder))
        if (SameIgnoringCase(e, leaf)) return true;
    return false;
}

} // namespace

// --- services ---

std::string PlainFileCareServices::ChooseFolder(void* owner, std::string_view caption, const std::string& start) {
    std::string dir = start;
    return GetDataDir(WindowHandle{owner}, caption, dir);
}

std::int64_t PlainFileCareServices::AvailVirtualMem() { return ::AvailVirtualMem(); }

// --- file helpers ---

std::string FindInFolder(const std::string& folder, std::string_view leaf) {
    // The exact spelling wins even when case variants stand beside it. Without it, one variant is
    // accepted, but two give an empty result, as there is no telling which is meant.
    const std::string exact = Join(folder, leaf);
    struct stat st;
    if (::lstat(exact.c_str(), &st) == 0) return exact;
    std::string found;
    int matches = 0;
    for (const std::string& e : FolderEntries(folder)) {
        if (SameIgnoringCase(e, leaf)) {
            ++matches;
            found = e;
        }
    }
    return matches == 1 ? Join(folder, found) : std::string();
}

bool SameFolder(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path pa = a.empty() ? fs::path(".") : fs::path(a);
    const fs::path pb = b.empty() ? fs::path(".") : fs::path(b);
    // Compares the folders' identity in the file system, which works only for folders that exist.
    if (fs::equivalent(pa, pb, ec) && !ec) return true;
    ec.clear();
    // For folders that are not there yet, the existing part of each path is resolved and the rest
    // compared as text, so "new/../x" and "x" match. A path that cannot be resolved counts as
    // different.
    const fs::path ca = fs::weakly_canonical(pa, ec);
    if (ec) return false;
    const fs::path cb = fs::weakly_canonical(pb, ec);
    if (ec) return false;
    return ca.lexically_normal() == cb.lexically_normal();
}

void SetRenameNoReplaceUnsupported(bool unsupported) { g_renameUnsupported = unsupported; }

int RenameNoReplace(const std::string& from, const std::string& to) {
    // Held, so that a file another instance has open is never renamed under it.
    int err = 0;
    const int fd = HoldFile(from, err);
    if (fd < 0) return err;
    int rc = -1;
    int e = 0;
    if (!g_renameUnsupported) {
        // The kernel checks and renames in one step here. A target that exists gives EEXIST, which
        // skips the fallback and is returned as an error.
        rc = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
        // errno is saved at once, because the close further down may change it.
        e = rc == 0 ? 0 : errno;
    } else {
        // The same code a file system without the flag reports, so the simulated case runs through
        // the real fallback.
        e = EINVAL;
    }
    if (rc != 0 && (e == EINVAL || e == ENOSYS || e == ENOTSUP)) {
        // The file system knows no RENAME_NOREPLACE: check and rename while
        // the file is held. A case variant counts as taken too, since the
        // engine would open it in place of the name.
        if (NameTaken(to)) {
            e = EEXIST;
        } else {
            rc = ::rename(from.c_str(), to.c_str());
            e = rc == 0 ? 0 : errno;
        }
    }
    ::close(fd);
    if (rc == 0) return 0;
    return WinErrorFromErrno(e, to);
}

std::vector<std::string> StaleTempFiles(const std::string& folder) {
    // The names come back as the folder spells them, so several variants of one file can all be
    // listed.
    const BlockFileNames names = BlockNames("filetmp");
    std::vector<std::string> stale;
    for (const std::string& e : FolderEntries(folder))
        if (SameIgnoringCase(e, names.data) || SameIgnoringCase(e, names.index) || SameIgnoringCase(e, names.save))
            stale.push_back(e);
    return stale;
}

// --- backup ---

std::vector<std::string> BackupFileList(int clubNumber, int season, bool seasonOpen) {
    // Club 7 in season 24 gives the base names Medl07, Anm2407 and Lag2407.
    const std::string nn = ZeroPadInt(clubNumber, 2);
    const std::string ss = ZeroPadInt(season, 2);
    const std::string info = "MedlZelm";
    const std::string medl = "Medl" + nn;
    const std::string anm = "Anm" + ss + nn;
    const std::string lag = "Lag" + ss + nn;
    auto dat = [](const std::string& b) { return ForceExtension(b, ExtData); };
    auto ix = [](const std::string& b) { return ForceExtension(b, ExtIndex); };
    auto dia = [](const std::string& b) { return ForceExtension(b, ExtSave); };
    std::vector<std::string> files = {dat(info), dat(medl), ix(medl)};
    // Without an open season the list has three files; with one, four more record and index files
    // and four save files make eleven.
    if (seasonOpen) {
        for (const std::string* b : {&anm, &lag}) {
            files.push_back(dat(*b));
            files.push_back(ix(*b));
        }
        for (const std::string* b : {&info, &medl, &anm, &lag}) files.push_back(dia(*b));
    }
    return files;
}

BackupCopier::BackupCopier(std::function<void(std::string_view)> progress, std::string dataDir, std::string targetDir)
    : progress_(std::move(progress)), dataDir_(std::move(dataDir)), targetDir_(std::move(targetDir)), buffer_(32768) {}

void BackupCopier::Show(std::string_view text) {
    if (progress_) progress_(text);
}

// The failed state is never reset, so one error stops the rest of the backup. An error of 0 is
// replaced, so that lastError is nonzero after a failure. Returning false lets callers write
// return Fail(err).
bool BackupCopier::Fail(int err) {
    failed_ = true;
    lastError_ = err ? err : WinGenFailure;
    return false;
}

int CopyWholeFile(const std::string& source, const std::string& target, std::vector<char>& buffer,
                  const std::function<void(std::int64_t)>& progress, bool& opened) {
    FileLayer& fl = CurrentFileLayer();
    opened = false;
    // Reads ask for up to 32767 bytes, so a smaller buffer from the caller is enlarged first.
    if (buffer.size() < 32767) buffer.resize(32768);
    int in = -1;
    // opened stays false on this return, which lets the caller tell a source that would not open
    // from a copy that broke off.
    if (const int err = fl.Open(source, in)) return err;
    opened = true;
    // Taken before the first read and compared with the total at the end, so a file that shrinks
    // or grows meanwhile is reported as an error.
    std::int64_t size = 0;
    if (const int err = fl.Size(in, size)) {
        fl.Close(in);
        return err;
    }
    int out = -1;
    if (const int err = fl.Create(target, out)) {
        fl.Close(in);
        return err;
    }
    std::int64_t total = 0;
    int err = 0;
    for (;;) {
        std::size_t got = 0;
        // A file of 70000 bytes arrives as 32767, 32767 and 4466 bytes; the fourth read gets none
        // and ends the loop.
        err = fl.ReadAt(in, total, buffer.data(), 32767, got);
        if (err || got == 0) break;
        std::size_t put = 0;
        err = fl.WriteAt(out, total, buffer.data(), got, put);
        // A short write that reports no error is taken as a full disk.
        if (!err && put != got) err = WinDiskFull;
        if (err) break;
        total += static_cast<std::int64_t>(got);
        if (progress) progress(total);
    }
    // Whole only when every byte the file held arrived and reached the disk.
    if (!err && total != size) err = WinGenFailure;
    // The contents are flushed before the close, and the folder is synced after it so that the new
    // name is on disk too. The first error met is the one returned.
    if (!err) err = fl.Flush(out);
    // Closed even after an error, so that the delete below works on a closed file.
    const int closeErr = fl.Close(out);
    if (!err) err = closeErr;
    fl.Close(in);
    if (!err) err = fl.SyncFolder(target);
    if (err) fl.Delete(target);  // a cut-off copy must not pass for the file
    return err;
}

bool BackupCopier::CopyDataFile(std::string_view name) {
    if (failed_) return false;
    const std::string source = FindInFolder(dataDir_, name);
    if (source.empty()) return true;  // not there: nothing to copy

    // An earlier copy spelt otherwise is replaced, not doubled.
    std::string target = FindInFolder(targetDir_, name);
    // Only a name with no usable match in the target folder is created in the spelling asked for.
    if (target.empty()) target = Join(targetDir_, name);
    const std::string line = PathForDisplay(targetDir_ + "/" + std::string(name)) + " bytes:";
    std::int64_t total = 0;
    bool opened = false;
    const int err = CopyWholeFile(
        source, target, buffer_,
        [&](std::int64_t t) {
            total = t;
            Show(line + std::to_string(t));
        },
        opened);
    if (err) {
        // The file was found a moment ago but was gone when opened; it is skipped like one that
        // was never there.
        if (!opened && err == WinFileNotFound) return true;
        if (opened) Show(line + std::to_string(total) + " ..error");
        return Fail(err);
    }
    // Records the name as asked for, which may differ in case from the file's own spelling.
    copied_.push_back(std::string(name));
    Show(line + std::to_string(total) + " ..done");
    return true;
}

// The text must be set before the line is shown. A text shorter than 160 characters passes whole.
void Say(ClubData& club, int code, std::string_view text) {
    club.services.SetMessageLine(text.substr(0, 160));
    club.services.ShowMessageLine(code);
}

void SayPlain(ClubData& club, int code, std::string_view text) {
    club.services.SetMessageLine(text.substr(0, 160));
    club.services.ShowMessageLinePlain(code);
}

// The club file has to be open before its record can be read, and InfoState[1] is set before the
// member file is opened. Club 0 skips the read, and a number that is not found also ends as 0,
// meaning no club is selected.
void SelectClubAgain(ClubData& club, int c) {
    club.OpenInfoFile();
    std::int32_t n = c;
    bool found = false, fileEnd = false;
    if (c > 0) club.ReadInfoRec(RcRtn, "", n, found, fileEnd);
    club.InfoState[1] = found ? n : 0;
    club.OpenMemberFile();
}
