// The member print pieces: label and giro texts as exact texts, the
// member-list and entry-form rows as golden page texts.
#include "print/member_pieces.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/text.h"
#include "print/giro.h"
#include "print/report_headings.h"
#include "tests/print/piece_fixture.h"

namespace {

using piecetest::PieceTest;

// A line of the giro message padded to 80 characters, with its CR LF.
std::string P(const std::string& utf8) { return PadBlanks(Ansi(utf8), 80) + "\r\n"; }

// Text line n (from 1) of a padded giro message.
std::string GiroLine(const std::string& message, int n) {
    return message.substr(static_cast<std::size_t>(n - 1) * 82, 80);
}

// Fills the shared club and member records anew before each test, so a test may change these
// fields without putting them back. The expected texts below are built from these values, so a
// change here has to be followed there.
class MemberPieceTest : public PieceTest {
protected:
    void SetUp() override {
        PieceTest::SetUp();
        InfoRec& i = Info();
        i.Klubb = "OK Skogen";
        i.EgetPG = "12345-6";
        i.EgetBG = "987-6543";
        // Two categories cover both fee cases: S has a fee and is the member's own code, F has a
        // fee of zero. The code Q, used further down, stands for a category that is not found.
        i.Category[1].Name = "S";
        i.Category[1].medlavg = 250.0;
        i.Category[2].Name = "F";
        i.Category[2].medlavg = 0.0;
        // The index runs from 1 to 9, and each text is exactly 10 characters long, which split()
        // below counts on when it replaces 10 characters.
        for (int l = 1; l <= 9; ++l) i.girotext[l] = "Giro rad " + std::to_string(l);
        MedlRec& m = Medl();
        m.Lnr = "17";
        m.lastname = "Ek";
        m.firstname = "Anna";
        m.adress = "Storgatan 1";
        m.postnr = "123 45";
        m.ort = "Byn";
        m.tfn = "012-345";
        m.persnr = "650102-1234";
        m.Utdkod = "U";
        m.avgkod = "S";
        m.funkt = "T";
        m.aktiv = "D45";
    }
};

TEST_F(MemberPieceTest, AddressLabelIsClearedAndHasThreeLinesWithoutATrailingCr) {
    TEtikett label;
    // The junk fill makes every byte that the call leaves alone show up as 'x'. On memory that was
    // already zero, the loop at the end would prove nothing.
    std::memset(&label, 'x', sizeof label);
    MemberAddressText(label);
    // The label has the last name first, while the payer text of the giro has the first name
    // first.
    EXPECT_EQ(label.str(), "Ek Anna\rStorgatan 1\r123 45 Byn");
    for (std::size_t k = label.size(); k < TEtikett::capacity; ++k) ASSERT_EQ(label.data[k], 0) << k;
}

TEST_F(MemberPieceTest, FeeGiroTextByKind) {
    const std::string head = P("OK Skogen 2026-12-27") + P("PG:12345-6, BG:987-6543") + P("") +
                             P("Medlavg: 250.00") + P("");
    std::string nine;
    // These nine lines end right after their text, without padding, so GiroLine fits only the five
    // head lines of such a message.
    for (int l = 1; l <= 9; ++l) nine += "Giro rad " + std::to_string(l) + "\r\n";
    // Line n of kinds 3 and 4 with giro line g in its right half.
    auto split = [](const std::string& left, int g) {
        // The left text must stay within 40 characters, or the giro text put in at offset 40 would
        // overwrite it. With g = 0 the right half stays blank.
        std::string l = PadBlanks(Ansi(left), 80);
        if (g > 0) l.replace(40, 10, "Giro rad " + std::to_string(g));
        return l + "\r\n";
    };
    struct Case {
        Tgirotyp kind;
        std::string message;
    } cases[] = {
        {plusgiro, head + nine},
        {postgiro1, head + nine},
        {bankgiro, split("OK Skogen 2026-12-27", 3) + split("PG:12345-6, BG:987-6543", 4) + split("", 5) +
                       split("Medlavg: 250.00", 6) + split("", 7) + split("Giro rad 1", 8) +
                       split("Giro rad 2", 9)},
        {bankgiro1, split("OK Skogen 2026-12-27", 6) + split("PG:12345-6, BG:987-6543", 7) + split("", 8) +
                        split("Medlavg: 250.00", 9) + split("", 0) + P("Giro rad 1") + P("Giro rad 2") +
                        P("Giro rad 3") + P("Giro rad 4") + P("Giro rad 5")},
    };
    for (const Case& c : cases) {
        // The result goes to the shared CurGiro, so each call has to replace the message, amount
        // and payer of the kind before it.
        MemberFeeGiroText(c.kind);
        EXPECT_EQ(CurGiro.message(), c.message) << "kind " << int(c.kind);
        EXPECT_EQ(CurGiro.AttBetala.str(), "250.00");
        EXPECT_EQ(CurGiro.payer(), "Anna Ek\r\nStorgatan 1\r\n123 45 Byn\r\n");
    }
}

TEST_F(MemberPieceTest, FeeGiroTextOfAnUnknownCategoryAndOfAFreeOne) {
    // Both cases leave the amount to pay empty: a fee of 0.00 is told in the message only.
    struct Case {
        const char* code;
        const char* feeLine;
    } cases[] = {{"Q", "Medlavg: Okänd avgiftskategori"}, {"F", "Medlavg:  0.00"}};
    for (const Case& c : cases) {
        Medl().avgkod = c.code;
        MemberFeeGiroText(plusgiro);
        // Ansi comes before PadBlanks so that a Swedish letter counts as one character and not as
        // its two UTF-8 bytes.
        EXPECT_EQ(GiroLine(CurGiro.message(), 4), PadBlanks(Ansi(c.feeLine), 80)) << c.code;
        EXPECT_EQ(CurGiro.AttBetala.str(), "") << c.code;
    }
}

TEST_F(MemberPieceTest, ALongClubNameKeepsTheWholeDateBesideARightHalf) {
    // Name, blank and date make 30 + 1 + 10 = 41 characters, one more than the left half holds.
    // With giro text on the right, the name gives up its last character (29 + 1 + 10 = 40) and the
    // date stays whole.
    const std::string name30 = "Orienteringsklubben Skogsmulle";
    ASSERT_EQ(name30.size(), 30u);
    Info().Klubb = name30;
    Info().girotext[6] = FillStr('g', 30);  // the longest giro line is written whole
    struct Case {
        Tgirotyp kind;
        std::string line1;
    } cases[] = {
        {plusgiro, PadBlanks(name30 + " 2026-12-27", 80)},
        {bankgiro, PadBlanks(name30.substr(0, 29) + " 2026-12-27Giro rad 3", 80)},
        {bankgiro1, PadBlanks(name30.substr(0, 29) + " 2026-12-27" + FillStr('g', 30), 80)},
    };
    for (const Case& c : cases) {
        MemberFeeGiroText(c.kind);
        EXPECT_EQ(GiroLine(CurGiro.message(), 1), c.line1) << "kind " << int(c.kind);
    }
    // Without a right half on line 1 the name stays whole.
    Info().girotext[6] = "";
    MemberFeeGiroText(bankgiro1);
    const std::string message = CurGiro.message();
    EXPECT_EQ(GiroLine(message, 1), PadBlanks(name30 + " 2026-12-27", 80));
    EXPECT_EQ(GiroLine(message, 2), PadBlanks("PG:12345-6, BG:987-6543", 40) + PadBlanks("Giro rad 7", 40));
}

TEST_F(MemberPieceTest, MemberRowsStandUnderTheirHeads) {
    // A card number or ranking of zero is printed as blanks, as the first case shows, and the
    // columns after it keep their places. Mode 2 has no columns for cards, class or ranking, so
    // the same values leave no trace there.
    struct Case {
        int mode;
        std::int32_t si, em, ranking;
        const char* rows;
    } cases[] = {
        {1, 0, 0, 0,
         " Lnr.  Efternamn.....................  Förnamn.......  Adress................  Postnr.  Adrort......\n"
         " Telefon.......  Persnr.....  Ut  Av  Funkt...  BrickSI.  BrickEM.  Klass...  Ranking\n"
         "----------\n"
         "----------\n"
         " 17    Ek                              Anna            Storgatan 1             123 45   Byn\n"
         " 012-345         650102-1234  U   S   T                             D45\n"
         "----------\n"},
        {1, 412345, 77, 23,
         " Lnr.  Efternamn.....................  Förnamn.......  Adress................  Postnr.  Adrort......\n"
         " Telefon.......  Persnr.....  Ut  Av  Funkt...  BrickSI.  BrickEM.  Klass...  Ranking\n"
         "----------\n"
         "----------\n"
         " 17    Ek                              Anna            Storgatan 1             123 45   Byn\n"
         " 012-345         650102-1234  U   S   T         412345        77    D45       (   23)\n"
         "----------\n"},
        {2, 412345, 77, 23,
         " Efternamn.....................  Förnamn.......  Persnr.....\n"
         " Adress................  Postnr.  Adrort......  Telefon.......\n"
         "----------\n"
         "----------\n"
         " Ek                              Anna            650102-1234\n"
         " Storgatan 1             123 45   Byn           012-345\n"
         "----------\n"},
    };
    for (const Case& c : cases) {
        Medl().bricknummersi = c.si;
        Medl().bricknummerem = c.em;
        Medl().ranking = c.ranking;
        // Heads and row go on the same page, so the text shows whether the values stand under
        // their heads, and overlaps shows a value that runs into its neighbour.
        const piecetest::PageText page = Printed([&] {
            PrintMemberListHeads(c.mode);
            PrintMemberRow(c.mode);
        });
        EXPECT_EQ(page.text, std::string("----------\n") + c.rows) << "mode " << c.mode << " si " << c.si;
        EXPECT_TRUE(page.overlaps.empty());
    }
}

TEST_F(MemberPieceTest, EntryFormRowShowsOnlyMemberNumbersFrom1To998) {
    // Both limits are tried from each side: 0 and 999 are left out, 1 and 998 are shown. A leading
    // blank is accepted, but a letter after the digits or an empty field gives no number.
    struct Case {
        const char* lnr;
        bool shown;
    } cases[] = {{"0", false},   {"1", true},    {"998", true}, {"999", false},
                 {"9999", false}, {"12a", false}, {" 7", true},  {"", false}};
    for (const Case& c : cases) {
        Medl().Lnr = c.lnr;
        Printed([] { PrintEntryFormRow(1); });
        // The number is recognised by its x position in the recorded drawing, so other texts of
        // the row cannot be taken for it.
        bool number = false;
        for (const CanvasOp& op : drawn.ops)
            if (op.kind == CanvasOp::Text && op.x == 20) number = true;  // position 1 of the small font
        EXPECT_EQ(number, c.shown) << "[" << c.lnr << "]";
    }
}

TEST_F(MemberPieceTest, EntryFormRowsOfBothSidesShareALine) {
    Medl().bricknummersi = 412345;
    Medl().bricknummerem = 1234567;
    Medl().ranking = 312;
    Medl().firstname = "Anna-Karin";
    Medl().lastname = "Svensson-Lindqvist";
    const piecetest::PageText page = Printed([&] {
        PushFont('S');
        const int y = PrintState().cursorY;
        PrintEntryFormRow(1);
        Medl().Lnr = "998";
        // A card number of zero drops out together with its comma. The right half then holds 7
        // characters of card number and 29 of name, exactly 36, so nothing is cut. On the left, 15
        // characters of card numbers leave only 19 of the name beside the ranking.
        Medl().bricknummerem = 0;
        Medl().ranking = 0;
        PrintEntryFormRow(2);
        // The two halves share a line only because the row call leaves cursorY alone, so ending
        // the line is up to the caller.
        EXPECT_EQ(PrintState().cursorY, y) << "the line is not ended";
        PopFont();
    });
    // The name is cut together with the card numbers in front of it at 36
    // characters, and short of the ranking when there is one.
    EXPECT_EQ(page.text,
              "   17 O  412345,1234567,Anna-Karin Svensson  312  D45          "
                " 998 O  412345,Anna-Karin Svensson-Lindqvist     D45\n");
    EXPECT_TRUE(page.overlaps.empty()) << page.overlaps.front();
}

TEST_F(MemberPieceTest, ARowThatBreaksThePageNamesTheReportInTheFooter) {
    Start();
    // With the page full, PrintMemberRow has to make the page break itself and name the report
    // there.
    FillPageToItsEnd();
    PrintMemberRow(2);
    printerexit(false);
    EXPECT_NE(drawn.FindText("\"medlemsrapport\" forts..."), nullptr);
    EXPECT_NE(drawn.FindText("forts.. \"medlemsrapport\" sida:   2"), nullptr);
    // The row that had no room on the first page must turn up on the second and not get lost in
    // the break.
    EXPECT_NE(piecetest::RenderPage(drawn, 2).text.find(" Ek  "), std::string::npos);
}

TEST_F(MemberPieceTest, FeeGiroFormForTheMember) {
    // The sheets are chosen before the job starts, and the form is printed between start and stop.
    UseGiroSheets();
    ASSERT_TRUE(StartGiroPrint("giro", NoWindow));
    PrintMemberFeeGiro(plusgiro);
    StopGiroPrint();
    EXPECT_TRUE(Boxed("Medlavg: 250.00"));
    EXPECT_TRUE(Boxed("Anna Ek\r\nStorgatan 1"));
    EXPECT_NE(drawn.FindText("0"), nullptr);  // the amount's characters, box by box
}

} // namespace
