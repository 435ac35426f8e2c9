// Damaged files: each opens with the right error, or repairs to a clean
// state; none crashes the engine, and a refused open changes no file.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "storage/file_layer_double.h"
#include "storage/isam.h"
#include "tests/storage/isam_crash_support.h"

namespace {

const std::string Block = "/c/B";
const std::string Dat = "/c/B.DAT", Ix = "/c/B.IX", Dia = "/c/B.DIA";
constexpr int RecLen = 40;

std::string I16(std::int16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); }
std::string I32(std::int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// A header image record of the record file.
std::string RecordHeaderImage(int firstFree, int freeCount, int allocated, int paths) {
    // The fields add up to 2 + 2 + 5 * 4 + 8 + 4 = 36 bytes, and the table below counts on that
    // length: one byte less is a torn image. A firstFree of -1 stands for an empty free chain.
    return I16(1000) + I16(0) + I32(firstFree) + I32(freeCount) + I32(allocated) + I32(RecLen) + I32(paths) +
           std::string(8, '\0') + I32(-2);
}

// One row of the damage table. The function edits a map from path to bytes, so it can cut, patch
// or erase a file. With an error other than 0, usedAfter is not looked at.
struct Case {
    const char* name;
    std::function<void(std::map<std::string, std::string>&)> damage;
    int error;  // 0: opens, repaired and clean
    // With error 0: records in use after the open.
    int usedAfter;
};

class DamagedFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GT(InitIsam(0, 50), 0);
        Fresh();
    }
    // A new, empty disk.
    void Fresh() {
        // The engine must let go of the old double before the assignment destroys it, or it would
        // be left pointing at freed memory.
        SetFileLayer(nullptr);
        fsp = std::make_unique<FileLayerDouble>();
        SetFileLayer(fsp.get());
    }
    void TearDown() override {
        IsamCloseAtProgramEnd();
        SetFileLayer(nullptr);
    }
    // A block of three records and 70 keys (a root over two leaves).
    std::map<std::string, std::string> Base(bool empty) {
        KeyPathSpecs specs{};
        specs.forPath(1) = {4, 1};
        CreateFileBlock(Block, RecLen, 1, specs);
        FileBlockPtr fb = nullptr;
        OpenFileBlock(fb, Block);
        EXPECT_TRUE(IsamSuccess);
        if (!empty) {
            std::string rec(RecLen, '\0');
            for (int i = 1; i <= 3; ++i) {
                std::int32_t ref = 0;
                rec[4] = static_cast<char>('0' + i);
                AddRec(fb, ref, rec.data());
            }
            // A page holds 62 keys, so 70 of them split the root. The references go round the
            // three records: key 1000 gets 1000 % 3 + 1 = 2, key 1001 gets 3, key 1002 gets 1.
            for (int n = 1000; n < 1070; ++n) AddKey(fb, 1, n % 3 + 1, std::to_string(n));
        }
        EXPECT_TRUE(IsamSuccess);
        CloseFileBlock(fb);
        // The copy is taken after the close, so it shows the block as a later open would find it.
        // It outlives the double, which Fresh replaces with an empty one.
        std::map<std::string, std::string> files;
        for (const std::string& n : fsp->Names()) files[n] = fsp->Contents(n);
        Fresh();
        return files;
    }
    FileLayerDouble& fs() { return *fsp; }
    std::unique_ptr<FileLayerDouble> fsp;
};

TEST_F(DamagedFilesTest, EachOpensWithItsErrorOrRepairsClean) {
    const std::size_t pageSize = (4 + 9) * 62 + 6;
    // The codes fall into three groups: 10070 when a file ends inside its header, 10010 when a
    // header value is refused or the index is missing, 10180 when the save file holds an entry
    // that cannot belong to the block. The record header is 21 bytes, so a cut to 20 loses just
    // the update marker at offset 20.
    const Case cases[] = {
        {"record file of 0 bytes", [](auto& f) { f[Dat].clear(); }, 10070, 0},
        {"record file of 20 bytes", [](auto& f) { f[Dat].resize(20); }, 10070, 0},
        {"record length 0", [](auto& f) { f[Dat].replace(12, 4, I32(0)); }, 10010, 0},
        {"record length 20", [](auto& f) { f[Dat].replace(12, 4, I32(20)); }, 10010, 0},
        {"update marker 1", [](auto& f) { f[Dat][20] = 1; }, 10010, 0},
        {"index cut inside its header row", [](auto& f) { f[Ix].resize(20); }, 10070, 0},
        {"index missing", [](auto& f) { f.erase(Ix); }, 10010, 0},
        // Too short to hold an image: nothing was acted on, nothing to undo.
        {"save file of 0 bytes", [](auto& f) { f[Dia].clear(); }, 0, 3},
        {"save file of 2 bytes", [](auto& f) { f[Dia] = std::string(2, '\0'); }, 0, 3},
        {"save file of 2 bytes holding a tag", [](auto& f) { f[Dia] = std::string(1, '\0') + "\x05"; }, 0, 3},
        {"save file of 1+35 bytes: a torn image, never acted on",
         [](auto& f) { f[Dia] = std::string(1, '\0') + RecordHeaderImage(-1, 0, 1, 1).substr(0, 35); }, 0, 3},
        {"save file of 1+36 bytes: an image, replayed",
         [](auto& f) { f[Dia] = std::string(1, '\0') + RecordHeaderImage(-1, 0, 2, 1); }, 0, 2},
        {"a partial page image",
         [](auto& f) { f[Dia] = std::string(1, '\0') + I16(5) + I16(1) + I16(0) + std::string(30, 'x'); }, 0, 3},
        {"tag 999", [](auto& f) { f[Dia] = std::string(1, '\0') + I16(999) + std::string(34, '\0'); }, 10180, 0},
        {"tag 2000", [](auto& f) { f[Dia] = std::string(1, '\0') + I16(2000); }, 0, 3},
        {"tag 2000 after an image",
         [](auto& f) { f[Dia] = std::string(1, '\0') + RecordHeaderImage(-1, 0, 1, 1) + I16(2000) + "junk"; }, 0, 1},
        {"a page image of a path the block lacks",
         [](auto& f) { f[Dia] = std::string(1, '\0') + I16(1) + I16(7) + I16(0) + std::string(13 + 8, '\0'); }, 10180, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto files = Base(false);
        c.damage(files);
        for (const auto& [n, bytes] : files) fs().SetContents(n, bytes);
        FileBlockPtr fb = nullptr;
        OpenFileBlock(fb, Block);
        if (c.error != 0) {
            EXPECT_FALSE(IsamSuccess);
            EXPECT_EQ(IsamError, c.error);
            EXPECT_EQ(fb, nullptr);
            if (fb) CloseFileBlock(fb);
            EXPECT_TRUE(OpenFileBlocks.empty());
            EXPECT_EQ(fs().OpenHandles(), 0);
            // Nothing was lost: the record and index files are as they were.
            for (const std::string& n : {Dat, Ix})
                if (files.count(n)) {
                    // The map was damaged in place, so this compares with the damaged bytes: a
                    // refused open must not patch them either.
                    EXPECT_EQ(fs().Contents(n), files[n]) << n;
                }
            continue;
        }
        ASSERT_TRUE(IsamSuccess) << IsamError;
        EXPECT_EQ(fs().Contents(Dia).size(), 1u);
        std::vector<std::string> faults = crashsupport::ValidateBlock(fb);
        crashsupport::ReadState(fb, faults);
        for (const std::string& f : faults) ADD_FAILURE() << f;
        // The count shows whether an image was replayed. The base has 3 records; the 36-byte image
        // sets allocated to 2 with none free, so 2 remain, while the torn one would give 1 but
        // leaves the 3 alone.
        EXPECT_EQ(UsedRecs(fb), c.usedAfter);
        CloseFileBlock(fb);
    }
    (void)pageSize;
}

TEST_F(DamagedFilesTest, ARecordFileOfOnlyItsHeaderOpensAndGrows) {
    auto files = Base(true);
    // This keeps the header up to its update marker and drops the rest of its 40-byte slot. The
    // short slot still counts as one, so the next record is number 1.
    files[Dat].resize(21);
    for (const auto& [n, bytes] : files) fs().SetContents(n, bytes);
    FileBlockPtr fb = nullptr;
    OpenFileBlock(fb, Block);
    ASSERT_TRUE(IsamSuccess) << IsamError;
    EXPECT_EQ(FileLen(fb), 1);
    std::string rec(RecLen, '\0');
    rec[4] = 'A';
    std::int32_t ref = 0;
    AddRec(fb, ref, rec.data());
    EXPECT_TRUE(IsamSuccess);
    EXPECT_EQ(ref, 1);
    std::string back(RecLen, 'x');
    GetRec(fb, 1, back.data());
    EXPECT_EQ(back, rec);
    // Record 1 starts at offset 40 although the file ended at 21, so the file grows to 80 bytes,
    // not 61.
    EXPECT_EQ(fs().Contents(Dat).size(), 2u * RecLen);
}

TEST_F(DamagedFilesTest, AnIndexCutInsideAPageFailsTheKeyOperationsThatReachIt) {
    auto files = Base(false);
    // The root page is the last one written (page 3); cut the file in its middle.
    const std::size_t pageSize = (4 + 9) * 62 + 6;
    // A page is 13 * 62 + 6 = 812 bytes and page 3 starts at 3 * 812 = 2436, so a file of 2536
    // bytes keeps both leaves whole and 100 bytes of the root.
    files[Ix].resize(3 * pageSize + 100);
    const std::string ixBefore = files[Ix];
    for (const auto& [n, bytes] : files) fs().SetContents(n, bytes);
    FileBlockPtr fb = nullptr;
    OpenFileBlock(fb, Block);
    ASSERT_TRUE(IsamSuccess) << IsamError;
    std::int32_t ref = 0;
    // The search starts at the root, so it fails even though the leaf pages are intact.
    FindKey(fb, 1, ref, "1000");
    EXPECT_FALSE(IsamSuccess);
    EXPECT_EQ(IsamError, 10070);
    IsamKeyStr key{};
    key.clear();
    // ClearKey drops the path's position, so NextKey has to go down from the root for the first
    // key and meets the same cut.
    ClearKey(fb, 1);
    NextKey(fb, 1, ref, key);
    EXPECT_EQ(IsamError, 10070);
    // A change fails before it writes anything, and the block stays usable.
    AddKey(fb, 1, 1, "0001");
    EXPECT_FALSE(IsamSuccess);
    EXPECT_FALSE(crashsupport::ValidateBlock(fb).empty());
    CloseFileBlock(fb);
    EXPECT_TRUE(IsamSuccess);
    EXPECT_EQ(fs().Contents(Ix), ixBefore);
    EXPECT_EQ(fs().Contents(Dia).size(), 1u);
}

}  // namespace
