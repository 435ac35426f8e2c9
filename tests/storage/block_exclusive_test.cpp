// A second open of an open block, from this process and from another one,
// is refused and leaves the first opener's files as they were.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "storage/file_block.h"
#include "storage/isam_status.h"
#include "tests/storage/block_fixture.h"
#include "tests/storage/held_file.h"
#include "tests/support/temp_dir.h"

// The engine-level operations, below the public checks.
using namespace isam_engine;

using namespace blocktest;
using testsupport::ReadFileBytes;
using testsupport::TempDir;

namespace {

class BlockExclusive : public ::testing::Test {
protected:
    void SetUp() override {
        SetFileLayer(nullptr);
        name = dir.file("Medl01");
        CreateFileBlock(name, 40, 1, Specs({{20, 1}}));
        ASSERT_TRUE(IsamSuccess) << IsamError;
        OpenFileBlock(first, name);
        ASSERT_TRUE(IsamSuccess) << IsamError;
        std::int32_t ref = 0;
        AddRec(first, ref, Rec(40, "Anna").data());
        ASSERT_TRUE(IsamSuccess);
        dat = ReadFileBytes(name + ".DAT");
        ix = ReadFileBytes(name + ".IX");
    }
    void TearDown() override {
        while (!OpenFileBlocks.empty()) {
            FileBlockPtr fb = OpenFileBlocks.front();
            CloseFileBlock(fb);
        }
    }
    void ExpectUntouched() {
        EXPECT_EQ(ReadFileBytes(name + ".DAT"), dat);
        EXPECT_EQ(ReadFileBytes(name + ".IX"), ix);
        EXPECT_EQ(ReadFileBytes(name + ".DIA"), std::string(1, '\0'));
        EXPECT_EQ(OpenFileBlocks.size(), 1u);
        // The first opener goes on working.
        char buf[40];
        GetRec(first, 1, buf);
        EXPECT_TRUE(IsamSuccess);
        std::int32_t ref = 0;
        AddRec(first, ref, Rec(40, "Bo").data());
        EXPECT_TRUE(IsamSuccess) << IsamError;
    }
    TempDir dir;
    std::string name, dat, ix;
    FileBlockPtr first = nullptr;
};

TEST_F(BlockExclusive, SecondOpenInTheSameProcess) {
    FileBlockPtr second = nullptr;
    OpenFileBlock(second, name);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(IsamError, 10140);  // the save file, the first one opened, is refused
    EXPECT_EQ(IsamDosError, 32);
    ExpectUntouched();
    // Neither create nor delete touches a block in use.
    CreateFileBlock(name, 40, 1, Specs({{20, 1}}));
    EXPECT_EQ(IsamError, 10140);
    DeleteFileBlock(name);
    EXPECT_EQ(IsamError, 10140);
    EXPECT_TRUE(std::filesystem::exists(name + ".DAT"));
}

TEST_F(BlockExclusive, AnotherProcessHoldingOneOfTheFiles) {
    FileBlockPtr fb = first;
    CloseFileBlock(fb);
    struct Case {
        const char* ext;
        int error;
    };
    // The record file refused is 10140; the index file refused becomes 10010.
    for (const Case c : {Case{".DAT", 10140}, Case{".IX", 10010}, Case{".DIA", 10140}}) {
        heldfile::HeldByAnotherProcess other(name + c.ext);
        ASSERT_TRUE(other.held()) << c.ext;
        FileBlockPtr second = nullptr;
        OpenFileBlock(second, name);
        EXPECT_EQ(second, nullptr) << c.ext;
        EXPECT_EQ(IsamError, c.error) << c.ext;
        EXPECT_EQ(IsamDosError, 32) << c.ext;
        EXPECT_EQ(ReadFileBytes(name + ".DAT"), dat) << c.ext;
        EXPECT_EQ(ReadFileBytes(name + ".IX"), ix) << c.ext;
        EXPECT_EQ(ReadFileBytes(name + ".DIA"), std::string(1, '\0')) << c.ext;
        EXPECT_TRUE(OpenFileBlocks.empty());
    }
    OpenFileBlock(first, name);
    EXPECT_TRUE(IsamSuccess) << IsamError;
}

TEST_F(BlockExclusive, AnOpenBlockIsRefusedToAnotherProcess) {
    // The shell's flock cannot have the record file while the block is open.
    const std::string cmd = "flock -n " + name + ".DAT true";
    EXPECT_NE(std::system(cmd.c_str()), 0);
    ExpectUntouched();
}

TEST_F(BlockExclusive, FilesCopiedFromWindowsOpenWhateverTheirCase) {
    FileBlockPtr fb = first;
    CloseFileBlock(fb);
    namespace fs = std::filesystem;
    fs::rename(name + ".DAT", dir.file("medl01.dat"));
    fs::rename(name + ".IX", dir.file("MEDL01.ix"));
    fs::rename(name + ".DIA", dir.file("medl01.Dia"));
    OpenFileBlock(first, name);
    ASSERT_TRUE(IsamSuccess) << IsamError;
    EXPECT_EQ(UsedRecs(first), 1);
    EXPECT_FALSE(fs::exists(name + ".DIA"));
    CloseFileBlock(first);
    DeleteFileBlock(name);
    EXPECT_TRUE(IsamSuccess) << IsamError;
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

} // namespace
