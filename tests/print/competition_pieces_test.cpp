// The competition and entry print pieces: label and giro texts as exact
// texts, the lists, rows and accountings as golden page texts.
#include "print/competition_pieces.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/text.h"
#include "print/giro.h"
#include "print/print_pieces.h"
#include "tests/print/piece_fixture.h"

namespace {

using piecetest::PageText;
using piecetest::PieceTest;

// A club with two members and one filled-in competition, on which the tests change a field or two
// before they print. The pieces take their data from the current records behind Info(), Anm(),
// Medl() and Lag(), so a test prepares those records and passes little else.
class CompetitionPieceTest : public PieceTest {
protected:
    void SetUp() override {
        PieceTest::SetUp();
        // The club file has to exist before the club and its members can be added to it.
        MakeClubFile();
        AddClub("OK Skogen");
        InfoRec& i = Info();
        i.EgetPG = "12345-6";
        i.EgetBG = "987-6543";
        anna = AddMember("Ek", "Anna", "D45", "17");
        bo = AddMember("Al", "Bo", "H21", "18");
        // A new record becomes the current competition and is then filled in place through the
        // reference. This set-up does not store it in the file.
        club->NewAnmRec();
        AnmRec& a = Anm();
        a.Tvl = "Klubbkavlen";
        a.Arr = "IK Berget";
        // The records hold Windows code page text while the source is UTF-8, so a text with å, ä
        // or ö goes through Ansi(). Plain ASCII is the same in both and needs no conversion.
        a.Dag = Ansi("Lördag");
        a.tDatum = "26-05-16";
        a.aDatum = Ansi("Måndag  2026-05-04");
        a.iDatum = "Onsdag  2026-04-29";
        a.eDatum = "Torsdag 2026-05-07";
        a.adress[1] = "Tina Berg";
        a.adress[2] = "Bergv. 1";
        a.adress[3] = "456 78 Berga";
        a.adress[4] = "";
        // Prices of the extras 1 to 3. An entry has flags under the same indexes telling which of
        // them it takes. The three amounts differ, so a sum shows which extras went into it: 35.50
        // can only be 2 and 3.
        a.logi[1] = 50.0;
        a.logi[2] = 20.0;
        a.logi[3] = 15.5;
    }

    // A member added to the member file; returns its record number.
    std::int32_t AddMember(const std::string& last, const std::string& first, const std::string& aktiv,
                           const std::string& lnr) {
        // The current member record is emptied first, so nothing from the member added before is
        // carried over.
        club->NewMedlRec();
        MedlRec& m = Medl();
        m.lastname = last;
        m.firstname = first;
        m.aktiv = aktiv;
        m.Lnr = lnr;
        m.adress = "Storgatan 1";
        m.postnr = "123 45";
        m.ort = "Byn";
        std::int32_t rec = 0;
        club->AddMember(true, rec);
        // A gtest ASSERT returns without a value and cannot stand in a function that returns a
        // number, so a failed write is reported with EXPECT.
        EXPECT_TRUE(IsamSuccess) << IsamError;
        return rec;
    }

    // Entry row i of the current competition for a member.
    persanmRec& Entry(int i, std::int32_t rec, const std::string& last, const std::string& first,
                      const std::string& klass) {
        // Sets these five fields and leaves the rest of the row as it was. A test that calls this
        // again for the same row keeps earlier times, places and flags unless it sets them itself.
        // The reference goes straight into the current competition.
        persanmRec& e = Anm().persAnm[i];
        e.prec = static_cast<std::int16_t>(rec);
        e.lastname = last;
        e.firstname = first;
        e.klass = klass;
        return e;
    }

    // Record numbers in the member file, which an entry stores as its prec to point at its member.
    std::int32_t anna = 0, bo = 0;
};

TEST_F(CompetitionPieceTest, OrganiserLabel) {
    TEtikett label;
    OrganiserAddressText(label);
    // Lines are separated by a bare carriage return, and the empty fourth address line leaves no
    // separator at the end.
    EXPECT_EQ(label.str(), "IK Berget\rTina Berg\rBergv. 1\r456 78 Berga");
}

TEST_F(CompetitionPieceTest, EntrantGiroTextNamesTheTakenExtraFeesAndALateEntry) {
    // The entry has no address, so the member it points at must be loaded as the current one
    // before the giro text can name a payer.
    ASSERT_TRUE(LoadEntrantMember(*club, Anm().persAnm[1] = Entry(1, anna, "Ek", "Anna", "D45")));
    struct Case {
        bool late;
        bool extras[3];
        std::string tail;
    } cases[] = {
        {true, {true, false, true}, "Extra1 :  50.00\r\n\r\nExtra3 :  15.50\r\nExtra4 :\r\nEfteranmäld\r\n"},
        {false, {false, false, false}, "\r\n\r\n\r\nExtra4 :\r\n\r\n"},
    };
    for (const Case& c : cases) {
        // Each case works on a copy, so the late flag and extras of one case do not reach the
        // next.
        persanmRec e = Anm().persAnm[1];
        e.eavgflag = c.late ? 1 : 0;
        // The record counts its extras from 1 and the table from 0.
        for (int k = 1; k <= 3; ++k) e.logi[k] = c.extras[k - 1];
        // A leftover amount is planted here so that the check after the fill proves that the field
        // is cleared.
        CurGiro.AttBetala = "1";
        EntrantGiroFill(e, 120.0);
        // An extra that is not taken leaves an empty line, as does an entry that is not late, so
        // the lines after it keep their places on the form. Extra4 shows its heading without an
        // amount.
        EXPECT_EQ(AnsiToUtf8(CurGiro.message()),
                  "\"IK Berget\"/ Klubbkavlen 26-05-16\r\nPG:12345-6, BG:987-6543\r\n\r\n"
                  "Klass : \"D45\"\r\nAnmavg:  120.00\r\n" +
                      c.tail);
        EXPECT_EQ(CurGiro.AttBetala.str(), "");
        EXPECT_EQ(CurGiro.payer(), "Anna Ek\r\nStorgatan 1\r\n123 45 Byn\r\n");
    }
}

TEST_F(CompetitionPieceTest, EntryTotalsGiroTextAsBlocksOrAsATable) {
    ASSERT_TRUE(LoadEntrantMember(*club, Entry(1, bo, "Al", "Bo", "H21")));
    // The three values are the number of entries, their fees and their extras. "Not started" and
    // "late" are shown beside the total and are not subtracted from it.
    const EntryTotals all{5, 600.0, 85.5}, notStarted{1, 120.0, 0.0}, late{2, 300.0, 50.0};
    struct Case {
        Tgirotyp kind;
        const char* body;
    } cases[] = {
        {plusgiro,
         "\r\n"
         "Antal anmälningar :    5\r\n"
         "Anmälningsavgift  :  600.00\r\n"
         "Logi mm           :   85.50\r\n"
         "\r\n"
         "Antal \"ej start\"  :    1\r\n"
         "Anmälningsavgift  :  120.00\r\n"
         "Logi mm           :    0.00\r\n"
         "\r\n"
         "Antal efteranm... :    2\r\n"
         "Anmälningsavgift  :  300.00\r\n"
         "Logi mm           :   50.00\r\n"},
        {bankgiro,
         "                  antal............ avgift........... logi.............\r\n"
         "anmälningar          5               600.00             85.50          \r\n"
         "\"ej start\"           1               120.00              0.00          \r\n"
         "efteranmäln.         2               300.00             50.00          \r\n"},
    };
    // The kind of giro decides the shape: plusgiro gives one block of lines per group, bankgiro
    // one table row per group.
    for (const Case& c : cases) {
        Info().postgiromode = c.kind;
        // With the buffer full of x there is no terminating zero left from earlier, so the text
        // ends correctly only if the fill writes its own. The last byte is checked as well.
        std::memset(CurGiro.gtxt, 'x', sizeof CurGiro.gtxt);
        CompetitionGiroFill(all, notStarted, late);
        EXPECT_EQ(AnsiToUtf8(CurGiro.message()),
                  std::string("\"OK Skogen\"\r\nPG:12345-6, BG:987-6543\r\n") + c.body)
            << "kind " << int(c.kind);
        EXPECT_EQ(CurGiro.gtxt[sizeof CurGiro.gtxt - 1], 0);
        // The payer is the member loaded at the start of the test, since the totals themselves
        // name nobody.
        EXPECT_EQ(CurGiro.payer(), "Bo Al\r\nStorgatan 1\r\n123 45 Byn\r\n");
    }
}

TEST_F(CompetitionPieceTest, AListWithoutEntriesTakesNoLinesAndPrintsNothing) {
    int lines = 0;
    Start();
    PrintEntryResultBody(1, lines);
    EXPECT_EQ(lines, 0);
    // Zero means that the list has not been measured yet, which is the state a list has to start
    // from in the other mode too.
    lines = 0;
    PrintEntryResultBody(2, lines);
    EXPECT_EQ(Finish().text, "");
    // An entries report prints the competition with an empty list, a results report leaves it out.
    Strng18 previous = "xyz";
    const PageText entries = Printed([&] { PrintCompetition(1, previous, "Onsdag  2026-04-29"); });
    EXPECT_EQ(entries.text,
              "----------\n"
              "----------\n"
              " Klubbkavlen                    Lördag 26-05-16     Måndag  2026-05-04\n"
              " IK Berget                      Onsdag  2026-04-29  Torsdag 2026-05-07\n"
              "                                ~~~~~~~~~~~~~~~~~~\n"
              " Tina Berg, Bergv. 1, 456 78 Berga\n"
              "----------\n");
    EXPECT_EQ(previous.str(), "Onsdag  2026-04-29");
    // The group "x" differs from the previous one, so only the empty result list can keep the
    // rules and the heading from being printed.
    EXPECT_EQ(Printed([&] { PrintCompetition(2, previous, "x"); }).text, "");
    EXPECT_EQ(previous.str(), "Onsdag  2026-04-29") << "a left-out competition starts no group";
}

TEST_F(CompetitionPieceTest, TheOrganisersAddressLineLeavesOutEmptyLines) {
    struct Case {
        std::array<const char*, 5> lines;  // line 5 is never printed
        const char* printed;
    } cases[] = {
        {{"Tina Berg", "Bergv. 1", "456 78 Berga", "tina@example.se", "x"},
         " Tina Berg, Bergv. 1, 456 78 Berga, tina@example.se"},
        {{"", "", "", "", "x"}, ""},
        {{"Tina Berg", "", "   ", "456 78 Berga", ""}, " Tina Berg, 456 78 Berga"},
        {{"", "Bergv. 1", "", "", ""}, " Bergv. 1"},
        {{"", "", "", " tina@example.se", ""}, "  tina@example.se"},
    };
    for (const Case& c : cases) {
        // The address lines of the record count from 1, those of the table from 0.
        for (int l = 1; l <= 5; ++l) Anm().adress[l] = c.lines[static_cast<std::size_t>(l - 1)];
        // The same group as the one passed below, so no opening rules are printed and the first
        // row is the competition itself.
        Strng18 previous = "A";
        const PageText page = Printed([&] { PrintCompetition(0, previous, "A"); });
        std::vector<std::string> rows;
        // Splits the page into rows without their newlines. The walk relies on every row, the last
        // one included, ending in a newline.
        for (std::size_t at = 0, end; at < page.text.size(); at = end + 1) {
            end = page.text.find('\n', at);
            rows.push_back(page.text.substr(at, end - at));
        }
        // An empty address line shows as the room the entry date's underline stands in.
        const bool address = *c.printed != '\0';
        // The competition, the organiser, the underline and the closing rule make four rows. An
        // address adds a fifth between the last two, so row 3 is either the address or the closing
        // rule.
        ASSERT_EQ(rows.size(), address ? 5u : 4u) << page.text;
        // The underline is as long as the date above it: "Onsdag  2026-04-29" has 18 characters
        // and starts at position 32.
        EXPECT_EQ(rows[2], std::string(32, ' ') + std::string(18, '~')) << "the entry date underlined";
        EXPECT_EQ(rows[3], address ? c.printed : "----------") << page.text;
    }
}

TEST_F(CompetitionPieceTest, EntryListCountsItsLinesAndBreaksWhenTheColumnIsFull) {
    // Start times are seconds since midnight: 11 * 3600 + 4 * 60 = 39840 prints as 11:04. The
    // other entries have no start time and print none.
    Entry(1, anna, "Ek", "Anna", "D45").stid = 11 * 3600 + 4 * 60;
    Entry(2, bo, "Al", "Bo", "H21");
    Entry(3, 99, "Borta", "Gustav", "H50");  // a member that is gone
    int lines = 0;
    Start();
    // The list is printed in two calls. With lines at 0 the call only counts and stores what the
    // list needs; the next call, with that count, prints it. That is why the text appears once on
    // the page.
    PrintEntryResultBody(1, lines);
    // Two entries fit on a line, so three entries take two lines, and the line before them makes
    // three.
    EXPECT_EQ(lines, 3) << "two lines of cells and the line before them";
    PrintEntryResultBody(1, lines);
    const PageText page = Finish();
    // The list starts on the line after the competition's (the first line of the page here).
    EXPECT_EQ(page.text,
              " Anmälda: D45 11:04 Anna Ek               H21 Bo Al\n"
              "          H50 Okänd ev. raderad medlem\n");
    EXPECT_TRUE(page.overlaps.empty());
}

TEST_F(CompetitionPieceTest, ResultParts) {
    printer.medium = piecetest::Font(3);  // 166 characters: one entry a line with its result
    // Times are in seconds. In the first row 3725 gives 062:05, the winner's 3600 gives 060 and
    // the difference of 125 gives 002:05. Over 6000 metres that is 62.08 / 6 = 10.35 minutes per
    // kilometre. The percentage 96.64 no longer fits and is cut after P9.
    struct Case {
        const char* klass;
        int plats, startande;
        std::int32_t ltid, segrtid;
        std::uint32_t bansize;
        const char* result;
    } cases[] = {
        {"H21", 3, 25, 3725, 3600, 6000, "  3 [ 25] 062:05 [060] [!002:05] 6000 10.35 P9"},
        {"H21", 1, 1, 3600, 3600, 0, "  1 [  1] 060 [060] P100.00"},
        {"PRE1", 2, 0, 1530, 1200, 2000, "  2  25 [ 20] 2000 12.75"},
        {"h10pre", 0, 0, 0, 0, 0, "resultat saknas"},
        {"H21", -2, 0, 0, 0, 0, "utgått"},
        {"D45", -11, 0, 2700, 2400, 0, "fullföljt 045 [040] [!005] P88.89"},
        {"D45", -12, 0, 0, 0, 0, "-12"},
    };
    // The PRE1 row shows whole minutes and leaves out the number of starters, the difference and
    // the percentage: 1530 seconds print as 25, yet the pace is 25.5 / 2 = 12.75. Negative places
    // are codes with a text of their own, and an unknown one such as -12 prints as the number.
    // Code -11 keeps its times.
    for (const Case& c : cases) {
        persanmRec& e = Entry(1, anna, "Ek", "Anna", c.klass);
        e.plats = static_cast<std::int16_t>(c.plats);
        e.startande = static_cast<std::int16_t>(c.startande);
        e.ltid = c.ltid;
        e.segrtid = c.segrtid;
        e.bansize = c.bansize;
        int lines = 0;
        Start();
        // The first call counts the lines and the second prints them.
        PrintEntryResultBody(2, lines);
        PrintEntryResultBody(2, lines);
        printerexit(true);
        const CanvasOp* result = nullptr;
        // The result is found by its position: column 10 + 32 at 15 units a character in this
        // small font. Comparing that text alone keeps the name cell out of the expected values.
        for (const CanvasOp& op : drawn.ops)
            if (op.kind == CanvasOp::Text && op.x == (10 + 32) * 15) result = &op;  // the result column
        // The result is dereferenced below, so a missing text has to end the test.
        ASSERT_NE(result, nullptr) << c.klass << " " << c.plats;
        EXPECT_EQ(AnsiToUtf8(result->text), c.result) << c.klass << " " << c.plats;
    }
}

TEST_F(CompetitionPieceTest, TeamRowsInTheResultList) {
    printer.medium = piecetest::Font(3);
    LagRec& lag = Lag();
    // Row 0 gives no text of its own on the page. Row 2 is left empty and is skipped, so the teams
    // of rows 1 and 3 stand side by side.
    lag.L[0].antal = 2;
    lag.L[1].antal = 1;
    lag.L[1].namn = "Lag 1 H21";
    lag.L[1].plats = 2;
    lag.L[1].startande = 12;
    // 7300 seconds print as 121:40 and the winner's 7000 as 116:40. The difference of 300 gives
    // 005, and 7000 / 7300 gives 95.89 percent.
    lag.L[1].ltid = 7300;
    lag.L[1].segrtid = 7000;
    lag.L[3].antal = 3;
    lag.L[3].namn = FillStr('N', 30);  // cut so that it cannot run into its result
    // A negative place is a code here as well: -5 prints "godkänd" and no times.
    lag.L[3].plats = -5;
    const PageText page = Printed([] {
        int lines = 0;
        PrintEntryResultBody(2, lines);
        // Both teams fit on one line, and the line before it is counted too.
        EXPECT_EQ(lines, 2);
        PrintEntryResultBody(2, lines);
    });
    EXPECT_EQ(page.text,
              " Anmälda: 1 st Lag 1 H21                    2 [ 12] 121:40 [116:40][!005] P95.89        "
              "3 st NNNNNNNNNNNNNNNNNNNNNNNNNNNgodkänd\n");
    EXPECT_TRUE(page.overlaps.empty()) << page.overlaps.front();
}

TEST_F(CompetitionPieceTest, EntrantsAreFoundByRecordOrByNameElseThePlaceholderIsUsed) {
    // Row 1 points at Bo's record but names Anna: she is found by her name key.
    Entry(1, bo, "EK", "anna", "D45");
    // Row 2 points at Anna's record but names a member who is gone.
    Entry(2, anna, "Ek", "Annika", "D45");
    Entry(3, bo, "Al", "Bo", "H21");
    const PageText page = Printed([] {
        int lines = 0;
        // Counting and printing again go through the same search, so the rows counted are the rows
        // printed.
        PrintEntryResultBody(1, lines);
        PrintEntryResultBody(1, lines);
    });
    EXPECT_EQ(page.text,
              " Anmälda: D45 Anna Ek                     D45 Okänd ev. raderad medlem\n"
              "          H21 Bo Al\n");
}

TEST_F(CompetitionPieceTest, GroupsAndTheReminderCross) {
    Anm().vakthund = true;
    // Rules are the lines of width 2. A previous group other than "A" gives the two opening rules
    // and the closing one, 3 in all; the same group gives the closing one alone.
    struct Case {
        const char* previous;
        int rules;  // a new group's two rules, and the closing one
    } cases[] = {{"xyz", 3}, {"A", 1}};
    for (const Case& c : cases) {
        Strng18 previous = c.previous;
        Printed([&] { PrintCompetition(0, previous, "A"); });
        EXPECT_EQ(previous.str(), "A");
        int rules = 0, crosses = 0;
        for (const CanvasOp& op : drawn.ops) {
            if (op.kind != CanvasOp::Line) continue;
            if (op.width == 2) ++rules;
            // The thin lines are the underline, which is level, and the strokes of the cross,
            // which slant. A difference in y tells them apart.
            if (op.width == 1 && op.y != op.y2) {  // not the entry date's underline
                ++crosses;
                EXPECT_EQ(std::abs(op.x2 - op.x), 3 * 25) << "as wide as WWW";
                // The strokes run in opposite directions, so the smaller x is taken to find the
                // left edge, at position 71 with 25 units a character.
                EXPECT_EQ(std::min(op.x, op.x2), 71 * 25);
                EXPECT_EQ(op.y2 - op.y, 2 * 55) << "over the first two lines";
            }
        }
        EXPECT_EQ(rules, c.rules) << c.previous;
        // Two slanting strokes make one cross.
        EXPECT_EQ(crosses, 2);
    }
    // The same group is printed without the reminder, and no slanting line may remain.
    Anm().vakthund = false;
    Strng18 previous = "A";
    Printed([&] { PrintCompetition(0, previous, "A"); });
    for (const CanvasOp& op : drawn.ops) EXPECT_FALSE(op.kind == CanvasOp::Line && op.y != op.y2);
}

TEST_F(CompetitionPieceTest, LetterRows) {
    // The second row gets its star because the entry's class H21 is not the member's own D45. The
    // placeholder row has the same class but no member to compare with, so it gets neither a star
    // nor any personal figures. The licence layout puts the last name first and adds the personal
    // number.
    struct Case {
        bool licence, known, late;
        const char* klass;
        const char* row;
    } cases[] = {
        {false, true, true, "D45", " 17    Anna Ek                   412345,(  12)           D45          120.00  1   3 X"},
        {false, true, false, "H21", " 17    Anna Ek                   412345,(  12)           H21 *        120.00  1   3"},
        {false, false, false, "H21", "       Okänd ev. raderad medlem                          H21          120.00  1   3"},
        {true, true, false, "D45",
         " 17    Ek Anna               650102-1234 412345,(  12)           D45          120.00 1 3"},
    };
    for (const Case& c : cases) {
        Anm().licens = c.licence;
        if (c.known) {
            // Loading fills Medl(), so the card number, ranking and personal number are set after
            // it; set before, they would be replaced.
            ASSERT_TRUE(LoadEntrantMember(*club, Entry(1, anna, "Ek", "Anna", "D45")));
            Medl().bricknummersi = 412345;
            Medl().ranking = 12;
            Medl().persnr = "650102-1234";
        } else {
            UsePlaceholderMember(*club);
        }
        // A copy is enough, since the row function takes the entry as an argument. The extras 1
        // and 3 set below print as their numbers, with room left for 2 in the layout without
        // licence.
        persanmRec e = Entry(1, anna, "Ek", "Anna", c.klass);
        e.eavgflag = c.late ? 1 : 0;
        e.logi[1] = true;
        e.logi[3] = true;
        bool differs = false;
        const PageText page = Printed([&] { PrintLetterEntrantRow(e, 120.0, differs); });
        EXPECT_EQ(page.text, std::string(c.row) + "\n") << c.licence << c.known << c.late << c.klass;
        // The flag reports the star to the caller, so its expected value is read from whether the
        // expected row has one.
        EXPECT_EQ(differs, std::string(c.row).find(" *") != std::string::npos);
        EXPECT_TRUE(page.overlaps.empty()) << page.overlaps.front();
    }
}

TEST_F(CompetitionPieceTest, LetterRowsThatBreakThePageNameTheOrganiser) {
    UsePlaceholderMember(*club);
    const persanmRec e = Entry(1, anna, "Ek", "Anna", "D45");
    // The team row needs a name, so that there is something to print when the page is full.
    Lag().L[1].namn = "Lag 1";
    struct Case {
        bool team;
    } cases[] = {{true}, {false}};
    for (const Case& c : cases) {
        Start();
        // With the page filled, the single row printed next has to cause the page break itself.
        // Both kinds of row are tried because each is a function of its own.
        FillPageToItsEnd();
        bool differs = false;
        c.team ? PrintLetterTeamRow(1) : PrintLetterEntrantRow(e, 100.0, differs);
        printerexit(false);
        // Two texts belong to the break: one says that the organiser's list goes on, the other
        // repeats the name with the new page number 2.
        EXPECT_NE(drawn.FindText("\"IK Berget\" forts..."), nullptr) << c.team;
        EXPECT_NE(drawn.FindText("forts.. \"IK Berget\" sida:   2"), nullptr) << c.team;
    }
}

TEST_F(CompetitionPieceTest, TeamLetterRow) {
    LagRec& lag = Lag();
    lag.L[4].antal = 2;
    lag.L[4].namn = "Lag H21 och D21";
    lag.L[4].avgift = 480.0;
    // Row 5 has neither a count nor a fee, so its name stands alone, without zeros in the other
    // columns. On the page an empty line comes before it.
    lag.L[5].namn = "Bara namn";
    const PageText page = Printed([] {
        PrintLetterTeamRow(4);
        PrintLetterTeamRow(5);
        PrintLetterTeamRow(21);  // no such row: nothing
    });
    EXPECT_EQ(page.text,
              "      Lag H21 och D21                      2       480.00\n"
              "\n"
              "      Bara namn\n");
}

TEST_F(CompetitionPieceTest, AccountingOfAnIndividualEntryLetter) {
    AnmRec& a = Anm();
    // The first two pairs are added for the "Elit.." line: 2 + 1 entries and 240 + 180 = 420.00.
    // The last pair gives "Övriga", and the total becomes 6 entries and 660.00.
    a.Sum.ne = 2;
    a.Sum.e = 240.0;
    a.Sum.nee = 1;
    a.Sum.ee = 180.0;
    a.Sum.no = 3;
    a.Sum.o = 240.0;
    a.startlista = 10.0;
    a.resultatlista = 20.0;
    a.postgiromode = bankgiro;
    a.bgiro = "5555-1234";
    // The list gives how many entries take extra 1, 2 and 3: 2 * 50.00 and 1 * 15.50 make 115.50,
    // and the unused extra 2 leaves its row blank. To pay is 660.00 + 115.50 + 10.00 + 20.00 =
    // 805.50. The true asks for the note about class names at the top.
    const PageText page = Printed([] { PrintLetterSummaryByCategory({2, 0, 1}, true); });
    // A fresh job: the note starts at the very start of the column.
    EXPECT_EQ(page.text,
              "* klassbeteckningen annan än enl. soft-listan\n"
              " ======= SLUT " + std::string(86, '=') + "\n"
              " Redovisning: \"OK Skogen\"\n"
              "\n"
              "     Anmärkning Antal Avgift....               Antal      Avgift....\n"
              "     1              2     100.00        Elit..     3          420.00\n"
              "\n"
              "     3              1      15.50        Övriga     3          240.00\n"
              "     ~~~~~~~~~~~~~~~~~~~~~~~~~~~        ~~~~~~~~~~~~~~~~~~~~~~~~~~~~\n"
              "     Totalt         3     115.50        Totalt     6          660.00\n"
              "                                        Startlista/utdrag      10.00\n"
              "                                        Resultatlista/klubbutdrag 20.00\n"
              "\n"
              "     Avgiften betalas till bankgiro \"5555-1234\"\n"
              "                                        Att betala            805.50\n"
              "                                        ~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~\n"
              "----------\n");
    EXPECT_TRUE(page.overlaps.empty()) << page.overlaps.front();
}

TEST_F(CompetitionPieceTest, AccountingOfATeamEntryLetter) {
    AnmRec& a = Anm();
    // The two pairs are added to one line: 3 + 1 entries and 900.00 + 400.00 = 1300.00. With the
    // result list's 20.00 the amount to pay is 1320.00.
    a.Sum.nord = 3;
    a.Sum.ord = 900.0;
    a.Sum.neft = 1;
    a.Sum.eft = 400.0;
    // A list that costs nothing gets no line of its own in the accounting.
    a.startlista = 0.0;
    a.resultatlista = 20.0;
    a.postgiromode = plusgiro;
    a.pgiro = "4711-0";
    const PageText page = Printed([] { PrintLetterSummary(); });
    // The word replaces six of the 100 equals signs from position 7, so the ruled line keeps its
    // full length.
    EXPECT_EQ(page.text,
              std::string(100, '=').replace(7, 6, " SLUT ") + "\n"
              " Redovisning: \"OK Skogen\"\n"
              "\n"
              "                                               Antal      Avgift....\n"
              "                                        Avg...     4         1300.00\n"
              "                                        ~~~~~~~~~~~~~~~~~~~~~~~~~~~~\n"
              "                                        Totalt     4         1300.00\n"
              "\n"
              "                                        Resultatlista/klubbutdrag 20.00\n"
              "\n"
              "     Avgiften betalas till plusgiro \"4711-0\"\n"
              "                                        Att betala           1320.00\n"
              "                                        ~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~\n"
              "----------\n");
    EXPECT_TRUE(page.overlaps.empty()) << page.overlaps.front();
}

TEST_F(CompetitionPieceTest, PaymentTextSaysInvoicedForAFakturaGiroOrNoGiro) {
    // The mode picks both the word and the number. The fee is invoiced when the picked number
    // contains "faktura" in any mix of capitals, or when both numbers are empty. "Faktura" in the
    // number that is not picked has no effect, and an empty picked number beside a filled one is
    // printed as empty quotes.
    struct Case {
        Tgirotyp mode;
        const char* pgiro;
        const char* bgiro;
        const char* text;
    } cases[] = {
        {plusgiro, "4711-0", "", "Avgiften betalas till plusgiro \"4711-0\""},
        {postgiro1, "4711-0", "99", "Avgiften betalas till postgiro \"4711-0\""},
        {bankgiro1, "4711-0", "5555-1", "Avgiften betalas till bankgiro \"5555-1\""},
        {postgiro, "Faktura", "", "Avgiften faktureras klubbadressen"},
        {bankgiro, "", "mot fakturA", "Avgiften faktureras klubbadressen"},
        {bankgiro, "Faktura", "5555-1", "Avgiften betalas till bankgiro \"5555-1\""},
        {plusgiro, "", "", "Avgiften faktureras klubbadressen"},
        {bankgiro, "4711-0", "", "Avgiften betalas till bankgiro \"\""},
    };
    for (const Case& c : cases) {
        // All three fields are set for every case, because the competition record lives on through
        // the loop.
        Anm().postgiromode = c.mode;
        Anm().pgiro = c.pgiro;
        Anm().bgiro = c.bgiro;
        Printed([] { PrintLetterSummary(); });
        EXPECT_NE(drawn.FindText(c.text), nullptr) << c.text;
    }
}

TEST_F(CompetitionPieceTest, EntrantResultLinesAndTheirFigures) {
    struct Case {
        int plats;
        bool late;
        const char* line2;
    } cases[] = {
        {-3, false, "D45       start 11:04 ej startat "},
        {-1, true, "D45       start 11:04 felstämplat "},
        {0, false, "D45       start 11:04 resultat saknas "},
        {-10, false, "D45       start 11:04 ej fullföljt "},
        {4, false, "D45       start 11:04 4 av [25] tid 062:05  S [060] 6000 10.35 P 96.64"},
    };
    ASSERT_TRUE(LoadEntrantMember(*club, Entry(1, anna, "Ek", "Anna", "D45")));
    for (const Case& c : cases) {
        // The copy leaves row 1 untouched, which the call in mode 0 further down depends on: its
        // entry must not be late.
        persanmRec e = Anm().persAnm[1];
        e.plats = static_cast<std::int16_t>(c.plats);
        e.eavgflag = c.late ? 1 : 0;
        e.stid = 11 * 3600 + 4 * 60;
        e.startande = 25;
        // The times and the course are the same in all cases but printed for place 4 alone, which
        // shows that a code or a missing result suppresses them. The figures are 3725 seconds =
        // 062:05, 10.35 minutes per kilometre and 3600 / 3725 = 96.64 percent.
        e.ltid = 3725;
        e.segrtid = 3600;
        e.bansize = 6000;
        e.mark = bcSilver;
        // The extras 2 and 3 cost 20.00 and 15.50 and make the 35.50 expected below.
        e.logi[2] = true;
        e.logi[3] = true;
        double extra = 0;
        bool late = false, notStarted = false;
        Start();
        FormatEntrantResult(1, e, 140.0, extra, late, notStarted);
        const PageText page = Finish();
        std::string result;  // printed as one text at position 10, its blank kept
        // The result text is taken from the canvas, since the page text drops trailing blanks. Its
        // place is position 10 at 25 units a character.
        for (const CanvasOp& op : drawn.ops)
            if (op.kind == CanvasOp::Text && op.x == 10 * 25) result = op.text;
        EXPECT_EQ(AnsiToUtf8(result), c.line2);
        // The organiser from the cursor (position 0 on a fresh job), the result line from position 10.
        EXPECT_EQ(page.text, std::string("IK Berget            Lördag 26-05-16                    140.00 ") +
                                 (c.late ? "X " : "  ") + "        20.00  15.50\n          " +
                                 AnsiToUtf8(TrimTrailingBlanks(result)) + "\n");
        EXPECT_DOUBLE_EQ(extra, 35.5);
        EXPECT_EQ(late, c.late);
        EXPECT_EQ(notStarted, c.plats == -3);
    }
    // Mode 0 gives the figures and prints nothing.
    persanmRec e = Anm().persAnm[1];
    e.plats = -3;
    // The flag for extra 1 is the only one set in this copy, so the sum is its price, 50.00.
    e.logi[1] = true;
    double extra = 0;
    // Both flags start as the opposite of what is expected, so they come out right only if the
    // call writes both of them.
    bool late = true, notStarted = false;
    const PageText page = Printed([&] { FormatEntrantResult(0, e, 140.0, extra, late, notStarted); });
    EXPECT_EQ(page.text, "");
    EXPECT_DOUBLE_EQ(extra, 50.0);
    EXPECT_FALSE(late);
    EXPECT_TRUE(notStarted);
}

TEST_F(CompetitionPieceTest, ALongOrganiserNameKeepsClearOfTheDate) {
    Anm().Arr = "Orienteringsklubbarna Hallen";
    ASSERT_TRUE(LoadEntrantMember(*club, Entry(1, anna, "Ek", "Anna", "D45")));
    double extra = 0;
    bool late = false, notStarted = false;
    const PageText page = Printed([&] {
        // Starting one position in from the edge leaves the name less room before the date than a
        // fresh job does. The 28 characters are cut to 20.
        PrintTab(1);
        FormatEntrantResult(1, Anm().persAnm[1], 0.0, extra, late, notStarted);
    });
    EXPECT_EQ(page.text.substr(0, page.text.find('\n')),
              " Orienteringsklubbarn Lördag 26-05-16                     0.00");
    EXPECT_TRUE(page.overlaps.empty()) << page.overlaps.front();
}

TEST_F(CompetitionPieceTest, WideTextsKeepClearOfTheNextColumn) {
    // Capitals now take more room than the fixed character width, so a text cut by its number of
    // characters could still run into the next column.
    wideCapitals = true;
    const std::string w30 = FillStr('W', 30);
    Anm().Tvl = w30;
    Anm().Arr = w30;
    Anm().adress[1] = "";
    Strng18 previous = "A";
    const PageText competition = Printed([&] { PrintCompetition(0, previous, "A"); });
    EXPECT_TRUE(competition.overlaps.empty()) << competition.overlaps.front();
    EXPECT_NE(drawn.FindText(Ansi(" Lördag 26-05-16")), nullptr) << "the date follows the name";

    ASSERT_TRUE(LoadEntrantMember(*club, Entry(1, anna, "Ek", "Anna", "D45")));
    // These wide values are written after the load, which would otherwise overwrite them.
    Medl().firstname = "WWWWWWWW";
    Medl().bricknummersi = 412345;
    Medl().persnr = "WW0102-1234";
    // The two layouts place their columns differently and show different fields, so each has to
    // stand the wide texts.
    for (bool licence : {false, true}) {
        Anm().licens = licence;
        bool differs = false;
        const PageText row = Printed([&] { PrintLetterEntrantRow(Anm().persAnm[1], 100.0, differs); });
        EXPECT_TRUE(row.overlaps.empty()) << licence << ": " << row.overlaps.front();
    }
}

TEST_F(CompetitionPieceTest, EntrantAndTotalsFormsPrintInTheClubsKind) {
    UseGiroSheets();
    Info().postgiromode = bankgiro;
    ASSERT_TRUE(LoadEntrantMember(*club, Entry(1, anna, "Ek", "Anna", "D45")));
    // The forms are printed between the start and the stop of one giro job, here an entrant's form
    // and a totals form on the same job.
    ASSERT_TRUE(StartGiroPrint("giro", NoWindow));
    EntrantGiroText(Anm().persAnm[1], 120.0);
    // The empty braces stand for zero late entries and zero not started.
    CompetitionGiroTotals({1, 120.0, 0.0}, {}, {});
    StopGiroPrint();
    EXPECT_TRUE(Boxed("Klass : \"D45\""));
    // The column heading occurs in the table and not in the blocks, so finding it proves that the
    // totals form followed the club's kind.
    EXPECT_TRUE(Boxed("antal............"));
    EXPECT_TRUE(Boxed("Anna Ek\r\n"));
}

} // namespace
