#pragma once
// What the report headings and the member and competition print pieces
// share: the club data they read, printing at a character position, the
// address and giro texts built the same way in several pieces, and the
// placeholder member of an entry whose member is gone. Plain code on the
// report engine (base/report.h); texts are Windows-1252.
#include <string>
#include <string_view>
#include <vector>

#include "club/club_data.h"
#include "club/records.h"
#include "print/label_sheet.h"

// The installed club data when its current records are there (CurInfo,
// CurMedl, CurAnm, CurLag); null otherwise, and a piece then prints nothing.
ClubData* PieceClub();

// The text at character position pos of the current print column.
void PrintAt(int pos, std::string_view text);

// The text at the cursor, cut so that it ends before character position
// `end` of the current column (so that it cannot run into what stands there).
void PrintTextBefore(int end, std::string_view text);

// A text that starts with blanks (a right-aligned number) at position pos,
// or, when what was printed before it on the line reaches into its first
// non-blank character, one blank after that.
void PrintAtOrAfter(int pos, std::string_view text);

// A thin line from position `from` to position `to` (characters of the
// current font) through the upper part of the current line; the cursor stays.
void DrawUnderline(int from, int to);
// A line of its own with a thin line from position `from` to position `to`
// (characters of the current font) through its upper part; the cursor then
// stands at the start of the next line.
void PrintUnderlineRow(int from, int to);

// Address lines 1..count joined by ", " (an empty line keeps its place).
std::string JoinedAddress(const TAdress& adress, int count = 4);
// The same, leaving out the lines that are empty or only blanks, so that an
// address of fewer lines reads without a row of bare separators.
std::string JoinedFilledAddress(const TAdress& adress, int count = 4);

// "PG:" + the club's own postgiro + ", BG:" + its own bankgiro.
std::string OwnGiroNumbersLine(const InfoRec& info);

// The payer of a giro form: first and last name, address, postal number
// and town, each line ended by CR LF.
std::string GiroPayerText(const MedlRec& medl);

// The member an entry names (by record number when the names match, else
// by the name key), or the placeholder member "Okänd" / "ev. raderad
// medlem" in CurMedl. True when the member was found. With the member file
// closed the placeholder is used at once.
bool LoadEntrantMember(ClubData& club, const persanmRec& entry);
void UsePlaceholderMember(ClubData& club);

// A label made anew: all of it cleared, then the text cut to 240 characters.
void FillLabel(TEtikett& label, std::string_view text);

// Whether a class designation names a "PRE" class (upper-cased, anywhere).
bool IsPreClass(std::string_view klass);

// One column of the member list: its head and its width in characters;
// two blanks follow every column.
struct ListColumn {
    std::string_view head;
    int width;
};
// The columns of line 1 or 2 of the member list in a mode (1 all fields,
// any other mode the important fields).
std::vector<ListColumn> MemberListColumns(int mode, int line);
// The cells of one line of the list, each at the start of its column from
// position 1 on, so that the columns stand under their heads in any font.
void PrintListCells(const std::vector<ListColumn>& columns, const std::vector<std::string>& cells);
