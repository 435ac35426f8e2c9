// The file helpers of the backup and the rebuild: the backup's file lists,
// its copy routine with every failing step, the lookup of files by any
// spelling, renames that never replace, and the moved-aside set left behind.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "club/file_care.h"
#include "storage/file_layer.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

using Files = std::vector<std::string>;

// Builds n bytes whose content depends on their position. The step of 131 runs through all 256
// values before it repeats, and i / 977 shifts the run every 977 bytes, so a lost, repeated or
// swapped block shows in a comparison. Bytes 0, 1 and 2 are 0, 131 and 6 (262 & 0xff).
std::string Pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + i / 977) & 0xff);
    return s;
}

// The POSIX layer with one step made to fail.
class FailingLayer : public PosixFileLayer {
public:
    enum class Step { None, Write, ShortWrite, Flush, Close, Read, Create };
    Step step = Step::None;
    int writes = 0;
    // Failing at the second write means one block has already gone through, so a partly written
    // target exists that the copier has to remove.
    int failAtWrite = 2;  // the write that fails (1 = the first)
    int reads = 0;
    int flushes = 0;

    int WriteAt(int h, std::int64_t off, const void* buf, std::size_t n, std::size_t& done) override {
        // Counted before the test, so the first call is number 1, as failAtWrite expects.
        ++writes;
        if (step == Step::Write && writes == failAtWrite) {
            done = 0;
            return WinDiskFull;
        }
        if (step == Step::ShortWrite && writes == failAtWrite) {
            // Writes half the block and passes on the result of that smaller write. Of 32767
            // bytes, done comes back as 16383 with no error code, so a caller that looks at the
            // return value alone would miss the loss.
            int rc = PosixFileLayer::WriteAt(h, off, buf, n / 2, done);
            return rc;
        }
        return PosixFileLayer::WriteAt(h, off, buf, n, done);
    }
    int ReadAt(int h, std::int64_t off, void* buf, std::size_t n, std::size_t& done) override {
        ++reads;
        // The second read fails, again after one block has been handed over.
        if (step == Step::Read && reads == 2) {
            done = 0;
            return WinIoDevice;
        }
        return PosixFileLayer::ReadAt(h, off, buf, n, done);
    }
    int Flush(int h) override {
        ++flushes;
        if (step == Step::Flush) return WinIoDevice;
        return PosixFileLayer::Flush(h);
    }
    int Close(int h) override {
        // The real close comes first so that the descriptor is not leaked; the failure is reported
        // afterwards. A genuine error from the close is passed on unchanged.
        const int rc = PosixFileLayer::Close(h);
        if (step == Step::Close && rc == 0) return WinIoDevice;
        return rc;
    }
    int Create(const std::string& name, int& h) override {
        // Refuses before the disk is touched, so no file appears and h stays unset.
        if (step == Step::Create) return WinAccessDenied;
        return PosixFileLayer::Create(name, h);
    }
};

// Installs a layer for the length of a block. The layer must be declared before the scope, so that
// it is uninstalled before it is destroyed. Scopes do not nest: the end of an inner one sets
// nullptr, not the outer layer.
struct LayerScope {
    explicit LayerScope(FileLayer* l) { SetFileLayer(l); }
    ~LayerScope() { SetFileLayer(nullptr); }
};

// A source and a target folder under one temporary root. root has to stay the first member,
// because the initialisers of the other two use it and members are built in declaration order.
struct Folders {
    TempDir root;
    std::string data = root.file("data");
    std::string target = root.file("backup");
    Folders() {
        fs::create_directory(data);
        fs::create_directory(target);
    }
};

} // namespace

TEST(BackupFileList, WithoutSeasonOnlyClubAndMemberFiles) {
    // The comparison covers the order of the names as well as the names themselves.
    EXPECT_EQ(BackupFileList(1, 3, false), (Files{"MedlZelm.DAT", "Medl01.DAT", "Medl01.IX"}));
}

TEST(BackupFileList, WithSeasonThreeAlsoItsFilesAndTheFourSaveFiles) {
    EXPECT_EQ(BackupFileList(1, 3, true),
              (Files{"MedlZelm.DAT", "Medl01.DAT", "Medl01.IX", "Anm0301.DAT", "Anm0301.IX", "Lag0301.DAT", "Lag0301.IX",
                     "MedlZelm.DIA", "Medl01.DIA", "Anm0301.DIA", "Lag0301.DIA"}));
    // Club 8 and season 10 differ, which pins the digits: season first, then club. Index 3 is the
    // first season file, after the three club files.
    EXPECT_EQ(BackupFileList(8, 10, true)[3], "Anm1008.DAT");
}

TEST(FindInFolder, ExactThenTheOneMatchIgnoringCase) {
    TempDir d;
    WriteFileBytes(d.file("Medl01.DAT"), "a");
    WriteFileBytes(d.file("anm0101.dat"), "b");
    WriteFileBytes(d.file("LAG0101.DAT"), "c");
    // Differs from the file above in case alone, so this test needs a file system that keeps such
    // names apart.
    WriteFileBytes(d.file("lag0101.dat"), "d");
    EXPECT_EQ(FindInFolder(d.str(), "Medl01.DAT"), d.file("Medl01.DAT"));
    EXPECT_EQ(FindInFolder(d.str(), "Anm0101.DAT"), d.file("anm0101.dat"));
    // Two spellings and neither exact: which one is meant is unknown.
    EXPECT_EQ(FindInFolder(d.str(), "Lag0101.DAT"), "");
    // With the same two files present an exact spelling still wins; the ambiguity matters just
    // when neither fits exactly.
    EXPECT_EQ(FindInFolder(d.str(), "LAG0101.DAT"), d.file("LAG0101.DAT"));
    EXPECT_EQ(FindInFolder(d.str(), "Medl02.DAT"), "");
}

TEST(SameFolder, TellsOneFolderUnderOtherNames) {
    TempDir d;
    fs::create_directory(d.path() / "a");
    fs::create_directory(d.path() / "b");
    fs::create_directory_symlink(d.path() / "a", d.path() / "link");
    EXPECT_TRUE(SameFolder(d.file("a"), d.file("a") + "/"));
    // Equal folders are recognised although the path texts differ, so comparing the strings would
    // not be enough.
    EXPECT_TRUE(SameFolder(d.file("a"), d.file("b") + "/../a"));
    EXPECT_TRUE(SameFolder(d.file("a"), d.file("link")));
    EXPECT_FALSE(SameFolder(d.file("a"), d.file("b")));
    // A folder that does not exist is the same as none, and asking about it must not throw.
    EXPECT_FALSE(SameFolder(d.file("a"), d.file("missing")));
}

// Runs each test with the rename that refuses to replace and with the fallback used where that is
// unsupported; the parameter true selects the fallback.
class RenameTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { SetRenameNoReplaceUnsupported(GetParam()); }
    // The switch outlives the test object, so it is reset here. The framework calls this even
    // after a failed ASSERT.
    void TearDown() override { SetRenameNoReplaceUnsupported(false); }
    TempDir d;
};

TEST_P(RenameTest, RenamesAndNeverReplaces) {
    WriteFileBytes(d.file("Medl01.DAT"), "old set");
    EXPECT_EQ(RenameNoReplace(d.file("Medl01.DAT"), d.file("filetmp.DAT")), 0);
    EXPECT_FALSE(fs::exists(d.file("Medl01.DAT")));
    EXPECT_EQ(ReadFileBytes(d.file("filetmp.DAT")), "old set");

    WriteFileBytes(d.file("Medl01.IX"), "index");
    WriteFileBytes(d.file("filetmp.IX"), "earlier run");
    // The target name is taken, so the rename is refused and both files must keep their content.
    EXPECT_EQ(RenameNoReplace(d.file("Medl01.IX"), d.file("filetmp.IX")), WinFileExists);
    EXPECT_EQ(ReadFileBytes(d.file("Medl01.IX")), "index");
    EXPECT_EQ(ReadFileBytes(d.file("filetmp.IX")), "earlier run");

    EXPECT_EQ(RenameNoReplace(d.file("missing.DAT"), d.file("x.DAT")), WinFileNotFound);
}

TEST_P(RenameTest, RefusesAFileHeldByAnotherUser) {
    WriteFileBytes(d.file("Anm0101.DAT"), "in use");
    const int fd = ::open(d.file("Anm0101.DAT").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // An flock lock belongs to the open file, not to the process, so this second open conflicts
    // with the code under test just as another program's would.
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    EXPECT_EQ(RenameNoReplace(d.file("Anm0101.DAT"), d.file("filetmp.DAT")), WinSharingViolation);
    ::close(fd);
    // A refused rename leaves the source in place and creates nothing under the new name.
    EXPECT_TRUE(fs::exists(d.file("Anm0101.DAT")));
    EXPECT_FALSE(fs::exists(d.file("filetmp.DAT")));
}

INSTANTIATE_TEST_SUITE_P(NoReplaceAndFallback, RenameTest, ::testing::Bool());

TEST(RenameFallback, ACaseVariantOfTheTargetCountsAsTaken) {
    TempDir d;
    // Set by hand, as this test does not use the fixture. The checks before the reset are EXPECTs,
    // which carry on after a failure, so the reset is reached.
    SetRenameNoReplaceUnsupported(true);
    WriteFileBytes(d.file("Medl01.DAT"), "set");
    WriteFileBytes(d.file("FILETMP.dat"), "earlier");
    EXPECT_EQ(RenameNoReplace(d.file("Medl01.DAT"), d.file("filetmp.DAT")), WinFileExists);
    SetRenameNoReplaceUnsupported(false);
    EXPECT_EQ(ReadFileBytes(d.file("Medl01.DAT")), "set");
}

TEST(StaleTempFiles, FindsEverySpellingOfTheMovedAsideSet) {
    TempDir d;
    EXPECT_TRUE(StaleTempFiles(d.str()).empty());
    WriteFileBytes(d.file("filetmp.DAT"), "x");
    WriteFileBytes(d.file("FileTmp.ix"), "y");
    WriteFileBytes(d.file("filetmp.txt"), "not the engine's");
    WriteFileBytes(d.file("Medl01.DAT"), "z");
    auto stale = StaleTempFiles(d.str());
    // A folder listing has no fixed order, so the names are sorted first. Capitals sort before
    // small letters, which puts FileTmp.ix in front.
    std::sort(stale.begin(), stale.end());
    EXPECT_EQ(stale, (Files{"FileTmp.ix", "filetmp.DAT"}));
}

TEST(BackupCopier, CopiesInBlocksAndShowsTheCount) {
    Folders f;
    const std::string bytes = Pattern(100000);  // four blocks of at most 32767 bytes
    WriteFileBytes(f.data + "/Medl01.DAT", bytes);
    WriteFileBytes(f.data + "/Medl01.IX", "");
    std::vector<std::string> lines;
    // Each line is copied into a string, because the view need not stay valid after the call.
    BackupCopier copier([&](std::string_view t) { lines.emplace_back(t); }, f.data, f.target);
    EXPECT_TRUE(copier.CopyDataFile("Medl01.DAT"));
    // An empty source is still copied: the target gets a file of 0 bytes and the name counts as
    // copied.
    EXPECT_TRUE(copier.CopyDataFile("Medl01.IX"));
    EXPECT_FALSE(copier.failed());
    EXPECT_EQ(ReadFileBytes(f.target + "/Medl01.DAT"), bytes);
    EXPECT_TRUE(fs::exists(f.target + "/Medl01.IX"));
    EXPECT_EQ(fs::file_size(f.target + "/Medl01.IX"), 0u);
    // An ASSERT, since the lines are indexed below. The blocks are 3 x 32767 = 98301 bytes and a
    // last one of 1699, giving four counts and then the closing line.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], f.target + "/Medl01.DAT bytes:32767");
    EXPECT_EQ(lines[3], f.target + "/Medl01.DAT bytes:100000");
    EXPECT_EQ(lines[4], f.target + "/Medl01.DAT bytes:100000 ..done");
    EXPECT_EQ(copier.copied(), (Files{"Medl01.DAT", "Medl01.IX"}));
}

TEST(BackupCopier, MissingFilesAreSkippedAndOtherSpellingsFound) {
    Folders f;
    WriteFileBytes(f.data + "/medl01.dat", "from windows");
    WriteFileBytes(f.target + "/MEDL01.DAT", "earlier backup");
    // A null callback is allowed; the copy then runs without progress lines.
    BackupCopier copier(nullptr, f.data, f.target);
    // A missing source returns true and sets no failure, but its name stays out of copied().
    EXPECT_TRUE(copier.CopyDataFile("Anm0101.DAT"));
    EXPECT_TRUE(copier.CopyDataFile("Medl01.DAT"));
    EXPECT_FALSE(copier.failed());
    // The list holds the name that was asked for, not the spelling found on disk.
    EXPECT_EQ(copier.copied(), Files{"Medl01.DAT"});
    // The earlier copy is replaced under its own spelling, not doubled.
    EXPECT_EQ(ReadFileBytes(f.target + "/MEDL01.DAT"), "from windows");
    EXPECT_FALSE(fs::exists(f.target + "/Medl01.DAT"));
}

TEST(BackupCopier, EveryFailingStepFailsTheCopyAndLeavesNoCutFile) {
    struct Case {
        FailingLayer::Step step;
        int error;
    } cases[] = {
        {FailingLayer::Step::Write, WinDiskFull},  {FailingLayer::Step::ShortWrite, WinDiskFull},
        {FailingLayer::Step::Flush, WinIoDevice},  {FailingLayer::Step::Close, WinIoDevice},
        {FailingLayer::Step::Read, WinIoDevice},   {FailingLayer::Step::Create, WinAccessDenied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.step));
        Folders f;
        // 70000 bytes make blocks of 32767, 32767 and 4466, so a failure at the second read or
        // write falls in the middle of the file.
        WriteFileBytes(f.data + "/MedlZelm.DAT", Pattern(70000));
        WriteFileBytes(f.data + "/Medl01.DAT", Pattern(10));
        // A fresh layer for each case starts the counters at 0 again; otherwise the second call
        // would be reached in the first case alone.
        FailingLayer layer;
        layer.step = c.step;
        LayerScope scope(&layer);
        std::vector<std::string> lines;
        BackupCopier copier([&](std::string_view t) { lines.emplace_back(t); }, f.data, f.target);
        EXPECT_FALSE(copier.CopyDataFile("MedlZelm.DAT"));
        EXPECT_TRUE(copier.failed());
        // For the short write the layer gives no error code, so the copier itself has to turn the
        // missing bytes into WinDiskFull.
        EXPECT_EQ(copier.lastError(), c.error);
        EXPECT_FALSE(fs::exists(f.target + "/MedlZelm.DAT"));
        if (c.step != FailingLayer::Step::Create) {
            ASSERT_FALSE(lines.empty());
            EXPECT_TRUE(lines.back().ends_with(" ..error")) << lines.back();
        }
        // The first failure ends the copying.
        layer.step = FailingLayer::Step::None;
        // The layer works again and this source is sound, so the refusal can come just from the
        // failure the copier remembers.
        EXPECT_FALSE(copier.CopyDataFile("Medl01.DAT"));
        EXPECT_FALSE(fs::exists(f.target + "/Medl01.DAT"));
        EXPECT_TRUE(copier.copied().empty());
    }
}

TEST(BackupCopier, ASourceInUseIsAFailureNotASkip) {
    Folders f;
    WriteFileBytes(f.data + "/Medl01.DAT", "members");
    const int fd = ::open((f.data + "/Medl01.DAT").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // The source exists but is locked. Passing over it like a missing file would leave a backup
    // without it that still looks complete.
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    BackupCopier copier(nullptr, f.data, f.target);
    EXPECT_FALSE(copier.CopyDataFile("Medl01.DAT"));
    EXPECT_EQ(copier.lastError(), WinSharingViolation);
    ::close(fd);
}

TEST(BackupCopier, AMissingTargetFolderFails) {
    Folders f;
    WriteFileBytes(f.data + "/Medl01.DAT", "members");
    BackupCopier copier(nullptr, f.data, f.root.file("nowhere"));
    EXPECT_FALSE(copier.CopyDataFile("Medl01.DAT"));
    // Unlike a missing source, which is skipped, a missing target folder stops the copy with an
    // error.
    EXPECT_EQ(copier.lastError(), WinPathNotFound);
}

namespace {

TEST(RebuildJournal, WrittenWholeAndReadBackOrTakenAsDamaged) {
    TempDir d;
    RebuildJournal j;
    EXPECT_EQ(ReadRebuildJournal(d.str(), j), JournalState::Absent);
    // The fields hold values other than their neighbours', so one that is lost or swapped on the
    // way to disk shows in the comparison below.
    RebuildJournal w{3, 7, RebuildJournal::SeasonRenumbering, 10, true, {0, 1, 1, 2, 0, 3}};
    ASSERT_TRUE(WriteRebuildJournal(d.str(), w));
    ASSERT_EQ(ReadRebuildJournal(d.str(), j), JournalState::Valid);
    EXPECT_TRUE(j == w);
    const std::string bytes = ReadFileBytes(d.file(std::string(RebuildJournalName)));
    // Any other content is no state to go on from.
    std::string flipped = bytes;
    flipped[20] = static_cast<char>(flipped[20] ^ 1);
    // One byte short, one bit changed at the same length, one byte too long, empty, and 8
    // characters alone. An empty journal is damaged, not absent: the file's presence already means
    // something.
    const std::string damaged[] = {bytes.substr(0, bytes.size() - 1), flipped, bytes + "x", "", "KLBIXJ01"};
    for (const std::string& b : damaged) {
        WriteFileBytes(d.file(std::string(RebuildJournalName)), b);
        EXPECT_EQ(ReadRebuildJournal(d.str(), j), JournalState::Damaged) << b.size();
    }
    // A state past the members without the table is refused too.
    ASSERT_TRUE(WriteRebuildJournal(d.str(), RebuildJournal{1, 0, RebuildJournal::Done, 0, false, {}}));
    // The write above succeeded, so it is the reader that rejects this combination.
    EXPECT_EQ(ReadRebuildJournal(d.str(), j), JournalState::Damaged);
    EXPECT_TRUE(DeleteRebuildJournal(d.str()));
    EXPECT_EQ(ReadRebuildJournal(d.str(), j), JournalState::Absent);
    // Nothing else may remain in the folder, such as a helper file from writing the journal.
    EXPECT_TRUE(fs::is_empty(d.path()));
}

TEST(RebuildHoldsClub, TheJournalsClubOrEveryClubWhileFilesAreUnexplained) {
    TempDir d;
    EXPECT_FALSE(RebuildHoldsClub(d.str(), 1));
    ASSERT_TRUE(WriteRebuildJournal(d.str(), RebuildJournal{2, 1, RebuildJournal::Done, 0, true, {0, 1}}));
    WriteFileBytes(d.file("filetmp.DAT"), "old members of club 2");
    // The valid journal names club 2, which explains the moved-aside file, so club 1 stays free.
    EXPECT_FALSE(RebuildHoldsClub(d.str(), 1));
    EXPECT_TRUE(RebuildHoldsClub(d.str(), 2));
    WriteFileBytes(d.file(std::string(RebuildJournalName)), "damaged");
    // A damaged journal cannot say which club it belongs to, so club 1 is held as well.
    EXPECT_TRUE(RebuildHoldsClub(d.str(), 1));
    fs::remove(d.file(std::string(RebuildJournalName)));
    EXPECT_TRUE(RebuildHoldsClub(d.str(), 1));  // whose they are is not known
    fs::remove(d.file("filetmp.DAT"));
    // With neither journal nor moved-aside files left, the club is free again.
    EXPECT_FALSE(RebuildHoldsClub(d.str(), 1));
}

} // namespace
