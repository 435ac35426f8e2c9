// The test double itself: what a power loss keeps, failures, torn writes.
#include <gtest/gtest.h>

#include "storage/file_layer_double.h"

namespace {

std::string Write(FileLayerDouble& fs, int h, std::int64_t at, const std::string& s) {
    std::size_t done = 0;
    EXPECT_EQ(fs.WriteAt(h, at, s.data(), s.size(), done), 0);
    return s.substr(0, done);
}

TEST(FileLayerDouble, PowerLossKeepsWhatWasFlushed) {
    for (const auto mode : {FileLayerDouble::Unflushed::Lost, FileLayerDouble::Unflushed::Kept}) {
        FileLayerDouble fs;
        int a = -1, b = -1;
        ASSERT_EQ(fs.Create("/d/a", a), 0);
        ASSERT_EQ(fs.SyncFolder("/d/a"), 0);
        Write(fs, a, 0, "flushed");
        ASSERT_EQ(fs.Flush(a), 0);
        Write(fs, a, 0, "FLUSHED later");
        ASSERT_EQ(fs.Create("/d/b", b), 0);  // its name never reached the disk
        Write(fs, b, 0, "x");
        fs.Flush(b);
        EXPECT_EQ(fs.UnflushedOps(), 1u);
        fs.PowerLoss(mode);
        EXPECT_EQ(fs.OpenHandles(), 0);
        EXPECT_EQ(fs.Contents("/d/a"), mode == FileLayerDouble::Unflushed::Lost ? "flushed" : "FLUSHED later");
        EXPECT_FALSE(fs.Exists("/d/b"));
        std::int64_t size = 0;
        EXPECT_EQ(fs.Size(a, size), 6);  // handles are gone
    }
}

TEST(FileLayerDouble, PowerLossKeepsPartOfTheUnflushedWrites) {
    FileLayerDouble fs;
    fs.SetContents("/d/a", "..........");
    int h = -1;
    ASSERT_EQ(fs.Open("/d/a", h), 0);
    Write(fs, h, 0, "AAAA");
    Write(fs, h, 4, "BBBB");
    ASSERT_EQ(fs.Truncate(h, 6), 0);
    fs.PowerLossKeepFirst(1, 2);
    EXPECT_EQ(fs.Contents("/d/a"), "AAAABB....");
}

TEST(FileLayerDouble, DeletedNamesReturnUnlessTheFolderWasFlushed) {
    FileLayerDouble fs;
    fs.SetContents("/d/a", "1");
    fs.SetContents("/e/c", "3");
    EXPECT_EQ(fs.Delete("/d/a"), 0);
    EXPECT_EQ(fs.Delete("/d/a"), 2);
    EXPECT_EQ(fs.Delete("/e/c"), 0);
    EXPECT_EQ(fs.SyncFolder("/d/anything"), 0);
    fs.PowerLoss(FileLayerDouble::Unflushed::Kept);
    EXPECT_FALSE(fs.Exists("/d/a"));
    EXPECT_TRUE(fs.Exists("/e/c"));
    EXPECT_EQ(fs.Contents("/e/c"), "3");
}

TEST(FileLayerDouble, FailuresAndTornWrites) {
    FileLayerDouble fs;
    int h = -1;
    ASSERT_EQ(fs.Create("/d/a", h), 0);
    fs.FailCall(FileOp::WriteAt, 2, 112);
    EXPECT_EQ(Write(fs, h, 0, "one"), "one");
    std::size_t done = 9;
    EXPECT_EQ(fs.WriteAt(h, 3, "two", 3, done), 112);
    EXPECT_EQ(done, 0u);
    EXPECT_TRUE(fs.Struck());
    EXPECT_EQ(Write(fs, h, 3, "three"), "three");  // once only
    fs.FailCall(FileOp::Any, 2, 31, true);
    EXPECT_EQ(fs.Flush(h), 0);
    EXPECT_EQ(fs.Flush(h), 31);
    std::int64_t size = 0;
    EXPECT_EQ(fs.Size(h, size), 31);  // from then on
    fs.ClearFailures();
    fs.TearWrite(1, 2);
    EXPECT_EQ(Write(fs, h, 0, "XYZ"), "XY");
    EXPECT_EQ(fs.Contents("/d/a"), "XYethree");
    EXPECT_EQ(fs.Calls(FileOp::WriteAt), 4);
    EXPECT_EQ(fs.Calls(FileOp::Flush), 2);
}

TEST(FileLayerDouble, ExclusiveUse) {
    FileLayerDouble fs;
    int a = -1, b = -1;
    fs.SetContents("/d/a", "1");
    ASSERT_EQ(fs.Open("/d/a", a), 0);
    EXPECT_EQ(fs.Open("/d/a", b), 32);
    EXPECT_EQ(fs.Create("/d/a", b), 32);
    EXPECT_EQ(fs.Delete("/d/a"), 32);
    EXPECT_EQ(fs.Close(a), 0);
    EXPECT_EQ(fs.Close(a), 6);
    fs.HoldElsewhere("/d/a");
    EXPECT_EQ(fs.Open("/d/a", b), 32);
    fs.HoldElsewhere("/d/a", false);
    EXPECT_EQ(fs.Open("/d/a", b), 0);
    EXPECT_EQ(fs.Open("/d/missing", b), 2);
}

} // namespace
