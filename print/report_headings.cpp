/*
 * Prints the fixed heading blocks and the member card straight into the open print job. Each
 * public function returns early when no club data is installed, and only then pushes a font,
 * reserves lines, prints at character columns and pops the font, so an early return leaves the
 * font stack balanced. The helpers in the unnamed namespace push no font and print in the
 * caller's. The entry-letter heads and the entry form share one address table, and the member list
 * begins with the fee-category block.
 */
#include "print/report_headings.h"

#include "base/codepage.h"
#include "base/report.h"
#include "base/text.h"
#include "print/print_pieces.h"

namespace {

// The heads go through PrintListCells with the same column list that gave their widths. Dots fill
// each head to its width, so "Namn" in a column of 10 becomes "Namn......".
void PrintHeads(const std::vector<ListColumn>& columns) {
    std::vector<std::string> cells;
    for (const ListColumn& c : columns) cells.push_back(PadRight(c.head, '.', c.width));
    PrintListCells(columns, cells);
}

// A card-number line of the member card: eight blanks for no card.
std::string CardNumber(std::int32_t n) { return n == 0 ? std::string(8, ' ') : BlankPadInt(n, 6) + " "; }

// The three addresses of the club side by side, heads first; the first
// column starts at `first` (0: at the cursor).
void PrintClubAddresses(int first) {
    const InfoRec& info = *PieceClub()->CurInfo;
    const int c = PrintColumnChars();
    // Dividing before doubling keeps the first two columns equally wide: with 80 characters they
    // start at 26 and 52, where 2 * 80 / 3 would give 53.
    const int third = c / 3, twoThirds = 2 * (c / 3);
    auto row = [&](std::string_view a, std::string_view s, std::string_view r) {
        if (first > 0) PrintTab(first);
        PrintText(a);
        PrintAt(third, s);
        PrintAt(twoThirds, r);
        PrintLine("");
    };
    row("Klubbadress", Ansi("Startlistemottagare"), "Resultatmottagare");
    // The address lines are numbered from 1 to 4 in all three arrays.
    for (int i = 1; i <= 4; ++i) row(info.adress[i].view(), info.adressS[i].view(), info.adressR[i].view());
    PrintRule();
    PrintRule();
}

// The part both entry-letter heads share: the organiser's address and the
// club's addresses.
void PrintLetterTop(std::string_view heading) {
    const AnmRec& anm = *PieceClub()->CurAnm;
    // Nine lines cover the organiser's address, a rule, the row of address heads, four address
    // rows and the two closing rules. A change in PrintClubAddresses has to be matched here.
    NeedLines(heading, 9);
    PrintAt(1, JoinedAddress(anm.adress));
    PrintLine("");
    PrintRule();
    PrintClubAddresses(1);
}

} // namespace

void PrintFeeCategories() {
    ClubData* club = PieceClub();
    // PrintMemberListHeads still prints its column heads when this returns early.
    if (!club || !club->MedlFileOpen) return;
    const InfoRec& info = *club->CurInfo;
    PushFont('N');
    NeedLines("", 2);
    PrintAt(1, info.Lnr.view());
    PrintAt(5, info.Klubb.view());
    PrintLine("");
    std::string counts;
    // The bound is inclusive, so Category holds MaxFeeCategories + 1 entries. A category "A" with
    // 12 members gives "A    12,  ", and the last one keeps its comma too.
    for (int i = 0; i <= MaxFeeCategories; ++i)
        counts += PadBlanks(info.Category[i].Name.view(), 2) + BlankPadInt(info.Category[i].Count, 5) + ",  ";
    PrintLine(counts);
    PopFont();
}

void PrintMemberListHeads(int mode) {
    if (!PieceClub()) return;
    PrintFeeCategories();
    PushFont(mode == 1 ? 'S' : 'N');
    NeedLines("", 2);
    PrintRule();
    // The heads take two lines, with the second argument choosing which line's columns are
    // fetched.
    PrintHeads(MemberListColumns(mode, 1));
    PrintHeads(MemberListColumns(mode, 2));
    PrintRule();
    PrintRule();
    PopFont();
}

void PrintMemberCard() {
    ClubData* club = PieceClub();
    if (!club) return;
    const MedlRec& m = *club->CurMedl;
    PushFont('N');
    NeedLines("", 12);
    PrintRule();
    PrintLine("Personnr    : " + m.persnr.str());
    PrintLine("Namn        : " + m.firstname.str() + " " + m.lastname.str());
    PrintLine("Adress      : " + m.adress.str());
    PrintLine("Ort         : " + m.postnr.str() + " " + m.ort.str());
    PrintLine("Telefon     : " + m.tfn.str());
    PrintLine("Utdelnkod   : " + m.Utdkod.str());
    PrintLine("Avgkod      : " + m.avgkod.str());
    PrintLine(Ansi("Funktionär  : ") + m.funkt.str());
    PrintLine("Bricknummersi : " + CardNumber(m.bricknummersi));
    PrintLine("Bricknummeremit " + CardNumber(m.bricknummerem));
    PrintLine("Klass       : " + m.aktiv.str());
    const std::int32_t r = m.ranking;
    // Both forms are nine characters wide: 123 prints as "(  123)  ", and 0, meaning no ranking,
    // as nine blanks.
    PrintLine("Ranking     : " + (r == 0 ? std::string(9, ' ') : "(" + BlankPadInt(r, 5) + ")  "));
    PrintRule();
    PopFont();
}

void PrintCompetitionHeads() {
    ClubData* club = PieceClub();
    if (!club) return;
    PushFont('N');
    NeedLines("", 4);
    PrintAt(1, club->CurInfo->Klubb.view());
    PrintLine("");
    PrintRule();
    PrintAt(1, Ansi("Tävling"));
    PrintAt(32, Ansi("Tävl.datum"));
    PrintAt(52, "Anm. till arr.");
    PrintLine("");
    PrintAt(1, Ansi("Arrangör"));
    PrintTab(32);
    // The mark is set after the tab and before the text, so the underline covers the words and not
    // the gap before them.
    MarkUnderlineStart();
    PrintText("Anm. datum lokalt");
    UnderlineFromMark();
    PrintAt(52, "EfterAnm. till arr.");
    PrintLine("");
    PrintAt(1, "Kontaktadress/telefon");
    PrintLine("");
    PrintRule();
    PrintRule();
    PopFont();
}

void PrintLetterHeads() {
    ClubData* club = PieceClub();
    if (!club) return;
    PushFont('N');
    PrintLetterTop(club->CurAnm->Arr.view());
    PrintAt(58, Ansi("Anmärkningar"));
    PrintLine("");
    PrintAt(6, PadRight("Klass", '.', 30));
    PrintAt(41, "Antal...");
    PrintAt(50, "Anmavg.");
    PrintLine("");
    PrintLine("");
    PopFont();
}

void PrintLetterEntrantHeads() {
    ClubData* club = PieceClub();
    if (!club) return;
    PushFont('N');
    PrintLetterTop("");
    // The licence layout cuts the name from 26 to 22 characters to make room for the licence
    // number at 29. The card, class and fee columns then move 8 to the right (33 to 41, 55 to 63,
    // 68 to 76), and the remarks move 7.
    if (!club->CurAnm->licens) {
        PrintAt(76, Ansi("Anmärkningar"));
        PrintLine("");
        PrintAt(1, "Nr.  ");
        PrintAt(6, PadRight("Namn", '.', 26));
        PrintAt(33, "S.I. Emit Ranking");
        PrintAt(55, "Klass...");
        PrintAt(68, "Anmavg.");
        PrintAt(76, "1 2 3 Eftanm");
    } else {
        PrintAt(83, Ansi("Anmär"));
        PrintLine("");
        PrintAt(1, "Nr.  ");
        PrintAt(6, PadRight("Namn", '.', 22));
        PrintAt(29, "Licensnr...");
        PrintAt(41, "S.I. Emit Ranking");
        PrintAt(63, "Klass...");
        PrintAt(76, "Anmavg");
        PrintAt(83, "123 E");
    }
    PrintLine("");
    PrintLine("");
    PopFont();
}

void PrintEntryListHeads() {
    if (!PieceClub()) return;
    PushFont('N');
    NeedLines("", 5);
    // With 0 no tab is made, so the first address column starts wherever the cursor stands.
    PrintClubAddresses(0);
    PopFont();
    PushFont('S');
    NeedLines("", 1);
    PrintAt(1, "Nr..");
    PrintAt(6, ".");
    PrintAt(10, " S.I.  Emit  ..Namn........");
    PrintAt(43, "Rnr..");
    PrintAt(50, "Klass");
    PrintLine("");
    PrintRule();
    PopFont();
}
