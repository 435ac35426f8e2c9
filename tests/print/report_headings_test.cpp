// The report headings on a recording canvas, as golden texts of the page.
#include "print/report_headings.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/codepage.h"
#include "base/text.h"
#include "tests/print/piece_fixture.h"

namespace {

using piecetest::PieceTest;

// The values set here appear word for word in the golden texts below, so changing a string, a
// count or a blank slot means updating each expected page that prints it. A test that needs
// something else changes the record after SetUp has run.
class HeadingTest : public PieceTest {
protected:
    void SetUp() override {
        PieceTest::SetUp();
        InfoRec& i = Info();
        i.Lnr = "03";
        i.Klubb = "OK Skogen";
        // Slots 0 and 4 have no name but still print their counts, "41," and "0,", so a blank name
        // does not drop a category. The two letters of "ZZ" show that the count after it keeps its
        // place.
        const char* names[6] = {"", "A", "B", "C", "", "ZZ"};
        const int counts[6] = {41, 20, 12, 6, 0, 3};
        for (int c = 0; c <= 5; ++c) {
            i.Category[c].Name = names[c];
            i.Category[c].Count = static_cast<std::int16_t>(counts[c]);
        }
        const char* klubb[5] = {"OK Skogen", "Box 12", "123 45 Byn", "", ""};
        const char* start[5] = {"Eva Ek", "Ekgatan 2", "123 45 Byn", "", ""};
        const char* result[5] = {"Per Al", "Algatan 3", "", "070-11 22 33", ""};
        // The record's address lines count from 1 to 5 and the arrays from 0, hence the l - 1.
        for (int l = 1; l <= 5; ++l) {
            i.adress[l] = klubb[l - 1];
            i.adressS[l] = start[l - 1];
            i.adressR[l] = result[l - 1];
        }
        AnmRec& a = Anm();
        a.Arr = "IK Berget";
        // The organiser's lines are joined with ", " into one line. The empty second line stays as
        // ", ," and the fifth must not appear at all, which its own text makes obvious in a
        // failing comparison.
        const char* org[5] = {"Tina Berg", "", "456 78 Berga", "tina@example.se", "not printed"};
        for (int l = 1; l <= 5; ++l) a.adress[l] = org[l - 1];
    }
};

// Both halves use the same category data and differ only in the MedlFileOpen flag. With the flag
// off even the line with the club's number and name is gone, so the page is empty.
TEST_F(HeadingTest, FeeCategoriesPrintOnlyWhileTheMemberFileIsOpen) {
    club->MedlFileOpen = true;
    EXPECT_EQ(Printed([] { PrintFeeCategories(); }).text,
              " 03  OK Skogen\n"
              "      41,  A    20,  B    12,  C     6,        0,  ZZ    3,\n");
    club->MedlFileOpen = false;
    EXPECT_EQ(Printed([] { PrintFeeCategories(); }).text, "");
}

// The fee category lines belong to the golden page of mode 1, which runs with the member file
// open. Mode 2 runs with it closed and sets its columns in another order, with Persnr. on the
// first line instead of the second.
TEST_F(HeadingTest, MemberListHeadsInBothModes) {
    struct Case {
        int mode;
        bool memberFileOpen;
        const char* page;
    } cases[] = {
        {1, true,
         " 03  OK Skogen\n"
         "      41,  A    20,  B    12,  C     6,        0,  ZZ    3,\n"
         "----------\n"
         " Lnr.  Efternamn.....................  Förnamn.......  Adress................  Postnr.  Adrort......\n"
         " Telefon.......  Persnr.....  Ut  Av  Funkt...  BrickSI.  BrickEM.  Klass...  Ranking\n"
         "----------\n"
         "----------\n"},
        {2, false,
         "----------\n"
         " Efternamn.....................  Förnamn.......  Persnr.....\n"
         " Adress................  Postnr.  Adrort......  Telefon.......\n"
         "----------\n"
         "----------\n"},
    };
    for (const Case& c : cases) {
        club->MedlFileOpen = c.memberFileOpen;
        const piecetest::PageText page = Printed([&] { PrintMemberListHeads(c.mode); });
        EXPECT_EQ(page.text, c.page) << "mode " << c.mode;
        EXPECT_TRUE(page.overlaps.empty());
    }
}

// The card is compared twice: as page text, where blank values at the end of a line cannot be
// seen, and then as the single strings that were drawn, where their width can be counted.
TEST_F(HeadingTest, MemberCardLeavesMissingCardsAndRankingBlank) {
    MedlRec& m = Medl();
    m.persnr = "650102-1234";
    m.firstname = "Anna";
    m.lastname = "Ek";
    m.adress = "Storgatan 1";
    m.postnr = "123 45";
    m.ort = "Byn";
    m.tfn = "012-345";
    m.Utdkod = "U";
    m.avgkod = "A";
    m.funkt = "T";
    m.aktiv = "D45";
    struct Case {
        std::int32_t si, em, ranking;
        const char* cards;
    } cases[] = {
        {0, 0, 0,
         " Bricknummersi :\n"
         " Bricknummeremit\n"
         " Klass       : D45\n"
         " Ranking     :\n"},
        {412345, 77, 23,
         " Bricknummersi : 412345\n"
         " Bricknummeremit     77\n"
         " Klass       : D45\n"
         " Ranking     : (   23)\n"},
    };
    // Only the three numbers change between the passes, so the top of the card has to come out the
    // same in both. A ranking of 23 is right-aligned to five places inside its brackets, "(
    // 23)".
    for (const Case& c : cases) {
        m.bricknummersi = c.si;
        m.bricknummerem = c.em;
        m.ranking = c.ranking;
        const std::string head =
            "----------\n"
            " Personnr    : 650102-1234\n"
            " Namn        : Anna Ek\n"
            " Adress      : Storgatan 1\n"
            " Ort         : 123 45 Byn\n"
            " Telefon     : 012-345\n"
            " Utdelnkod   : U\n"
            " Avgkod      : A\n"
            " Funktionär  : T\n";
        EXPECT_EQ(Printed([] { PrintMemberCard(); }).text, head + c.cards + "----------\n");
    }
    // The values are blanks of their full width, not a "0".
    m.bricknummersi = 0;
    // The emit number is left alone and still holds 77 from the last case, which is why the list
    // below expects it printed, padded to six places, between the two blanked values.
    m.ranking = 0;
    Printed([] { PrintMemberCard(); });
    const std::vector<std::string> texts = drawn.Texts();
    for (const std::string& line :
         {"Bricknummersi : " + std::string(8, ' '), "Ranking     : " + std::string(9, ' '),
          "Bricknummeremit " + BlankPadInt(77, 6) + " "})
        EXPECT_NE(std::find(texts.begin(), texts.end(), line), texts.end()) << "[" << line << "]";
}

// The club name is the only text taken from the records; the rest is fixed. The 17 tildes must
// stay exactly below "Anm. datum lokalt", which is 17 characters long.
TEST_F(HeadingTest, CompetitionHeads) {
    EXPECT_EQ(Printed([] { PrintCompetitionHeads(); }).text,
              " OK Skogen\n"
              "----------\n"
              " Tävling                        Tävl.datum          Anm. till arr.\n"
              " Arrangör                       Anm. datum lokalt   EfterAnm. till arr.\n"
              "                                ~~~~~~~~~~~~~~~~~\n"
              " Kontaktadress/telefon\n"
              "----------\n"
              "----------\n");
}

// The organiser's address and the club's three addresses, as both letter heads start.
const char* const LetterTop =
    " Tina Berg, , 456 78 Berga, tina@example.se\n"
    "----------\n"
    " Klubbadress                     Startlistemottagare              Resultatmottagare\n"
    " OK Skogen                       Eva Ek                           Per Al\n"
    " Box 12                          Ekgatan 2                        Algatan 3\n"
    " 123 45 Byn                      123 45 Byn\n"
    "                                                                  070-11 22 33\n"
    "----------\n"
    "----------\n";

// Teams have their own function, while entrants share one that picks its columns by Anm().licens.
// The licence column takes room from the name and pushes the rest to the right, so that golden
// text ends inside the words, at "Anmär" and "E".
TEST_F(HeadingTest, LetterHeadsForTeamsAndForEntrantsWithAndWithoutLicences) {
    struct Case {
        bool team, licence;
        const char* columns;
    } cases[] = {
        {true, false,
         "                                                          Anmärkningar\n"
         "      Klass.........................     Antal... Anmavg.\n"},
        {false, false,
         "                                                                            Anmärkningar\n"
         " Nr.  Namn...................... S.I. Emit Ranking     Klass...     Anmavg. 1 2 3 Eftanm\n"},
        {false, true,
         "                                                                                   Anmär\n"
         " Nr.  Namn.................. Licensnr... S.I. Emit Ranking     Klass...     Anmavg 123 E\n"},
    };
    for (const Case& c : cases) {
        Anm().licens = c.licence;
        const piecetest::PageText page = Printed([&] { c.team ? PrintLetterHeads() : PrintLetterEntrantHeads(); });
        EXPECT_EQ(page.text, std::string(LetterTop) + c.columns) << c.team << c.licence;
        // The message may call front() although the list is normally empty: googletest evaluates
        // what is streamed only when the check fails, and then there is at least one overlap.
        EXPECT_TRUE(page.overlaps.empty()) << page.overlaps.front();
    }
}

// The address block is the one in LetterTop without the organiser's line. LetterTop cannot be
// reused, because its "Klubbadress" line begins with a blank that is missing here.
TEST_F(HeadingTest, EntryListHeads) {
    // The first line starts at the cursor, here the very start of the column.
    EXPECT_EQ(Printed([] { PrintEntryListHeads(); }).text,
              "Klubbadress                      Startlistemottagare              Resultatmottagare\n"
              " OK Skogen                       Eva Ek                           Per Al\n"
              " Box 12                          Ekgatan 2                        Algatan 3\n"
              " 123 45 Byn                      123 45 Byn\n"
              "                                                                  070-11 22 33\n"
              "----------\n"
              "----------\n"
              " Nr.. .    S.I.  Emit  ..Namn........      Rnr..  Klass\n"
              "----------\n");
}

} // namespace
