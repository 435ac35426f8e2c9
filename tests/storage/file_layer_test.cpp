// The POSIX file layer: exclusive use, error numbers, case fallback, limits.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "storage/file_layer.h"
#include "storage/isam_status.h"
#include "tests/storage/held_file.h"
#include "tests/support/temp_dir.h"

using testsupport::TempDir;

namespace {

IsamFileRec Named(const std::string& name) {
    IsamFileRec f;
    f.name = name;
    return f;
}

TEST(FileLayer, CreateWriteReadSizeCut) {
    TempDir dir;
    IsamFileRec f = Named(dir.file("a.DAT"));
    ClearIsamStatus();
    IsamFileCreate(f);
    ASSERT_TRUE(IsamSuccess) << IsamError;
    EXPECT_TRUE(f.exclusive);
    IsamWriteAt(f, 0, 5, "hello");
    // Leaves a gap at positions 5 to 9, which reads back as zeros. The size is 10 + 3 = 13.
    IsamWriteAt(f, 10, 3, "xyz");
    EXPECT_EQ(IsamFileSize(f), 13);
    char buf[13];
    IsamReadAt(f, 0, 13, buf);
    ASSERT_TRUE(IsamSuccess);
    EXPECT_EQ(std::string(buf, 13), std::string("hello\0\0\0\0\0xyz", 13));
    IsamWriteAt(f, 4, 0, nullptr);  // a count of 0 cuts
    EXPECT_EQ(IsamFileSize(f), 4);
    IsamFlush(f);
    ASSERT_TRUE(IsamSuccess);

    // A short read counts as a failure. The operating system reported no error, so IsamDosError
    // stays 0 and only IsamError is set.
    IsamReadAt(f, 2, 3, buf);  // only 2 bytes left
    EXPECT_FALSE(IsamSuccess);
    EXPECT_EQ(IsamError, 10070);
    EXPECT_EQ(IsamDosError, 0);
    IsamFileClose(f);
    EXPECT_FALSE(f.isOpen());
}

// IsamDosError holds the Windows number and IsamError the engine's own: 2 gives 9903, 3 gives
// 9900, 6 gives 9904, and 5 falls to the general 10140. The status is cleared before each case
// because an earlier error would otherwise remain in it.
TEST(FileLayer, OperatingSystemErrorsInWindowsNumbers) {
    TempDir dir;
    struct Case {
        const char* what;
        int dos;
        int engine;
    };
    // open of a missing file / missing folder; delete of a missing file / folder
    ClearIsamStatus();
    IsamFileRec f = Named(dir.file("missing.DAT"));
    IsamFileOpen(f);
    EXPECT_EQ(IsamDosError, 2);
    EXPECT_EQ(IsamError, 9903);

    ClearIsamStatus();
    f = Named(dir.file("nofolder/x.DAT"));
    IsamFileOpen(f);
    EXPECT_EQ(IsamDosError, 3);
    EXPECT_EQ(IsamError, 9900);

    ClearIsamStatus();
    IsamFileCreate(f);
    EXPECT_EQ(IsamDosError, 3);
    EXPECT_EQ(IsamError, 9900);

    ClearIsamStatus();
    IsamFileDelete(f);
    EXPECT_EQ(IsamDosError, 3);
    EXPECT_EQ(IsamError, 9900);

    ClearIsamStatus();
    f = Named(dir.file("missing.DAT"));
    IsamFileDelete(f);
    EXPECT_EQ(IsamDosError, 2);
    EXPECT_EQ(IsamError, 9903);

    // an invalid handle
    ClearIsamStatus();
    IsamFileRec closed = Named(dir.file("c"));
    IsamFlush(closed);
    EXPECT_EQ(IsamDosError, 6);
    EXPECT_EQ(IsamError, 9904);

    // access denied is "any other" for open (not for root, who may open anything)
    if (geteuid() != 0) {
        const std::string ro = dir.file("ro.DAT");
        testsupport::WriteFileBytes(ro, "x");
        // The file can still be read, so the refusal shows that IsamFileOpen asks for write
        // access.
        chmod(ro.c_str(), 0444);
        ClearIsamStatus();
        f = Named(ro);
        IsamFileOpen(f);
        EXPECT_EQ(IsamDosError, 5);
        EXPECT_EQ(IsamError, 10140);
    }

    // the first operating-system error is kept
    ClearIsamStatus();
    f = Named(dir.file("missing.DAT"));
    IsamFileOpen(f);
    // This failure replaces IsamError, 9903 becoming 9904, but IsamDosError keeps the 2 from the
    // open. On its own the flush gives 6, as shown above.
    IsamFlush(closed);
    EXPECT_EQ(IsamDosError, 2);
    EXPECT_EQ(IsamError, 9904);
}

TEST(FileLayer, ErrnoMapping) {
    EXPECT_EQ(WinErrorFromErrno(EMFILE), 4);
    EXPECT_EQ(WinErrorFromErrno(ENFILE), 4);
    EXPECT_EQ(WinErrorFromErrno(EACCES), 5);
    EXPECT_EQ(WinErrorFromErrno(EPERM), 5);
    EXPECT_EQ(WinErrorFromErrno(EBADF), 6);
    // This is what a non-blocking flock reports when the lock is taken, hence the sharing error
    // 32.
    EXPECT_EQ(WinErrorFromErrno(EWOULDBLOCK), 32);
    EXPECT_EQ(WinErrorFromErrno(ENOENT), 2);
    // ENOENT covers both a missing file and a missing folder. The path lets the function tell them
    // apart: the folder is absent here, so the result is 3. Without a path it is 2.
    EXPECT_EQ(WinErrorFromErrno(ENOENT, "/no/such/folder/x"), 3);
    EXPECT_EQ(WinErrorFromErrno(ENOSPC), 112);
}

TEST(FileLayer, ExclusiveUseWithinTheProcessAndFromAnother) {
    TempDir dir;
    const std::string name = dir.file("held.DAT");
    IsamFileRec a = Named(name);
    ClearIsamStatus();
    IsamFileCreate(a);
    ASSERT_TRUE(IsamSuccess);
    IsamWriteAt(a, 0, 4, "data");

    IsamFileRec b = Named(name);
    IsamFileOpen(b);
    EXPECT_FALSE(IsamSuccess);
    EXPECT_EQ(IsamDosError, 32);
    EXPECT_EQ(IsamError, 10140);
    EXPECT_FALSE(b.isOpen());

    // Neither create nor delete may wipe a file in use.
    ClearIsamStatus();
    // The refusal must come before the file is emptied. If Create truncated while opening, it
    // could report 32 with "data" already gone, which the read below would reveal.
    IsamFileCreate(b);
    EXPECT_EQ(IsamDosError, 32);
    EXPECT_EQ(IsamError, 10140);
    ClearIsamStatus();
    IsamFileDelete(b);
    EXPECT_EQ(IsamDosError, 32);
    EXPECT_EQ(IsamError, 10140);
    EXPECT_EQ(testsupport::ReadFileBytes(name), "data");
    ClearIsamStatus();
    // Has to come before the other process starts: its flock does not wait, so it would fail while
    // a still holds the file.
    IsamFileClose(a);

    // Another process holding the file (flock from the shell).
    heldfile::HeldByAnotherProcess other(name);
    // Stops the test here if the lock was not obtained, since the open below would then succeed.
    ASSERT_TRUE(other.held());
    ClearIsamStatus();
    IsamFileOpen(b);
    EXPECT_EQ(IsamDosError, 32);
    EXPECT_EQ(IsamError, 10140);
    ClearIsamStatus();
    IsamFileDelete(b);
    EXPECT_EQ(IsamError, 10140);
    EXPECT_EQ(testsupport::ReadFileBytes(name), "data");
}

TEST(FileLayer, CaseFallbackForOpenAndDelete) {
    TempDir dir;
    // The disk has lower case while the caller asks for Medl01.DAT. Exists, Open and Delete each
    // have to find the file regardless of case.
    testsupport::WriteFileBytes(dir.file("medl01.dat"), "abc");
    IsamFileRec f = Named(dir.file("Medl01.DAT"));
    EXPECT_TRUE(IsamFileExists(f.name));
    EXPECT_FALSE(IsamFileExists(dir.file("Medl02.DAT")));
    ClearIsamStatus();
    IsamFileOpen(f);
    ASSERT_TRUE(IsamSuccess) << IsamError;
    char buf[3];
    IsamReadAt(f, 0, 3, buf);
    EXPECT_EQ(std::string(buf, 3), "abc");
    IsamFileClose(f);
    // Comes after the close, because a file in use is refused with 32. The check below looks for
    // the spelling on disk, so it proves the real file was removed.
    IsamFileDelete(f);
    EXPECT_TRUE(IsamSuccess);
    EXPECT_FALSE(std::filesystem::exists(dir.file("medl01.dat")));

    // Two matches: none is taken.
    testsupport::WriteFileBytes(dir.file("x.dat"), "1");
    // Both names match x.DAT when case is ignored and neither matches exactly, so the open reports
    // 9903 as for a missing file. This needs a file system that tells case apart, or there would
    // be just one file.
    testsupport::WriteFileBytes(dir.file("X.dat"), "2");
    f = Named(dir.file("x.DAT"));
    ClearIsamStatus();
    IsamFileOpen(f);
    EXPECT_EQ(IsamError, 9903);
}

TEST(FileLayer, LongNamesAndFarPositionsAreRefused) {
    TempDir dir;
    // 300 characters is more than common file systems allow in a name. The error is the same 9900
    // that a missing folder gives.
    IsamFileRec f = Named(dir.file(std::string(300, 'a')));
    ClearIsamStatus();
    IsamFileCreate(f);
    EXPECT_EQ(IsamError, 9900);
    EXPECT_FALSE(f.isOpen());

    f = Named(dir.file("far.DAT"));
    ClearIsamStatus();
    IsamFileCreate(f);
    ASSERT_TRUE(IsamSuccess);
    // The bytes go to 2147483644 through 2147483647, the largest signed 32-bit value. The space
    // before them is a gap, which takes no room on file systems with sparse files.
    IsamWriteAt(f, 2147483647 - 3, 4, "abcd");  // ends exactly at the last position
    EXPECT_TRUE(IsamSuccess);
    // One position further, the last byte would land on 2147483648, so the write is refused with
    // 10075.
    IsamWriteAt(f, 2147483647 - 2, 4, "abcd");
    EXPECT_EQ(IsamError, 10075);
    ClearIsamStatus();
    char buf[4];
    // Only one byte exists at this position. The read fails with 10070, the same error as a read
    // past the end of a small file.
    IsamReadAt(f, 2147483647, 2, buf);
    EXPECT_EQ(IsamError, 10070);
    ClearIsamStatus();
    IsamFileClose(f);
}

TEST(FileLayer, CreateReplacesAnExistingFile) {
    TempDir dir;
    const std::string name = dir.file("r.DAT");
    testsupport::WriteFileBytes(name, "old contents");
    IsamFileRec f = Named(name);
    ClearIsamStatus();
    IsamFileCreate(f);
    ASSERT_TRUE(IsamSuccess);
    // The 12 old bytes are gone. Create empties a file nobody holds, while one in use is refused
    // and keeps its contents.
    EXPECT_EQ(IsamFileSize(f), 0);
    IsamFileClose(f);
}

} // namespace
