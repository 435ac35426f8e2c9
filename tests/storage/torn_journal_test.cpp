// Power cuts that a disk gives and an ordered model does not: a save-file
// write that reached the disk only in part, and an index header that reached
// it ahead of the rows it counts. Each state is built by hand from a real
// change stopped at one of its flushes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "storage/file_layer_double.h"
#include "storage/isam.h"
#include "tests/storage/isam_crash_support.h"

namespace {

using Image = std::map<std::string, std::string>;

const std::string Block = "/t/K";
const std::string Dat = "/t/K.DAT", Ix = "/t/K.IX", Dia = "/t/K.DIA";
constexpr int K = 8;
constexpr int Item = K + 9;

std::string Key(int n) {
    char b[16];
    std::snprintf(b, sizeof b, "k%05d", n);
    return b;
}

std::int32_t I32At(const std::string& s, std::size_t at) {
    std::int32_t v = 0;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}

class TornJournalTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetFileLayer(&fs_);
        ASSERT_GT(InitIsam(0, 200), 0);
    }
    void TearDown() override {
        IsamCloseAtProgramEnd();
        SetFileLayer(nullptr);
    }

    FileBlockPtr Open() {
        FileBlockPtr fb = nullptr;
        OpenFileBlock(fb, Block);
        return IsamSuccess ? fb : nullptr;
    }

    Image Snapshot() const {
        Image img;
        for (const std::string& n : fs_.Names()) img[n] = fs_.Contents(n);
        return img;
    }
    void Restore(const Image& img) {
        for (const auto& [n, bytes] : img) fs_.SetContents(n, bytes);
    }

    // A block of one key path whose root page holds 62 keys: the next key
    // splits it (a header image, then the root's page image).
    void FullRoot() {
        KeyPathSpecs specs{};
        specs.forPath(1) = {K, 0};
        CreateFileBlock(Block, 40, 1, specs);
        FileBlockPtr fb = Open();
        ASSERT_TRUE(fb);
        for (int n = 1; n <= 62; ++n) AddKey(fb, 1, n, Key(n));
        ASSERT_TRUE(IsamSuccess);
        CloseFileBlock(fb);
        before_ = Snapshot();
    }

    // Runs the splitting AddKey until the machine stops at flush `barrier`;
    // returns the files as the program saw them, and puts `before_` back.
    Image StoppedSplit(int barrier) {
        FileBlockPtr fb = Open();
        EXPECT_TRUE(fb);
        fs_.ResetCounts();
        fs_.StopAtBarrier(barrier);
        AddKey(fb, 1, 63, Key(63));
        EXPECT_FALSE(IsamSuccess);
        const Image seen = Snapshot();
        fs_.PowerCut(0);
        CloseFileBlock(fb);
        Restore(before_);
        return seen;
    }

    // Opens the block and checks it holds keys 1..62 and a sound index.
    void ExpectBefore(const std::string& what) {
        FileBlockPtr fb = Open();
        ASSERT_TRUE(fb) << what << ": open failed with " << IsamError;
        EXPECT_EQ(fs_.Contents(Dia).size(), 1u) << what;
        std::vector<std::string> faults = crashsupport::ValidateBlock(fb);
        const crashsupport::BlockState s = crashsupport::ReadState(fb, faults);
        for (const std::string& f : faults) ADD_FAILURE() << what << ": " << f;
        ASSERT_EQ(s.paths.size(), 1u);
        EXPECT_EQ(s.paths[0].size(), 62u) << what;
        CloseFileBlock(fb);
    }

    FileLayerDouble fs_;
    Image before_;
};

TEST_F(TornJournalTest, AnImageThatReachedTheDiskOnlyInPartEndsTheReplay) {
    FullRoot();
    // Stopped at the save file's flush: its one write holds a header image
    // (bytes 1 to 36) and the root's page image (from 37, over three sectors).
    const std::string journal = StoppedSplit(1).at(Dia);
    ASSERT_EQ(journal.size(), 1u + 36 + 14 + 62 * Item);
    ASSERT_EQ(journal[1], static_cast<char>(0xE8));  // tag 1000

    struct Case {
        const char* what;
        std::string save;
    };
    std::string holed = journal;  // the middle sector never written, the size reached the disk
    holed.replace(512, 512, std::string(512, '\0'));
    std::string oldBytes = journal;  // ... or it holds bytes of no meaning
    oldBytes.replace(512, 512, std::string(512, '\x5A'));
    std::string tornHeader = journal.substr(0, 1) + journal.substr(37) + journal.substr(1, 26) + std::string(10, '\0');
    const Case cases[] = {
        {"whole", journal},
        {"a hole in the page image", holed},
        {"bytes of no meaning in the page image", oldBytes},
        {"the page image's last sector missing", journal.substr(0, 1024) + std::string(journal.size() - 1024, '\0')},
        {"a header image without its tail, after a good image", tornHeader},
    };
    for (const Case& c : cases) {
        Restore(before_);
        fs_.SetContents(Dia, c.save);
        ExpectBefore(c.what);
        EXPECT_EQ(fs_.Contents(Ix), before_.at(Ix)) << c.what << ": nothing was written over a good page";
    }
}

TEST_F(TornJournalTest, ImagesWithoutChecksAreReplayedAsBefore) {
    FullRoot();
    std::string journal = StoppedSplit(1).at(Dia);
    // A writer without checks leaves the spare bytes 0: of the key path's
    // header image its reserved byte, of the page image its bytes 4 and 5.
    journal[1 + 25] = '\0';
    journal[37 + 4] = journal[37 + 5] = '\0';
    // The change had written its root page as split before the power went.
    std::string ix = before_.at(Ix);
    const std::int32_t rowSize = I32At(ix, 12);
    ix.replace(static_cast<std::size_t>(rowSize), 2, std::string("\x1F\0", 2));
    fs_.SetContents(Ix, ix);
    fs_.SetContents(Dia, journal);
    ExpectBefore("no checks");
    EXPECT_EQ(fs_.Contents(Ix), before_.at(Ix));
}

TEST_F(TornJournalTest, ARestoreLinkOfZeroIsNotWrittenIntoAKeyPathsFreeChain) {
    FullRoot();
    std::string journal = StoppedSplit(1).at(Dia).substr(0, 37);
    // A header image without checks whose restore link reads 0, for a path
    // whose free chain starts at page 1.
    std::string header = journal.substr(1, 36);
    header.replace(4, 4, std::string("\x01\0\0\0", 4));   // first free page 1
    header.replace(8, 4, std::string("\x01\0\0\0", 4));   // one free page
    header[25] = '\0';
    header.replace(32, 4, std::string(4, '\0'));
    fs_.SetContents(Dia, std::string(1, '\0') + header);
    FileBlockPtr fb = Open();
    EXPECT_EQ(fb, nullptr);
    EXPECT_EQ(IsamError, 10180);
    EXPECT_EQ(fs_.Contents(Ix), before_.at(Ix)) << "page 1 keeps its bytes";
}

TEST_F(TornJournalTest, RowsCountedByAHeaderThatWasUndoneAreAppendedAgain) {
    FullRoot();
    // Stopped at the index flush: the split had appended two rows, written
    // its pages and the path's header. Only the header reached the disk.
    const Image seen = StoppedSplit(2);
    std::string ix = before_.at(Ix);
    const std::int32_t rowSize = I32At(ix, 12);
    ASSERT_EQ(seen.at(Ix).size(), 4u * static_cast<std::size_t>(rowSize));
    ix.replace(0, 28, seen.at(Ix).substr(0, 28));
    fs_.SetContents(Ix, ix);
    fs_.SetContents(Dia, seen.at(Dia));

    // The split runs again and takes its two pages from the end of the file;
    // then more splits follow. After each round the block opens sound.
    int added = 62;
    for (int last : {63, 160}) {
        FileBlockPtr fb = Open();
        ASSERT_TRUE(fb) << IsamError;
        for (++added; added <= last; ++added) {
            AddKey(fb, 1, added, Key(added));
            ASSERT_TRUE(IsamSuccess) << added << ": " << IsamError;
        }
        --added;
        const std::int32_t pages = fb->keyPaths[1].allocated;
        CloseFileBlock(fb);
        EXPECT_GE(fs_.Contents(Ix).size(), (static_cast<std::size_t>(pages) + 1) * static_cast<std::size_t>(rowSize));
        fb = Open();
        ASSERT_TRUE(fb) << IsamError;
        for (const std::string& f : crashsupport::ValidateBlock(fb)) ADD_FAILURE() << last << ": " << f;
        for (int n = 1; n <= last; ++n) {
            std::int32_t ref = 0;
            FindKey(fb, 1, ref, Key(n));
            EXPECT_TRUE(IsamSuccess && ref == n) << n << ": " << IsamError;
        }
        CloseFileBlock(fb);
    }
}

}  // namespace
