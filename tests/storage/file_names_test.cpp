/*
 * Checks how a block name becomes the names of its data, index and save files. SplitBlockName
 * separates the parts at semicolons, and BlockNames swaps the extensions.
 */
#include <gtest/gtest.h>

#include "storage/file_names.h"

namespace {

struct NameCase {
    const char* block;
    const char* dat;
    const char* ix;
    const char* dia;
};

TEST(FileNames, BlockNamesGiveTheThreeFiles) {
    // In "x.old;y" the first part names the .DAT and .DIA files and the second the .IX file. A dot
    // counts as an extension only after the last separator of either kind.
    const NameCase cases[] = {
        {"C:\\data\\Medl01", "C:\\data\\Medl01.DAT", "C:\\data\\Medl01.IX", "C:\\data\\Medl01.DIA"},
        {"x.old;y", "x.DAT", "y.IX", "x.DIA"},
        {"dir.old\\file", "dir.old\\file.DAT", "dir.old\\file.IX", "dir.old\\file.DIA"},
        // A dotted folder keeps its tail whichever separator follows it.
        {"/home/a/.local/share/Medl01", "/home/a/.local/share/Medl01.DAT", "/home/a/.local/share/Medl01.IX",
         "/home/a/.local/share/Medl01.DIA"},
        {"/d/Medl01.dat", "/d/Medl01.DAT", "/d/Medl01.IX", "/d/Medl01.DIA"},
        {"a;b;c", "a.DAT", "b.IX", "a.DIA"},
        {"a;", "a.DAT", ".IX", "a.DIA"},
        {"name.", "name.DAT", "name.IX", "name.DIA"},
    };
    for (const NameCase& c : cases) {
        const BlockFileNames n = BlockNames(c.block);
        EXPECT_EQ(n.data, c.dat) << c.block;
        EXPECT_EQ(n.index, c.ix) << c.block;
        EXPECT_EQ(n.save, c.dia) << c.block;
    }
}

TEST(FileNames, SplitBlockName) {
    std::string d, i;
    SplitBlockName("Medl01", d, i);
    EXPECT_EQ(d, "Medl01");
    EXPECT_EQ(i, "Medl01");
    // The extension stays on here, although BlockNames turns the same first part into x.DAT. The
    // third part is dropped.
    SplitBlockName("x.old;y;z", d, i);
    EXPECT_EQ(d, "x.old");
    EXPECT_EQ(i, "y");
}

} // namespace
