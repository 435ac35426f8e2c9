// The test double itself: what a power loss keeps, failures, torn writes.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "storage/file_layer_double.h"

namespace {

// Returns the part of s that `done` reports as written, so a torn write shows up as a shorter
// string. It expects error 0, so a write that should fail has to call WriteAt directly.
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
        // Makes the name /d/a durable. /d/b below gets no such call and is gone after the power
        // loss, although its contents were flushed.
        ASSERT_EQ(fs.SyncFolder("/d/a"), 0);
        Write(fs, a, 0, "flushed");
        ASSERT_EQ(fs.Flush(a), 0);
        Write(fs, a, 0, "FLUSHED later");
        ASSERT_EQ(fs.Create("/d/b", b), 0);  // its name never reached the disk
        Write(fs, b, 0, "x");
        fs.Flush(b);
        // Only the second write to a counts. The first write to a and the write to b were flushed,
        // and the unsynced Create of b is not included.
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
    // Keeps one whole operation and 2 bytes of the next: "AAAA" at 0, then "BB" at 4. The Truncate
    // to 6 comes third and is dropped, so the file still has its 10 bytes.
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
    // Any path in the folder will do, even one that does not exist. This makes the deletion in /d
    // final. /e gets no sync, so /e/c comes back with its contents even in Kept mode.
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
    // Starts at 9 so that the 0 below proves the failing call sets it.
    std::size_t done = 9;
    EXPECT_EQ(fs.WriteAt(h, 3, "two", 3, done), 112);
    EXPECT_EQ(done, 0u);
    EXPECT_TRUE(fs.Struck());
    EXPECT_EQ(Write(fs, h, 3, "three"), "three");  // once only
    // Counting starts here, at calls of any kind: the first Flush passes and the second fails. The
    // last argument makes the failure stick, so Size fails as well until ClearFailures.
    fs.FailCall(FileOp::Any, 2, 31, true);
    EXPECT_EQ(fs.Flush(h), 0);
    EXPECT_EQ(fs.Flush(h), 31);
    std::int64_t size = 0;
    EXPECT_EQ(fs.Size(h, size), 31);  // from then on
    fs.ClearFailures();
    // The next write stores only 2 bytes yet still returns 0, as Write expects. "onethree"
    // therefore becomes "XYethree".
    fs.TearWrite(1, 2);
    EXPECT_EQ(Write(fs, h, 0, "XYZ"), "XY");
    EXPECT_EQ(fs.Contents("/d/a"), "XYethree");
    // Failed and torn calls count too: "one", the refused "two", "three" and "XYZ" make four.
    EXPECT_EQ(fs.Calls(FileOp::WriteAt), 4);
    EXPECT_EQ(fs.Calls(FileOp::Flush), 2);
}

TEST(FileLayerDouble, ExclusiveUse) {
    FileLayerDouble fs;
    int a = -1, b = -1;
    fs.SetContents("/d/a", "1");
    ASSERT_EQ(fs.Open("/d/a", a), 0);
    // An open handle shuts out a second Open, a Create and a Delete alike, all with 32. Closing
    // the handle ends that, and closing it again gives 6.
    EXPECT_EQ(fs.Open("/d/a", b), 32);
    EXPECT_EQ(fs.Create("/d/a", b), 32);
    EXPECT_EQ(fs.Delete("/d/a"), 32);
    EXPECT_EQ(fs.Close(a), 0);
    EXPECT_EQ(fs.Close(a), 6);
    // Acts as a holder outside this object, so no handle is involved. Passing false lets the file
    // go.
    fs.HoldElsewhere("/d/a");
    EXPECT_EQ(fs.Open("/d/a", b), 32);
    fs.HoldElsewhere("/d/a", false);
    EXPECT_EQ(fs.Open("/d/a", b), 0);
    EXPECT_EQ(fs.Open("/d/missing", b), 2);
}

TEST(FileLayerDouble, TheMachineStopsAtABarrier) {
    FileLayerDouble fs;
    int h = -1;
    ASSERT_EQ(fs.Create("/d/a", h), 0);
    ASSERT_EQ(fs.SyncFolder("/d/a"), 0);
    // The SyncFolder above is a barrier too. Without the reset it would be part of the count
    // checked below.
    fs.ResetCounts();
    fs.StopAtBarrier(2);
    EXPECT_EQ(Write(fs, h, 0, "one"), "one");
    EXPECT_EQ(fs.Flush(h), 0);
    EXPECT_EQ(Write(fs, h, 3, "two"), "two");
    // The stop takes effect at the barrier itself, which fails, and the write after it gets 31 as
    // well. "one" was flushed by the first barrier, while "two" stays unflushed.
    EXPECT_EQ(fs.SyncFolder("/d/a"), 31);  // the second barrier
    std::size_t done = 0;
    EXPECT_EQ(fs.WriteAt(h, 6, "x", 1, done), 31);
    EXPECT_EQ(fs.Barriers(), 2);
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        // The cut also ends the stop, so the file can be opened again. Each pass then writes "two"
        // once more to give the next cut an unflushed write.
        fs.PowerCut(seed);
        const std::string got = fs.Contents("/d/a");
        // "one" alone means the write was lost. With three zero bytes after it, the size grew but
        // the data did not arrive. The explicit length 6 is needed because the literal would
        // otherwise end at its first zero byte.
        EXPECT_TRUE(got == "one" || got == "onetwo" || got == std::string("one\0\0\0", 6)) << seed;
        ASSERT_EQ(fs.Open("/d/a", h), 0);
        Write(fs, h, 3, "two");
    }
}

// Every state a power cut leaves: each sector of an unflushed write is old
// or new on its own, the size follows the kept data or is ahead of it, a
// sector written twice holds one of its versions, and flushed data stays.
TEST(FileLayerDouble, PowerCutLeavesSectorsOldOrNew) {
    constexpr std::size_t S = FileLayerDouble::SectorSize;
    const std::string old(2 * S, 'o');
    const std::string a(3 * S, 'a');  // sectors 1 to 3, over the old sector 1
    std::set<std::string> seen;
    int holes = 0, ahead = 0, lostWrite = 0, firstVersion = 0, secondVersion = 0, createKept = 0, createLost = 0;
    for (std::uint64_t seed = 1; seed <= 400; ++seed) {
        FileLayerDouble fs;
        fs.SetContents("/d/f", old);
        int h = -1, n = -1;
        ASSERT_EQ(fs.Open("/d/f", h), 0);
        Write(fs, h, 0, "F");
        ASSERT_EQ(fs.Flush(h), 0);  // "F" reached the disk
        // Sector 1 replaces old data, whereas 2 and 3 lie past the old end. If lost, sector 1
        // reads as 'o' and the other two as zeros.
        Write(fs, h, S, a);
        Write(fs, h, 4 * S + 10, "b");    // sector 4, written twice
        Write(fs, h, 4 * S + 20, "c");
        // No SyncFolder follows, so the name may or may not survive the cut. Both outcomes are
        // counted below.
        ASSERT_EQ(fs.Create("/d/new", n), 0);
        fs.PowerCut(seed);
        const std::string got = fs.Contents("/d/f");
        ASSERT_GE(got.size(), 2 * S) << seed;
        ASSERT_EQ(got[0], 'F') << seed;
        for (std::size_t s = 1; s * S < got.size(); ++s) {
            std::string sec = got.substr(s * S, S);
            // The last sector may be short. With a size of 4 * S + 11, sec would have 11 bytes and
            // sec[20] would be out of range, so it is padded with zeros.
            sec.resize(S, '\0');
            if (s == 1) {
                ASSERT_TRUE(sec == std::string(S, 'o') || sec == std::string(S, 'a')) << seed;
            }
            if (s == 2 || s == 3) {
                ASSERT_TRUE(sec == std::string(S, 'a') || sec == std::string(S, '\0')) << seed;
            }
            if (s == 4) {
                const bool zero = sec.find_first_not_of('\0') == std::string::npos;
                // 'c' without 'b' is not allowed: the second version of the sector was built on
                // the first and contains both bytes.
                const bool onlyB = sec[10] == 'b' && sec[20] == '\0';
                const bool both = sec[10] == 'b' && sec[20] == 'c';
                ASSERT_TRUE(zero || onlyB || both) << seed;
                firstVersion += onlyB;
                secondVersion += both;
            }
        }
        // The size reaches into sector 4, but neither byte arrived there.
        if (got.size() > 4 * S && got.substr(4 * S).find_first_not_of('\0') == std::string::npos) ++ahead;
        // The size covers the three-sector write, yet none of its sectors arrived.
        if (got.size() >= 4 * S && got[S] == 'o' && got[2 * S] == '\0' && got[3 * S] == '\0') ++lostWrite;
        // Sectors 1 and 3 arrived without sector 2, so sectors are kept independently and not just
        // as a leading part of the write.
        if (got.size() >= 4 * S && got[S] == 'a' && got[2 * S] == '\0' && got[3 * S] == 'a') ++holes;
        (fs.Exists("/d/new") ? createKept : createLost) += 1;
        seen.insert(got);
    }
    // The checks in the loop would also pass if each cut kept everything. These counts prove that
    // the 400 seeds reach each kind of outcome.
    EXPECT_GT(holes, 0);
    EXPECT_GT(ahead, 0);
    EXPECT_GT(lostWrite, 0);
    EXPECT_GT(firstVersion, 0);
    EXPECT_GT(secondVersion, 0);
    EXPECT_GT(createKept, 0);
    EXPECT_GT(createLost, 0);
    EXPECT_GT(seen.size(), 20u);
}

TEST(FileLayerDouble, PowerCutIsTheSameForTheSameSeed) {
    // Builds a new double for each run, so only the seed can make results differ. The checks
    // inside are EXPECT because ASSERT cannot be used in a function that returns a value.
    auto run = [](std::uint64_t seed) {
        FileLayerDouble fs;
        fs.SetContents("/d/f", std::string(3000, 'o'));
        int h = -1;
        EXPECT_EQ(fs.Open("/d/f", h), 0);
        Write(fs, h, 100, std::string(2000, 'x'));
        EXPECT_EQ(fs.Truncate(h, 1500), 0);
        // Starts past the cut at 1500, leaving a gap of 1000 bytes before "tail".
        Write(fs, h, 2500, "tail");
        fs.PowerCut(seed);
        return fs.Contents("/d/f");
    };
    std::set<std::string> states;
    for (std::uint64_t seed = 1; seed <= 50; ++seed) {
        EXPECT_EQ(run(seed), run(seed));
        states.insert(run(seed));
    }
    // Guards against a double that ignores the seed, which would pass the equality check above.
    EXPECT_GT(states.size(), 5u);
}

TEST(FileLayerDouble, UndoneGivesTheFilesAsTheyWereWhenTheLogStarted) {
    FileLayerDouble fs;
    fs.SetContents("/d/a", "0123456789");
    fs.SetContents("/d/b", "bb");
    int a = -1, b = -1;
    ASSERT_EQ(fs.Open("/d/a", a), 0);
    ASSERT_EQ(fs.Open("/d/b", b), 0);
    Write(fs, a, 0, "x");
    // The "x" written before this point belongs to the state to return to, so Undone gives
    // "x123456789" and not "0123456789".
    fs.StartUndoLog();
    Write(fs, a, 8, "WXYZ");   // over the end
    ASSERT_EQ(fs.Truncate(a, 3), 0);
    // By now a has gone from "x1234567WXYZ" to "x12", and this makes it "xq2". Going back must
    // restore both overwritten bytes and those that were cut off.
    Write(fs, a, 1, "q");
    Write(fs, b, 5, "tail");   // past the end
    std::map<std::string, std::string> now;
    for (const std::string& n : fs.Names()) now[n] = fs.Contents(n);
    ASSERT_EQ(now["/d/a"], "xq2");
    // Works on the contents passed in. For b it must also take back the growth from 2 to 9 bytes.
    const auto then = fs.Undone(now);
    EXPECT_EQ(then.at("/d/a"), "x123456789");
    EXPECT_EQ(then.at("/d/b"), "bb");
}

} // namespace
