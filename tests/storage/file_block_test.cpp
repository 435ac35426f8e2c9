// Record files and file blocks: the bytes on disk, the free chain, the errors.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "storage/file_block.h"
#include "storage/file_layer_double.h"
#include "storage/isam_status.h"
#include "storage/save_file.h"
#include "tests/support/temp_dir.h"

namespace {

std::string I32(std::int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string I16(std::int16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); }

std::string DataHeaderBytes(int firstFree, int freeCount, int allocated, int len, int paths) {
    return I32(firstFree) + I32(freeCount) + I32(allocated) + I32(len) + I32(paths) + std::string(1, '\0');
}

KeyPathSpecs Specs(std::initializer_list<KeyPathSpec> paths) {
    KeyPathSpecs s{};
    int i = 0;
    for (const KeyPathSpec& p : paths) s.path[i++] = p;
    return s;
}

class FileBlockTest : public ::testing::Test {
protected:
    void SetUp() override { SetFileLayer(&fs); }
    void TearDown() override {
        while (!OpenFileBlocks.empty()) {
            FileBlockPtr fb = OpenFileBlocks.front();
            CloseFileBlock(fb);
        }
        SetFileLayer(nullptr);
    }
    FileBlockPtr Open(const std::string& name) {
        FileBlockPtr fb = nullptr;
        OpenFileBlock(fb, name);
        return fb;
    }
    FileLayerDouble fs;
};

std::string Rec(int len, const std::string& text) {
    std::string r(static_cast<std::size_t>(len), '\0');
    std::memcpy(r.data() + 4, text.data(), std::min<std::size_t>(text.size(), static_cast<std::size_t>(len) - 4));
    return r;
}

TEST_F(FileBlockTest, NewSmallBlock) {
    CreateFileBlock("/d/T", 21, 0, KeyPathSpecs{});
    ASSERT_TRUE(IsamSuccess) << IsamError;
    EXPECT_EQ(fs.Contents("/d/T.DAT"), DataHeaderBytes(-1, 0, 0, 21, 0));
    EXPECT_FALSE(fs.Exists("/d/T.IX"));
    EXPECT_FALSE(fs.Exists("/d/T.DIA"));
    EXPECT_EQ(fs.OpenHandles(), 0);

    FileBlockPtr fb = Open("/d/T");
    ASSERT_TRUE(IsamSuccess) << IsamError;
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(FileLen(fb), 1);
    EXPECT_EQ(UsedRecs(fb), 0);
    EXPECT_EQ(fs.Contents("/d/T.DIA"), std::string(1, '\0'));
    CloseFileBlock(fb);
    EXPECT_TRUE(IsamSuccess);
    EXPECT_EQ(fb, nullptr);
    EXPECT_EQ(fs.OpenHandles(), 0);
}

TEST_F(FileBlockTest, MemberSizedBlockGoldenBytes) {
    CreateFileBlock("/d/Medl01", 1124, 1, Specs({{30, 1}}));
    ASSERT_TRUE(IsamSuccess) << IsamError;
    const std::string header = DataHeaderBytes(-1, 0, 0, 1124, 1);
    EXPECT_EQ(fs.Contents("/d/Medl01.DAT"), header + std::string(1124 - 21, '\0'));
    // Index row 0: the key path header at offset 0, the rest zero; page size 2424.
    const std::string kph = I32(-1) + I32(0) + I32(0) + I32(2424) + I32(0) + std::string(1, '\1') +
                            std::string(1, '\0') + I32(0) + I16(62);
    ASSERT_EQ(kph.size(), 28u);
    EXPECT_EQ(fs.Contents("/d/Medl01.IX"), kph + std::string(2424 - 28, '\0'));

    FileBlockPtr fb = Open("/d/Medl01");
    ASSERT_TRUE(IsamSuccess) << IsamError;
    EXPECT_EQ(fb->keyPathCount, 1);
    EXPECT_EQ(fb->rowSize, 2424);
    EXPECT_EQ(fb->keyPaths[1].keyLength, 30);
    EXPECT_TRUE(fb->keyPaths[1].dupAllowed);

    const std::string r = Rec(1124, "Anna");
    std::int32_t ref = 0;
    AddRec(fb, ref, r.data());
    ASSERT_TRUE(IsamSuccess) << IsamError;
    EXPECT_EQ(ref, 1);
    EXPECT_EQ(fs.Contents("/d/Medl01.DAT"),
              DataHeaderBytes(-1, 0, 1, 1124, 1) + std::string(1124 - 21, '\0') + r);
    EXPECT_EQ(fs.Contents("/d/Medl01.DIA"), std::string(1, '\0'));
    EXPECT_EQ(FileLen(fb), 2);
    EXPECT_EQ(UsedRecs(fb), 1);
}

TEST_F(FileBlockTest, FreeChainAfterDeletingThreeAndFive) {
    CreateFileBlock("/d/F", 24, 0, KeyPathSpecs{});
    FileBlockPtr fb = Open("/d/F");
    ASSERT_TRUE(IsamSuccess);
    for (int i = 1; i <= 6; ++i) {
        std::int32_t ref = 0;
        const std::string r = Rec(24, "rec" + std::to_string(i));
        AddRec(fb, ref, r.data());
        ASSERT_EQ(ref, i);
    }
    DeleteRec(fb, 3);
    ASSERT_TRUE(IsamSuccess) << IsamError;
    DeleteRec(fb, 5);
    ASSERT_TRUE(IsamSuccess) << IsamError;
    const std::string dat = fs.Contents("/d/F.DAT");
    EXPECT_EQ(dat.substr(0, 21), DataHeaderBytes(5, 2, 6, 24, 0));
    // Record 5 links to 3, record 3 ends the chain; their other bytes stay.
    EXPECT_EQ(dat.substr(5 * 24, 24), I32(3) + Rec(24, "rec5").substr(4));
    EXPECT_EQ(dat.substr(3 * 24, 24), I32(-1) + Rec(24, "rec3").substr(4));
    EXPECT_EQ(UsedRecs(fb), 4);
    EXPECT_EQ(FileLen(fb), 7);

    std::int32_t ref = 0;
    const std::string r = Rec(24, "new");
    AddRec(fb, ref, r.data());
    EXPECT_EQ(ref, 5);
    AddRec(fb, ref, r.data());
    EXPECT_EQ(ref, 3);
    AddRec(fb, ref, r.data());
    EXPECT_EQ(ref, 7);
    EXPECT_EQ(fs.Contents("/d/F.DAT").substr(0, 21), DataHeaderBytes(-1, 0, 7, 24, 0));
}

} // namespace
