/*
 * Checks the text, markup, check-digit, memory and file helpers by comparing their results with
 * fixed values, mostly byte for byte. Swedish text goes through Ansi first, because the helpers
 * work on one byte per letter; DOS letters are written as hex escapes. Tables of cases are run by
 * ExpectCases or by a loop in the test. The smallest memory margins live in variables that outlast
 * a call, so the test that reads them clears them first.
 */
#include "base/text.h"

#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/codepage.h"
#include "tests/support/temp_dir.h"

namespace {

struct Case {
    std::string got;
    std::string want;
};

// Both strings are finished before the loop starts, so a failure is identified only by its place
// in the list, counted from 0.
void ExpectCases(const std::vector<Case>& cases) {
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
}

}  // namespace

TEST(NumberTexts, SignRuleFillAndWidth) {
    // The sign counts towards the width and stands before the fill: -5 in width 4 is "-", two fill
    // characters and "5". Width is a minimum, and zero or a negative width adds nothing. LLONG_MIN
    // is the edge case because its positive value does not fit in a long long.
    ExpectCases({
        {ZeroPadInt(-5, 4), "-005"},
        {ZeroPadInt(-5, 1), "-5"},
        {ZeroPadInt(7, 3), "007"},
        {ZeroPadInt(1234, 2), "1234"},  // digits are never cut
        {ZeroPadInt(0, 0), "0"},
        {ZeroPadInt(5, -3), "5"},
        {BlankPadInt(-5, 4), "-  5"},
        {BlankPadInt(42, 5), "   42"},
        {BlankPadInt(-42, 2), "-42"},
        {ZeroPadInt(LLONG_MIN, 0), "-9223372036854775808"},
        {ZeroPadReal2(-1.5, 6), "-01.50"},
        {BlankPadReal2(1234.5, 6), "1234.50"},
        {BlankPadReal2(-3.0, 8), "-   3.00"},
        {ZeroPadReal0(12.4, 4), "0012"},
        {ZeroPadReal0(-12.6, 4), "-013"},
    });
}

TEST(NumberTexts, TiesGoToTheEvenNeighbourOfTheExactBinaryValue) {
    // Rounding must work on the stored value itself. Multiplying 2.675 by 100 first gives exactly
    // 267.5 in a double, a false tie that would go to 268 and print 2.68.
    ExpectCases({
        {ZeroPadReal0(0.5, 1), "0"},
        {ZeroPadReal0(1.5, 1), "2"},
        {ZeroPadReal0(2.5, 1), "2"},
        {ZeroPadReal0(-2.5, 1), "-2"},
        {ZeroPadReal2(0.125, 4), "0.12"},  // exactly halfway
        {ZeroPadReal2(0.375, 4), "0.38"},  // exactly halfway
        {ZeroPadReal2(2.675, 4), "2.67"},  // stored just below 2.675
        {ZeroPadReal2(0.135, 4), "0.14"},  // stored just above 0.135
        {BlankPadReal2(1.005, 5), " 1.00"},
    });
}

TEST(NumberTexts, ZeroAfterRoundingHasNoSign) {
    // The sign is settled after rounding: -0.001 becomes 0.00 and only then is filled to five
    // characters, so no "-" takes up a place.
    EXPECT_EQ(ZeroPadReal2(-0.001, 5), "00.00");
    EXPECT_EQ(ZeroPadReal0(-0.4, 2), "00");
    EXPECT_EQ(BlankPadReal2(-0.0, 5), " 0.00");
}

TEST(NumberTexts, AreCutTo32Characters) {
    // The excess comes out of the fill, not off the end: the sign is still first and the digit
    // still last.
    const std::string wide = ZeroPadInt(-1, 40);
    EXPECT_EQ(wide.size(), 32u);
    EXPECT_EQ(wide.front(), '-');
    EXPECT_EQ(wide.back(), '1');
    // Here there is no fill to shorten: the number has 301 digits before the point, so digits
    // themselves are lost.
    EXPECT_EQ(ZeroPadReal2(1e300, 0).size(), 32u);
}

TEST(TextShaping, PadTrimFillAndRemove) {
    // Padding never shortens: six letters in width 3 stay whole. TrimTrailingBlanks spares the
    // first character even when it is a blank, so three blanks leave one, while an empty text
    // stays empty.
    ExpectCases({
        {FillStr('x', 3), "xxx"},
        {FillStr('x', 0), ""},
        {FillStr('x', -2), ""},
        {PadLeft("12", '0', 5), "00012"},
        {PadRight("ABCDEF", ' ', 3), "ABCDEF"},
        {PadLeft("ABCDEF", ' ', 3), "ABCDEF"},
        {PadRight("AB", '.', 5), "AB..."},
        {PadBlanks("AB", 4), "AB  "},
        {TrimTrailingBlanks("   "), " "},
        {TrimTrailingBlanks("AB  "), "AB"},
        {TrimTrailingBlanks(" A "), " A"},
        {TrimTrailingBlanks(""), ""},
        {RemoveBlanks(" a b  c "), "abc"},
    });
}

TEST(TextShaping, CountedStringResultsStopAt255) {
    EXPECT_EQ(FillStr('x', 300).size(), 255u);
    EXPECT_EQ(PadRight("a", ' ', 300).size(), 255u);
    // The limit also holds when no padding is needed: width 10 adds nothing to 300 letters, yet
    // 255 come out.
    EXPECT_EQ(PadLeft(std::string(300, 'a'), ' ', 10).size(), 255u);
    EXPECT_EQ(UpCaseStr(std::string(300, 'a')), std::string(255, 'A'));
}

TEST(CaseRules, UpperCase) {
    EXPECT_EQ(UpCaseStr(Ansi("smörgåsbord à la carte")), Ansi("SMÖRGÅSBORD A LA CARTE"));
    const std::string from = Ansi("àáâäåæçèéêëìíîïñòóôöùúûüÿ");
    // Most accents are lost on the way up, but å, ä, ö, æ, ç, é, ñ and ü keep theirs. Several
    // letters share one result, so lower case cannot bring the original back: à gives A, and A
    // gives a.
    const std::string to = Ansi("AAAÄÅÆÇEÉEEIIIIÑOOOÖUUUÜY");
    EXPECT_EQ(UpCaseStr(from), to);
    // Every other byte stays as it is, the letters without a rule among them.
    const std::string kept = Ansi("ãõøýßþðšœžÈØ");
    EXPECT_EQ(UpCaseStr(kept), kept);
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        // Skips the bytes that have a rule; the rest of the 256 must map to themselves. Where char
        // is signed, bytes from 0x80 up are negative and fall outside a to z, so only the list can
        // exempt them.
        if ((c >= 'a' && c <= 'z') || from.find(c) != std::string::npos) continue;
        EXPECT_EQ(UpCaseChar(c), c) << "byte " << b;
    }
}

TEST(CaseRules, LowerCase) {
    // È has no lower-case rule, and UpCaseStr never produces it from è, which becomes E.
    EXPECT_EQ(LowCaseStr(Ansi("ÖÈ")), Ansi("öÈ"));
    const std::string from = Ansi("AZÄÅÆÇÉÑÖÜ");
    EXPECT_EQ(LowCaseStr(from), Ansi("azäåæçéñöü"));
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        if ((c >= 'A' && c <= 'Z') || from.find(c) != std::string::npos) continue;
        EXPECT_EQ(LowCaseChar(c), c) << "byte " << b;
    }
}

TEST(CaseRules, CapitalizeWords) {
    // A new word starts after a blank, hyphen, slash, full stop or comma, but not after an
    // apostrophe. The other letters are lowered, so input in capitals works too.
    ExpectCases({
        {CapitalizeWords("ANNA-LENA VON DER BERG"), "Anna-Lena Von Der Berg"},
        {CapitalizeWords("O'BRIEN"), "O'brien"},
        {CapitalizeWords(Ansi("åsa öberg")), Ansi("Åsa Öberg")},
        {CapitalizeWords(Ansi("andré")), Ansi("André")},
        {CapitalizeWords("a/b.c,d"), "A/B.C,D"},
        {CapitalizeWords("  x  "), "  X  "},
        {CapitalizeWords(""), ""},
    });
}

TEST(DosText, WholeTextIsReadAsCp850WhenItHoldsADosLetter) {
    // 0x94 is DOS ö; the Windows-1252 é (0xE9) beside it is read as DOS too.
    EXPECT_EQ(DosToAnsi("Gr\x94n caf\xE9"), Ansi("Grön cafÚ"));
    EXPECT_EQ(DosToAnsi("\x8F\x8E\x99\x86\x84\x94\x90\x82\x9A\x81\x92\x91"), Ansi("ÅÄÖåäöÉéÜüÆæ"));
    EXPECT_EQ(DosToAnsi("\x84\xB3"), Ansi("ä") + "?");  // box drawing has no form
}

TEST(DosText, TextWithoutDosLetterIsUnchanged) {
    // 0x83 and 0xB3 are not among the twelve codes that mark a text as DOS, so they trigger
    // nothing.
    const std::string ansi = Ansi("Grön café") + "\x83\xB3";
    EXPECT_EQ(DosToAnsi(ansi), ansi);
    const std::string longText(2000, 'a');
    // The 1024 limit belongs to the conversion; a text that needs none keeps its full length.
    EXPECT_EQ(DosToAnsi(longText), longText);
    EXPECT_EQ(AnsiToDos(Ansi("Åsa")), Ansi("Åsa"));
}

TEST(DosText, ConvertedTextIsCutTo1024) {
    const std::string longText = "\x94" + std::string(2000, 'a');
    const std::string got = DosToAnsi(longText);
    EXPECT_EQ(got.size(), 1024u);
    EXPECT_EQ(got.substr(0, 2), Ansi("öa"));
}

TEST(DosText, TheTwelveLetterCodes) {
    // Looping over a std::string leaves out the closing zero byte, which a bare literal would
    // include.
    for (const char c : std::string("\x8F\x8E\x99\x86\x84\x94\x90\x82\x9A\x81\x92\x91"))
        EXPECT_TRUE(HasDosLetterCode(std::string("x") + c)) << int(static_cast<unsigned char>(c));
    // 0x83 lies between the codes 0x82 and 0x84, and 0x9B just after 0x9A, so a test by range
    // would fail here.
    EXPECT_FALSE(HasDosLetterCode(Ansi("ÅÄÖåäö") + "\x83\x9B"));
}

TEST(Markup, HtmlEntities) {
    EXPECT_EQ(HtmlEntities(Ansi("Åsa")), "&Aring;sa");
    EXPECT_EQ(HtmlEntities(Ansi("ÄÅÆÉÖÜäåæéöü")),
              "&Auml;&Aring;&AElig;&Eacute;&Ouml;&Uuml;&auml;&aring;&aelig;&eacute;&ouml;&uuml;");
    // Only the twelve letters are replaced; markup characters pass through. Text that needs both
    // must go through HtmlEscape first, or the "&" of each entity would be escaped as well.
    EXPECT_EQ(HtmlEntities(Ansi("<ø & è>")), Ansi("<ø & è>"));
}

TEST(Markup, HtmlEntitiesCutAt255EvenInsideAnEntity) {
    const std::string got = HtmlEntities(std::string(100, '\xC5'));
    EXPECT_EQ(got.size(), 255u);  // 36 entities of 7 and three characters more
    // 245 is 35 times 7, so the piece starts exactly on an entity: one whole and three characters
    // of the next.
    EXPECT_EQ(got.substr(245), "&Aring;&Ar");
}

TEST(Markup, HtmlEntitiesUncutKeepsEveryLetter) {
    const std::string got = HtmlEntitiesUncut(std::string(100, '\xC5') + "x");
    EXPECT_EQ(got.size(), 701u);
    // 99 entities of 7 take up 693 characters, so this is the last one and the "x".
    EXPECT_EQ(got.substr(693), "&Aring;x");
    EXPECT_EQ(HtmlEntitiesUncut(Ansi("Åsa <ø>")), HtmlEntities(Ansi("Åsa <ø>")));
}

TEST(Markup, HtmlEscape) {
    EXPECT_EQ(HtmlEscape("a&b<c>\"d'"), "a&amp;b&lt;c&gt;&quot;d'");
    // Escaping is not repeatable: text already escaped is escaped again, so it must be done once
    // only.
    EXPECT_EQ(HtmlEscape("&lt;"), "&amp;lt;");
    // Each "&" becomes five characters and the counted-string limit of 255 does not apply.
    EXPECT_EQ(HtmlEscape(std::string(300, '&')).size(), 1500u);
}

TEST(Ventura, CharacterForms) {
    // A line feed gives nothing because the carriage return already brings the whole line end; a
    // CR LF pair thus yields one break. DOS letters become their decimal code, 0x81 giving <129>,
    // while a Windows-1252 å passes unchanged.
    ExpectCases({
        {VenturaChar(10), ""},
        {VenturaChar(13), "<R>\r\n"},
        {VenturaChar('<'), "<<"},
        {VenturaChar('>'), ">>"},
        {VenturaChar(0x81), "<129>"},
        {VenturaChar(0x86), "<134>"},
        {VenturaChar(0x92), "<146>"},
        {VenturaChar(0x9A), "<154>"},
        {VenturaChar(0xFF), "\r\n\r\n"},
        {VenturaChar('a'), "a"},
        {VenturaChar(0xE5), "\xE5"},
    });
}

namespace {

// The changing letters show where a text was split, and keep it from being dropped as a line of
// one repeated character.
std::string Letters(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
    return s;
}

struct Parts {
    std::string first, second;
};

Parts Ventura(std::string_view text) {
    // Both parts start with old content, so one that is not overwritten is noticed.
    Parts p{"old", "old"};
    ToVenturaText(text, p.first, p.second);
    return p;
}

}  // namespace

TEST(Ventura, LongTextSpreadsOverTwoParts) {
    const std::string text = Letters(300);
    const Parts p = Ventura(text);
    EXPECT_EQ(p.first, text.substr(0, 200));
    EXPECT_EQ(p.second, text.substr(200));

    const Parts full = Ventura(Letters(400));
    EXPECT_EQ(full.second.size(), 200u);  // nothing lost, no marker

    // A recoded character that carries the second part past 200.
    const Parts over = Ventura(Letters(399) + "\x82");
    // The second part holds 199 letters and the five characters of "<130>", 204 in all. The code
    // is kept whole instead of being cut at 200, and the marker follows.
    EXPECT_EQ(over.second, Letters(399).substr(200) + "<130> TAPPADE TECKEN!!!");
}

TEST(Ventura, DroppedCharactersAreMarked) {
    const Parts p = Ventura(Letters(500));
    EXPECT_EQ(p.first.size(), 200u);
    // 400 letters are kept and 100 dropped. The marker comes on top of the 200, so this part is
    // 218 characters long.
    EXPECT_EQ(p.second, Letters(400).substr(200) + " TAPPADE TECKEN!!!");
}

TEST(Ventura, RecodingAndTidying) {
    struct VCase {
        std::string in, first;
    };
    // A lone "<" is doubled, but a text of just "<<" comes out as one. Only the first paragraph
    // break stays plain; later ones turn into two <R> lines. The literal before "b" is split
    // because b is a hex digit and would otherwise join the \xFF escape.
    const std::vector<VCase> cases = {
        {"a\r\n\r\nb", "a\r\n\r\nb"},               // first paragraph break is one break
        {"a\r\nb", "a<R>\r\nb"},
        {"a\r\n\r\nb\r\n\r\nc", "a\r\n\r\nb<R>\r\n<R>\r\nc"},
        {"x\xFF\r\n\r\ny", "x\r\n\r\n\r\n\r\ny"},  // 0xFF is a break as well
        {"a\r\xFF" "b", "a\r\n\r\n\r\nb"},         // <R> before a paragraph break goes
        {"a<b>c", "a<<b>>c"},
        {"<<", "<"},
        {">>", ">"},
        {"k\x94r", "k<148>r"},
        {std::string(40, '-'), ""},                // a rule line of one character
        {std::string(30, '-'), std::string(30, '-')},
    };
    for (const auto& c : cases) {
        const Parts p = Ventura(c.in);
        EXPECT_EQ(p.first, c.first) << c.in;
        EXPECT_EQ(p.second, "") << c.in;
    }
}

TEST(Mod10, GiroCheckDigit) {
    struct MCase {
        const char* text;
        bool ok;
    };
    // From the right, every second digit is doubled, the digits of the products are added up, and
    // the sum must end in 0: "18" gives 8 + 2 = 10, "91" gives 1 + 1 + 8 = 10. Hyphens and blanks
    // do not count as positions. An empty text passes with sum 0, so a required number needs its
    // own test for presence.
    for (const MCase& c : std::vector<MCase>{{"", true},
                                             {"18", true},
                                             {"1-8", true},
                                             {"19", false},
                                             {"1", false},
                                             {"79927398713", true},
                                             {"7992739-871 3", true},
                                             {"79927398710", false},
                                             {"0", true},
                                             {"91", true}})
        EXPECT_EQ(Mod10Check(c.text), c.ok) << c.text;
}

TEST(Memory, MemInfoFieldsAndAddressSpaceRoom) {
    const std::string info =
        "MemTotal:       16303428 kB\n"
        "MemFree:         1027000 kB\n"
        "MemAvailable:    9000000 kB\n"
        "SwapTotal:             0 kB\n"
        "HugePages_Total:       3\n";
    EXPECT_EQ(MemInfoBytes(info, "MemTotal"), 16303428LL * 1024);
    EXPECT_EQ(MemInfoBytes(info, "MemAvailable"), 9000000LL * 1024);
    EXPECT_EQ(MemInfoBytes(info, "SwapTotal"), 0);
    // A line without kB is a plain count and is not multiplied by 1024.
    EXPECT_EQ(MemInfoBytes(info, "HugePages_Total"), 3);
    // The name must match in full, not just the start of a field. -1 means not found or not a
    // number, which keeps it apart from a real 0 such as SwapTotal.
    EXPECT_EQ(MemInfoBytes(info, "Mem"), -1);
    EXPECT_EQ(MemInfoBytes(info, "SwapFree"), -1);
    EXPECT_EQ(MemInfoBytes("MemTotal: junk\n", "MemTotal"), -1);

    EXPECT_EQ(VirtualRoom(-1, 500, 1000), 1000);   // no limit: what the machine has
    // The room is limit minus use, 800 - 500 = 300, but never more than the machine has and never
    // below 0.
    EXPECT_EQ(VirtualRoom(800, 500, 1000), 300);
    EXPECT_EQ(VirtualRoom(5000, 500, 1000), 1000); // capped by the machine
    EXPECT_EQ(VirtualRoom(400, 500, 1000), 0);     // already past the limit
}

TEST(Memory, ChecksRecordTheSmallestMargins) {
    EXPECT_GT(AvailPhysMem(), 0);
    EXPECT_GT(AvailVirtualMem(), 0);
    // 0 stands for nothing recorded yet: the next granted check replaces it, although 0 is smaller
    // than the margin it stores.
    MemLowPhys = 0;
    MemLowVirtual = 0;
    EXPECT_TRUE(MemoryAvailable(1000));
    EXPECT_EQ(MemoryCheckCode(1000), 0);
    const std::int64_t phys = MemLowPhys, virt = MemLowVirtual;
    EXPECT_NE(phys, 0);
    EXPECT_GT(virt, 0);
    EXPECT_TRUE(MemoryAvailable(1 << 20));
    EXPECT_LT(MemLowVirtual, virt);  // a bigger ask leaves a smaller margin
    const std::int64_t low = MemLowVirtual;
    EXPECT_TRUE(MemoryAvailable(10));
    EXPECT_EQ(MemLowVirtual, low);   // a smaller margin is kept

    // The extra gigabyte keeps the request too large even if some memory is freed between the two
    // calls.
    EXPECT_FALSE(MemoryAvailable(AvailVirtualMem() + (1LL << 30)));
    // The largest possible request must be refused without the sum or difference running over.
    EXPECT_FALSE(MemoryAvailable(INT64_MAX));
    EXPECT_EQ(MemoryCheckCode(INT64_MAX), 4);
    EXPECT_EQ(MemLowVirtual, low);   // a refused ask records nothing
}

TEST(Files, FileAndDirectoryTests) {
    testsupport::TempDir dir;
    const std::string file = dir.file("a.dat");
    testsupport::WriteFileBytes(file, "x");
    std::filesystem::create_directory(dir.file("sub"));
    std::filesystem::create_symlink(file, dir.file("link"));
    std::filesystem::create_directory_symlink(dir.file("sub"), dir.file("sublink"));

    EXPECT_TRUE(FilePresent(file));
    // Links are followed: what counts is the kind of the target, here and for the directory link
    // below.
    EXPECT_TRUE(FilePresent(dir.file("link")));
    EXPECT_FALSE(FilePresent(dir.file("sub")));
    EXPECT_FALSE(FilePresent(dir.file("none")));
    EXPECT_FALSE(FilePresent(""));

    EXPECT_TRUE(DirectoryPresent(dir.str()));
    EXPECT_TRUE(DirectoryPresent(dir.file("sublink")));
    EXPECT_FALSE(DirectoryPresent(file));
    EXPECT_FALSE(DirectoryPresent(dir.file("none")));
    EXPECT_FALSE(DirectoryPresent(""));

    std::filesystem::remove(file);
    EXPECT_FALSE(FilePresent(dir.file("link")));  // a dangling link is no file
}
