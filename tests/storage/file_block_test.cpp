// Record files and file blocks: the bytes on disk, the free chain, the errors.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "storage/file_block.h"
#include "storage/file_layer_double.h"
#include "storage/isam_status.h"
#include "storage/save_file.h"
#include "tests/storage/block_fixture.h"

using namespace blocktest;

// The engine-level operations, below the public checks.
using namespace isam_engine;

namespace {

class FileBlockTest : public BlockTest {
protected:
    // A closed block of four records of 24 bytes, record 3 deleted.
    void MakeFourWithThreeFree(const std::string& name) {
        CreateFileBlock(name, 24, 0, KeyPathSpecs{});
        FileBlockPtr fb = Open(name);
        std::int32_t ref = 0;
        const std::string r = Rec(24, "x");
        for (int i = 0; i < 4; ++i) AddRec(fb, ref, r.data());
        // Leaves first free 3, one free record and four allocated in the header, and -1 as the
        // link in record 3. Closing lets a test change the files before the next open reads them.
        DeleteRec(fb, 3);
        CloseFileBlock(fb);
    }
};

// 21 is the smallest record length that is accepted, and the 21 header bytes then fill record 0
// exactly, so the new file is nothing but the header. The save file appears only with the first
// open.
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
    // FileLen counts the header record too, so an empty block has length 1.
    EXPECT_EQ(FileLen(fb), 1);
    EXPECT_EQ(UsedRecs(fb), 0);
    EXPECT_EQ(fs.Contents("/d/T.DIA"), std::string(1, '\0'));
    CloseFileBlock(fb);
    EXPECT_TRUE(IsamSuccess);
    EXPECT_EQ(fb, nullptr);
    EXPECT_EQ(fs.OpenHandles(), 0);
}

// Record n starts at n times the record length, so the 21 header bytes are padded with 1103 zeros
// up to record 1 at 1124.
TEST_F(FileBlockTest, MemberSizedBlockGoldenBytes) {
    CreateFileBlock("/d/Medl01", 1124, 1, Specs({{30, 1}}));
    ASSERT_TRUE(IsamSuccess) << IsamError;
    const std::string header = DataHeaderBytes(-1, 0, 0, 1124, 1);
    EXPECT_EQ(fs.Contents("/d/Medl01.DAT"), header + std::string(1124 - 21, '\0'));
    // Index row 0: the key path header at offset 0, the rest zero; page size 2424.
    const std::string kph = I32(-1) + I32(0) + I32(0) + I32(2424) + I32(0) + std::string(1, '\1') +
                            std::string(1, '\0') + I32(0) + I16(62);
    // A page takes 6 bytes and 62 items of key length plus 9: 62 * (30 + 9) + 6 = 2424. An index
    // without pages still has row 0, whose first 28 bytes are this header.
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
    // The record lands right behind the padded header, only the allocated count changes to 1, and
    // the save file is back to its single zero byte afterwards.
    EXPECT_EQ(fs.Contents("/d/Medl01.DAT"),
              DataHeaderBytes(-1, 0, 1, 1124, 1) + std::string(1124 - 21, '\0') + r);
    EXPECT_EQ(fs.Contents("/d/Medl01.DIA"), std::string(1, '\0'));
    EXPECT_EQ(FileLen(fb), 2);
    EXPECT_EQ(UsedRecs(fb), 1);
}

// The free chain works as a stack: a delete puts its record at the head, and AddRec takes the head
// before it lets the file grow. Deleting 3 and then 5 gives 5 -> 3, so the adds return 5, 3 and
// then the new number 7.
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
    // Six allocated less two free leaves four in use; FileLen ignores the chain and stays at 6 +
    // 1.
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

namespace {

struct ErrorCase {
    const char* what;
    std::function<void(FileLayerDouble&)> act;
    int error;
};

// Each refused call has to leave both files as they were, so all cases can share one block. Record
// 2 is freed first, to show that DeleteRec refuses a free record although its number is in range.
TEST_F(FileBlockTest, ErrorNumbersOfTheRecordOperations) {
    CreateFileBlock("/d/E", 24, 0, KeyPathSpecs{});
    FileBlockPtr fb = Open("/d/E");
    ASSERT_TRUE(IsamSuccess);
    std::int32_t ref = 0;
    const std::string r = Rec(24, "x");
    for (int i = 0; i < 3; ++i) AddRec(fb, ref, r.data());
    DeleteRec(fb, 2);
    ASSERT_TRUE(IsamSuccess);
    const std::string before = fs.Contents("/d/E.DAT");
    char buf[24];
    // Points at plain bytes that are no block, so the engine has to recognise it by its address
    // and not look inside.
    FileBlockPtr stale = reinterpret_cast<FileBlockPtr>(&buf);

    const ErrorCase cases[] = {
        {"DeleteRec 0", [&](FileLayerDouble&) { DeleteRec(fb, 0); }, 10135},
        {"DeleteRec above allocated", [&](FileLayerDouble&) { DeleteRec(fb, 4); }, 10135},
        {"DeleteRec of a deleted record", [&](FileLayerDouble&) { DeleteRec(fb, 2); }, 10135},
        {"PutRec 0", [&](FileLayerDouble&) { PutRec(fb, 0, r.data()); }, 10130},
        {"PutRec above allocated", [&](FileLayerDouble&) { PutRec(fb, 4, r.data()); }, 10130},
        {"GetRec above allocated", [&](FileLayerDouble&) { GetRec(fb, 4, buf); }, 10070},
        {"GetRec negative", [&](FileLayerDouble&) { GetRec(fb, -1, buf); }, 10070},
        {"AddRec on a stale handle", [&](FileLayerDouble&) { AddRec(stale, ref, r.data()); }, 10445},
        {"GetRec on nil", [&](FileLayerDouble&) { GetRec(nullptr, 1, buf); }, 10445},
        {"CloseFileBlock of a block not open", [&](FileLayerDouble&) { CloseFileBlock(stale); }, 10080},
        {"CloseFileBlock of nil", [&](FileLayerDouble&) { FileBlockPtr n = nullptr; CloseFileBlock(n); }, 10445},
    };
    for (const ErrorCase& c : cases) {
        c.act(fs);
        EXPECT_FALSE(IsamSuccess) << c.what;
        EXPECT_EQ(IsamError, c.error) << c.what;
        EXPECT_EQ(fs.Contents("/d/E.DAT"), before) << c.what;
        EXPECT_EQ(fs.Contents("/d/E.DIA"), std::string(1, '\0')) << c.what;
    }
    EXPECT_EQ(UsedRecs(fb), 2);
    GetRec(fb, 0, buf);  // record 0 is the header record
    ASSERT_TRUE(IsamSuccess);
    EXPECT_EQ(std::string(buf, 21), DataHeaderBytes(2, 1, 3, 24, 0));
}

// The arguments are checked before any file is made, which is why the folder has to stay empty
// after each case.
TEST_F(FileBlockTest, ErrorNumbersOfCreate) {
    struct Case {
        int len;
        int paths;
        KeyPathSpecs specs;
        int error;
    };
    // Key lengths run from 1 to 30, so both 0 and 31 are refused.
    const Case cases[] = {
        {20, 0, {}, 10020},
        {21, 101, {}, 10050},
        {20, 101, {}, 10050},  // the later test's number replaces the earlier one
        {30, 2, Specs({{10, 0}, {0, 0}}), 10055},
        {30, 1, Specs({{31, 0}}), 10055},
    };
    for (const Case& c : cases) {
        CreateFileBlock("/d/C", c.len, c.paths, c.specs);
        EXPECT_EQ(IsamError, c.error) << c.len << " " << c.paths;
        EXPECT_TRUE(fs.Names().empty()) << c.len << " " << c.paths;
        EXPECT_EQ(fs.OpenHandles(), 0);
    }
    CreateFileBlock("/d/" + std::string(253, 'n'), 30, 0, KeyPathSpecs{});
    EXPECT_EQ(IsamError, 9900);  // the name with its extension would not fit 255 bytes

    // Page sizes of the paths: k 30 -> 2424, 18 -> 1680, 1 -> 626; offsets are their sums.
    CreateFileBlock("/d/K", 40, 3, Specs({{30, 0}, {18, 1}, {1, 0}}));
    ASSERT_TRUE(IsamSuccess) << IsamError;
    // One row holds one page per path: 62 * (18 + 9) + 6 = 1680 and 62 * (1 + 9) + 6 = 626, which
    // with 2424 give 4730 bytes.
    EXPECT_EQ(fs.Contents("/d/K.IX").size(), 2424u + 1680u + 626u);
    FileBlockPtr fb = Open("/d/K");
    ASSERT_TRUE(IsamSuccess) << IsamError;
    // Key paths count from 1, as entry 0 stands for the record file. Each offset is the sum of the
    // pages before it.
    EXPECT_EQ(fb->keyPaths[2].offset, 2424);
    EXPECT_EQ(fb->keyPaths[3].offset, 2424 + 1680);
    EXPECT_EQ(fb->keyPaths[3].keyLength, 1);
    EXPECT_EQ(fb->rowSize, 2424 + 1680 + 626);
}

// Every case starts from a newly created block, spoils one of its files and expects the open to
// fail without leaving a handle, a list entry or a save file behind.
TEST_F(FileBlockTest, ErrorNumbersOfOpen) {
    const std::string kph = I32(-1) + I32(0) + I32(0) + I32(2424) + I32(0) + std::string(2, '\0') + I32(0) + I16(62);
    struct Case {
        const char* what;
        std::function<void()> damage;
        int error;
    };
    // The record header has the free count at 4, allocated at 8, record length at 12 and key path
    // count at 16; a key path header has the page size at 12, pairs at 22 and items per page at
    // 26. With 30-byte records, 71582788 of them plus the header end at 2147483670, above
    // 2147483647. The key length follows from the page size: (2425 - 6) / 62 is not whole, and 40
    // * 62 + 6 means 31. With no page allocated, one pair or one free page is already too many.
    const Case cases[] = {
        {"missing record file", [&] { fs.SetContents("/d/O.DAT", ""); }, 10070},
        {"update marker 1", [&] { Patch(fs, "/d/O.DAT", 20, std::string(1, '\1')); }, 10010},
        {"101 key paths", [&] { Patch(fs, "/d/O.DAT", 16, I32(101)); }, 10060},
        {"record length 20", [&] { Patch(fs, "/d/O.DAT", 12, I32(20)); }, 10010},
        {"negative allocated", [&] { Patch(fs, "/d/O.DAT", 8, I32(-1)); }, 10010},
        {"more free than allocated", [&] { Patch(fs, "/d/O.DAT", 4, I32(1)); }, 10010},
        // Records that no AddRec hands out: FileLen would overflow on the first.
        {"allocated as large as the header holds", [&] { Patch(fs, "/d/O.DAT", 8, I32(2147483647)); }, 10010},
        {"a last record ending past the last position", [&] { Patch(fs, "/d/O.DAT", 8, I32(71582788)); }, 10010},
        {"a damaged record file found by fuzzing (minimised)",
         [&] {
             fs.SetContents("/d/O.DAT", std::string("\xcd\x72\xda\x1f\x24\x0a\x2d\x2d\xff\xff\xff\x7f"
                                                    "\x2d\x0a\x00\x00\x00\x10\x00\x00\x00\x0a\xb6",
                                                    23));
         },
         10010},
        {"index file missing", [&] { fs.Delete("/d/O.IX"); }, 10010},
        {"63 items per page", [&] { Patch(fs, "/d/O.IX", 26, I16(63)); }, 10122},
        {"page size of no whole key length", [&] { Patch(fs, "/d/O.IX", 12, I32(2425)); }, 10120},
        {"key length 31", [&] { Patch(fs, "/d/O.IX", 12, I32(40 * 62 + 6)); }, 10121},
        // Key path counts that no change writes; the next change would overflow.
        {"more pairs than 62 to a page", [&] { Patch(fs, "/d/O.IX", 22, I32(1)); }, 10010},
        {"a negative pair count", [&] { Patch(fs, "/d/O.IX", 22, I32(-1)); }, 10010},
        {"more free pages than allocated", [&] { Patch(fs, "/d/O.IX", 4, I32(1)); }, 10010},
        {"pages past the last position", [&] { Patch(fs, "/d/O.IX", 8, I32(1000000)); }, 10010},
        {"a damaged index found by fuzzing (minimised)",
         [&] {
             fs.SetContents("/d/O.IX", std::string("\xff\xff\xff\xff\x00\x00\x00\x00\x15\xff\xff\xff\x78\x09\x00\x00"
                                                   "\x00\x00\x00\x00\x00\x00\xff\xff\xff\x7f\x00\x00\x00\x00\x00\x00\x00",
                                                   33));
         },
         10010},
    };
    for (const Case& c : cases) {
        CreateFileBlock("/d/O", 30, 1, Specs({{30, 0}}));
        ASSERT_TRUE(IsamSuccess);
        c.damage();
        // Taken after the damage, so the comparison shows that a refused open repairs nothing in
        // the record file.
        const std::string dat = fs.Contents("/d/O.DAT");
        FileBlockPtr fb = Open("/d/O");
        EXPECT_EQ(fb, nullptr) << c.what;
        EXPECT_EQ(IsamError, c.error) << c.what;
        EXPECT_EQ(fs.OpenHandles(), 0) << c.what;
        EXPECT_TRUE(OpenFileBlocks.empty()) << c.what;
        EXPECT_FALSE(fs.Exists("/d/O.DIA")) << c.what;  // made by the failed attempt, removed again
        EXPECT_EQ(fs.Contents("/d/O.DAT"), dat) << c.what;
    }
    // A record file that is gone gives 9903, while the empty one above gave 10070.
    fs.Delete("/d/O.DAT");
    EXPECT_EQ(Open("/d/O"), nullptr);
    EXPECT_EQ(IsamError, 9903);
    EXPECT_FALSE(fs.Exists("/d/O.DIA"));
}

// Index and save file may be missing when a block is deleted; without the record file the call
// fails with 9903.
TEST_F(FileBlockTest, DeleteFileBlock) {
    CreateFileBlock("/d/D", 30, 1, Specs({{5, 0}}));
    FileBlockPtr fb = Open("/d/D");
    CloseFileBlock(fb);
    fs.Delete("/d/D.IX");
    fs.Delete("/d/D.DIA");
    DeleteFileBlock("/d/D");
    EXPECT_TRUE(IsamSuccess) << IsamError;
    EXPECT_TRUE(fs.Names().empty());
    DeleteFileBlock("/d/D");
    EXPECT_EQ(IsamError, 9903);

    // A block in use is not deleted.
    CreateFileBlock("/d/D", 30, 1, Specs({{5, 0}}));
    fb = Open("/d/D");
    DeleteFileBlock("/d/D");
    EXPECT_EQ(IsamError, 10140);
    EXPECT_EQ(IsamDosError, 32);
    EXPECT_EQ(fs.Names().size(), 3u);
}

// With four records allocated a link must be -1 or 1 to 4, and not the record itself. AddRec has
// to check the link of record 3 before taking that record, since the link would become the new
// head; it refuses these links and writes nothing.
TEST_F(FileBlockTest, BrokenFreeChainIsRefused) {
    for (const std::int32_t link : {0, 3, 99, -5}) {  // 3 links to itself
        MakeFourWithThreeFree("/d/B");
        // A free record keeps its link in its first four bytes, here at 3 * 24 = 72.
        Patch(fs, "/d/B.DAT", 3 * 24, I32(link));
        FileBlockPtr fb = Open("/d/B");
        std::int32_t ref = 0;
        const std::string r = Rec(24, "x");
        ASSERT_TRUE(IsamSuccess) << IsamError;  // no chain check at open
        const std::string dat = fs.Contents("/d/B.DAT");
        AddRec(fb, ref, r.data());
        EXPECT_EQ(IsamError, 10170) << link;
        EXPECT_EQ(fs.Contents("/d/B.DAT"), dat);
        EXPECT_EQ(UsedRecs(fb), 3);
        CloseFileBlock(fb);
    }
    // A first free number outside the allocated records.
    Patch(fs, "/d/B.DAT", 0, I32(9));
    FileBlockPtr fb = Open("/d/B");
    std::int32_t ref = 0;
    AddRec(fb, ref, Rec(24, "x").data());
    EXPECT_EQ(IsamError, 10170);
}

// The open accepts a free count from 0 to the allocated count. Taking a record from a chain
// counted as 0 would write -1, and freeing one when 4 of 4 are counted free would write 5; either
// header would be refused at the next open. So the change itself has to fail, and the second open
// confirms that the block is still usable.
TEST_F(FileBlockTest, AFreeCountAtItsLimitsIsRefusedAndTheBlockStillOpens) {
    struct Case {
        const char* what;
        std::string header;  // over the header of 4 records of which 3 is free
        bool add;            // AddRec, else DeleteRec(2)
    };
    const Case cases[] = {
        {"a chain whose count is 0", DataHeaderBytes(3, 0, 4, 24, 0), true},
        {"every record counted free", DataHeaderBytes(3, 4, 4, 24, 0), false},
        // Found by fuzzing (minimised): all three counted free, the chain's
        // head past the end, and a live record deleted.
        {"all free and a head past the end", DataHeaderBytes(64, 4, 4, 24, 0), false},
    };
    for (const Case& c : cases) {
        MakeFourWithThreeFree("/d/C");
        Patch(fs, "/d/C.DAT", 0, c.header);
        const std::string dat = fs.Contents("/d/C.DAT");
        FileBlockPtr fb = Open("/d/C");
        std::int32_t ref = 0;
        const std::string r = Rec(24, "x");
        ASSERT_TRUE(IsamSuccess) << c.what << ": " << IsamError;
        if (c.add) {
            AddRec(fb, ref, r.data());
        } else {
            DeleteRec(fb, 2);
        }
        EXPECT_EQ(IsamError, 10170) << c.what;
        EXPECT_EQ(fs.Contents("/d/C.DAT"), dat) << c.what;
        CloseFileBlock(fb);
        fb = Open("/d/C");
        EXPECT_TRUE(IsamSuccess) << c.what << ": " << IsamError;
        CloseFileBlock(fb);
    }
}

} // namespace

namespace {

// The header claims the records without the file holding them, so the limit is reached with few
// bytes. The records end at 2147483000, and one more of 1000 bytes would end at 2147484000, above
// 2147483647.
TEST_F(FileBlockTest, ARecordFileCannotGrowPastTheLargestPosition) {
    CreateFileBlock("/d/G", 1000, 0, KeyPathSpecs{});
    // A header claiming all records a 32-bit position can reach.
    Patch(fs, "/d/G.DAT", 8, I32(2147482)); // (2147482 + 1) * 1000 bytes are in use
    FileBlockPtr fb = Open("/d/G");
    ASSERT_TRUE(IsamSuccess) << IsamError;
    std::int32_t ref = 0;
    AddRec(fb, ref, Rec(1000, "x").data());
    EXPECT_EQ(IsamError, 10075);
    EXPECT_EQ(FileLen(fb), 2147483);
    // A header claiming more than that is damaged: refused at the open, as
    // AddRec would refuse to grow the file and FileLen could not count it.
    Patch(fs, "/d/G.DAT", 8, I32(2147483647));
    // The changed count survives because CloseFileBlock does not write the header back.
    CloseFileBlock(fb);
    fb = Open("/d/G");
    EXPECT_EQ(fb, nullptr);
    EXPECT_EQ(IsamError, 10010);
}

} // namespace
