#include "base/codepage.h"
#include "storage/keyorder.h"
#include "storage/keypath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

TEST(KeyOrder, TableIsTheWindowsMappingOfEveryByte) {
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(static_cast<char32_t>(KeyOrderUnit[b]), AnsiToUnicode(static_cast<unsigned char>(b))) << b;
}

TEST(KeyOrder, PrefixIsSmallerAndCaseMatters) {
    EXPECT_LT(CompareKeyText("AB", "ABC"), 0);
    EXPECT_GT(CompareKeyText("ABC", "AB"), 0);
    EXPECT_EQ(CompareKeyText("", ""), 0);
    EXPECT_LT(CompareKeyText("", "A"), 0);
    EXPECT_LT(CompareKeyText("B", "a"), 0);  // ordinal: upper case first
}

// Swedish letters in both codings a club file may hold: Windows-1252 (the
// program's own) and the DOS code page of old imports.
TEST(KeyOrder, SwedishLettersOfBothCodePages) {
    const std::string winA = "\xC5", winAe = "\xC4", winOe = "\xD6";       // Å Ä Ö
    const std::string wina = "\xE5", winae = "\xE4", winoe = "\xF6";       // å ä ö
    const std::string dosa = "\x86", dosae = "\x84", dosoe = "\x94";       // DOS å ä ö
    const std::string dosA = "\x8F", dosAe = "\x8E", dosOe = "\x99";       // DOS Å Ä Ö
    std::vector<std::string> keys = {"Z", "z", winA, winAe, winOe, wina, winae, winoe,
                                     dosa, dosae, dosoe, dosA, dosAe, dosOe, "\xFF"};
    std::sort(keys.begin(), keys.end(),
              [](const std::string& x, const std::string& y) { return CompareKeyText(x, y) < 0; });
    // 0x8F is undefined in Windows-1252 and stays U+008F; the others sort by
    // their Windows meanings (Ž U+017D, „ U+201E, ” U+201D, † U+2020, ™ U+2122).
    const std::vector<std::string> want = {"Z", "z", dosA, winAe, winA, winOe, winae, wina, winoe,
                                           "\xFF", dosAe, dosoe, dosae, dosa, dosOe};
    EXPECT_EQ(keys, want);
    EXPECT_GT(CompareKeyText("\x84", "\xFF"), 0);  // DOS ä after ÿ
}

TEST(KeyPathHeader, FreshHeaderAndPageSizes) {
    EXPECT_EQ(KeyPathPageSize(30), 2424);
    EXPECT_EQ(KeyPathPageSize(18), 1680);
    EXPECT_EQ(KeyPathPageSize(1), 626);
    KeyPathDesc d;
    ASSERT_EQ(KeyPathDescLoad(KeyPathHeaderFresh(18, true), d), 0);
    EXPECT_EQ(d.keyLength, 18);
    EXPECT_TRUE(d.dupAllowed);
    EXPECT_EQ(d.firstFree, -1);
    EXPECT_EQ(d.root, 0);
}

TEST(KeyPathHeader, DamagedHeadersAreRefused) {
    struct Case { std::int32_t pageSize; std::int16_t ipp; int want; };
    const Case cases[] = {
        {626, 0, 0},        // a stored 0 is read as 62
        {2424, 62, 0},
        {627, 62, 10120},   // no whole key length
        {(31 + 9) * 62 + 6, 62, 10121},
        {(0 + 9) * 62 + 6, 62, 10121},
        {-5, 62, 10120},
        {626, 63, 10122},
        {626, 31, 10122},   // only 62 items per page can be read
        {626, -1, 10122},
    };
    for (const Case& c : cases) {
        KeyPathHeader h = KeyPathHeaderFresh(1, false);
        h.pageSize = c.pageSize;
        h.itemsPerPage = c.ipp;
        KeyPathDesc d;
        EXPECT_EQ(KeyPathDescLoad(h, d), c.want) << c.pageSize << " " << c.ipp;
    }
}
