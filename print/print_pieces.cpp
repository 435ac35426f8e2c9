/*
 * Small helpers that turn records and character positions into printed text. The positioning ones
 * work out device coordinates from the start of the current print column plus a count of average
 * character widths, and compare them with the cursor the report engine keeps, so their result
 * depends on the current font and on what the line already holds. The others build strings, column
 * tables and labels, or put a substitute member into the club's current record.
 */
#include "print/print_pieces.h"

#include <algorithm>
#include <cstring>

#include "base/codepage.h"
#include "base/report.h"
#include "base/text.h"

ClubData* PieceClub() {
    ClubData* club = InstalledClubData();
    if (!club || !club->CurInfo || !club->CurMedl || !club->CurAnm || !club->CurLag) return nullptr;
    return club;
}

void PrintAt(int pos, std::string_view text) {
    PrintTab(pos);
    PrintText(text);
}

void PrintTextBefore(int end, std::string_view text) {
    const ReportState& s = PrintState();
    // Position `end` in device units: with a column start of 100, an average width of 8 and end 20
    // the limit is 260. Characters are dropped from the end one at a time because their real
    // widths differ from the average.
    const int limit = PrintColumnStart(s.currentColumn) + end * s.metrics.avgCharWidth;
    while (!text.empty() && s.cursorX + PrintTextWidth(text) > limit) text.remove_suffix(1);
    PrintText(text);
}

void PrintAtOrAfter(int pos, std::string_view text) {
    const ReportState& s = PrintState();
    // A text of blanks only has no first non-blank, and the search then gives npos; the minimum
    // makes that the text's length.
    const std::size_t lead = std::min(text.find_first_not_of(' '), text.size());
    // Where the first visible character would stand: "  42" at position 10 has two leading blanks,
    // so its digits start at position 12.
    const int first = PrintColumnStart(s.currentColumn) + (pos + static_cast<int>(lead)) * s.metrics.avgCharWidth;
    // Room for one blank before the digits is asked for as well, so they cannot touch the text on
    // their left.
    if (s.cursorX + PrintTextWidth(" ") > first) {
        PrintText(" " + std::string(text.substr(lead)));
    } else {
        PrintAt(pos, text);
    }
}

void DrawUnderline(int from, int to) {
    const ReportState& s = PrintState();
    const int start = PrintColumnStart(s.currentColumn);
    const int cw = s.metrics.avgCharWidth;
    const int y = s.cursorY + s.metrics.height / 3;
    // Drawing moves the print position, so it is saved here and restored after the line; the text
    // that follows goes on where it was.
    PushPrintPos();
    PrintMoveTo(start + from * cw, y);
    PrintLineTo(start + to * cw, y, 1);
    PopPrintPos();
}

void PrintUnderlineRow(int from, int to) {
    DrawUnderline(from, to);
    PrintLine("");
}

namespace {
std::string JoinAddressLines(const TAdress& adress, int count, bool skipEmpty) {
    std::string s;
    bool first = true;
    for (int i = 1; i <= count && i <= TAdress::high; ++i) {
        const std::string_view line = adress[i].view();
        if (skipEmpty && line.find_first_not_of(' ') == std::string_view::npos) continue;
        // A flag and not a test for an empty result: with an empty first line and "B" as the
        // second, the joined text must be ", B".
        if (!first) s += ", ";
        s += line;
        first = false;
    }
    return s;
}
} // namespace

std::string JoinedAddress(const TAdress& adress, int count) { return JoinAddressLines(adress, count, false); }
std::string JoinedFilledAddress(const TAdress& adress, int count) { return JoinAddressLines(adress, count, true); }

std::string OwnGiroNumbersLine(const InfoRec& info) {
    return "PG:" + info.EgetPG.str() + ", BG:" + info.EgetBG.str();
}

std::string GiroPayerText(const MedlRec& medl) {
    return medl.firstname.str() + " " + medl.lastname.str() + "\r\n" + medl.adress.str() + "\r\n" +
           medl.postnr.str() + " " + medl.ort.str() + "\r\n";
}

void UsePlaceholderMember(ClubData& club) {
    club.NewMedlRec();
    // This name has a letter outside ASCII and is converted to the code page of the records; the
    // last name is plain ASCII and needs no conversion.
    club.CurMedl->firstname = Ansi("Okänd");
    club.CurMedl->lastname = "ev. raderad medlem";
}

bool LoadEntrantMember(ClubData& club, const persanmRec& entry) {
    std::int32_t rec = 0;
    // The file test comes first, so no search is made in a closed member file. The record number
    // found is not passed on.
    if (club.MedlFileOpen && club.FindEntryMember(entry, rec)) return true;
    UsePlaceholderMember(club);
    return false;
}

bool IsPreClass(std::string_view klass) { return UpCaseStr(klass).find("PRE") != std::string::npos; }

std::vector<ListColumn> MemberListColumns(int mode, int line) {
    // Six columns of 89 characters in all, with two blanks after each, take 101 positions; a
    // changed width moves every column to its right.
    if (mode == 1 && line == 1)
        return {{"Lnr", 4}, {"Efternamn", 30}, {"F\xf6rnamn", 14}, {"Adress", 22}, {"Postnr", 7}, {"Adrort", 12}};
    if (mode == 1)
        return {{"Telefon", 14}, {"Persnr", 11}, {"Ut", 2},      {"Av", 2},      {"Funkt", 8},
                {"BrickSI", 8},  {"BrickEM", 8}, {"Klass", 8},   {"Ranking", 7}};
    if (line == 1) return {{"Efternamn", 30}, {"F\xf6rnamn", 14}, {"Persnr", 11}};
    return {{"Adress", 22}, {"Postnr", 7}, {"Adrort", 12}, {"Telefon", 14}};
}

void PrintListCells(const std::vector<ListColumn>& columns, const std::vector<std::string>& cells) {
    int pos = 1;
    // Stops at the shorter of the two lists, so missing cells leave the rest of the line empty and
    // surplus cells are not printed.
    for (std::size_t i = 0; i < columns.size() && i < cells.size(); ++i) {
        PrintAt(pos, cells[i]);
        // Widths 4, 30 and 14 put the first three cells at positions 1, 7 and 39.
        pos += columns[i].width + 2;
    }
    PrintLine("");
}

void FillLabel(TEtikett& label, std::string_view text) {
    // Clears the bytes behind a short text too, so nothing of an earlier label stays in the
    // record.
    std::memset(&label, 0, sizeof label);
    label = text.substr(0, TEtikett::capacity);
}
