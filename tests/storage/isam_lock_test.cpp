// Network mode's lock service: retries, sleeps and the operating system's range lock.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "storage/file_layer_double.h"
#include "storage/isam_lock.h"
#include "storage/isam_status.h"
#include "tests/support/temp_dir.h"

namespace {

class LockTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Sleeps are recorded in milliseconds instead of waited for, so a test can check how often
        // and how long the lock service would have paused.
        SetLockSleep([this](int ms) { sleeps.push_back(ms); });
    }
    void TearDown() override {
        // The hook captures this fixture and the chosen mode is global, so both are undone before
        // the fixture goes away.
        SetLockSleep(nullptr);
        LeaveIsamLockService();
        SetFileLayer(nullptr);
    }
    std::vector<int> sleeps;
};

TEST_F(LockTest, ModesAndTheirServices) {
    // Mode 1 is refused and leaves mode 0 in force.
    EXPECT_FALSE(SelectIsamLockService(1));
    EXPECT_EQ(CurrentIsamMode(), 0);
    ASSERT_TRUE(SelectIsamLockService(0));
    EXPECT_EQ(CurrentLockService().workstationLimit, 0);
    FileLayerDouble fs;
    SetFileLayer(&fs);
    IsamFileRec f;
    EXPECT_TRUE(CurrentLockService().lock(f, 0, 10));
    EXPECT_TRUE(CurrentLockService().unlock(f, 0, 10));
    EXPECT_EQ(fs.Calls(FileOp::LockRange), 0);  // single-user mode touches no file
    ASSERT_TRUE(SelectIsamLockService(2));
    EXPECT_EQ(CurrentIsamMode(), 2);
    EXPECT_EQ(CurrentLockService().workstationLimit, 50);
    EXPECT_TRUE(LeaveIsamLockService());
    EXPECT_EQ(CurrentIsamMode(), 0);
}

TEST_F(LockTest, NetworkLockRetriesTwelveTimes) {
    FileLayerDouble fs;
    SetFileLayer(&fs);
    fs.SetContents("/d/x", "0123456789");
    IsamFileRec f;
    f.name = "/d/x";
    ClearIsamStatus();
    IsamFileOpen(f);
    ASSERT_TRUE(SelectIsamLockService(2));

    fs.ResetCounts();
    // Call 1 fails, the service sleeps 64 ms and call 2 succeeds. The retries stop there, so call
    // 3 is not made.
    fs.FailCall(FileOp::LockRange, 3, WinLockViolation);
    fs.FailCall(FileOp::LockRange, 1, WinLockViolation);
    EXPECT_TRUE(CurrentLockService().lock(f, 0, 4));
    EXPECT_EQ(fs.Calls(FileOp::LockRange), 2);
    EXPECT_EQ(sleeps, std::vector<int>({64}));

    sleeps.clear();
    fs.ResetCounts();
    // With the last argument true, call 1 and those after it fail. Twelve tries have eleven gaps
    // and no sleep follows the last one: 11 * 64 = 704 ms.
    fs.FailCall(FileOp::LockRange, 1, WinLockViolation, true);
    ClearIsamStatus();
    EXPECT_FALSE(CurrentLockService().lock(f, 0, 4));
    EXPECT_EQ(fs.Calls(FileOp::LockRange), 12);
    EXPECT_EQ(sleeps, std::vector<int>(11, 64));  // 704 ms at most
    EXPECT_EQ(IsamDosError, 33);

    sleeps.clear();
    fs.ResetCounts();
    fs.FailCall(FileOp::LockRange, 1, WinLockViolation, true);
    ClearIsamStatus();
    // Unlocking goes through the same LockRange operation but is tried once, and its failure is
    // reported without a sleep.
    EXPECT_FALSE(CurrentLockService().unlock(f, 0, 4));
    EXPECT_EQ(fs.Calls(FileOp::LockRange), 1);
    EXPECT_TRUE(sleeps.empty());
    EXPECT_EQ(IsamDosError, 33);
}

TEST_F(LockTest, OperatingSystemRangeLocks) {
    testsupport::TempDir dir;
    IsamFileRec f;
    f.name = dir.file("r.DAT");
    ClearIsamStatus();
    IsamFileCreate(f);
    ASSERT_TRUE(IsamSuccess);
    ASSERT_TRUE(SelectIsamLockService(2));
    // Another open file description holds bytes 10..19.
    const int other = ::open(f.name.c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 10;
    fl.l_len = 10;
    // A lock of this kind belongs to the open file description, so it conflicts even within one
    // process; two ordinary fcntl locks of the same process would not. F_OFD_SETLK needs l_pid to
    // be 0, which the empty braces above give.
    ASSERT_EQ(::fcntl(other, F_OFD_SETLK, &fl), 0);

    EXPECT_TRUE(CurrentLockService().lock(f, 0, 10));
    EXPECT_TRUE(sleeps.empty());
    // Bytes 15 and 16 lie inside the held 10..19, so the tries run out; the range 0..9 locked
    // before ends just short of it.
    EXPECT_FALSE(CurrentLockService().lock(f, 15, 2));
    EXPECT_EQ(sleeps.size(), 11u);
    EXPECT_EQ(IsamDosError, 33);
    EXPECT_TRUE(CurrentLockService().unlock(f, 0, 10));
    ::close(other);  // its locks go with it
    sleeps.clear();
    EXPECT_TRUE(CurrentLockService().lock(f, 15, 2));
    EXPECT_TRUE(sleeps.empty());
    IsamFileClose(f);
}

} // namespace
