/*
 * Keeps a grid of cell texts beside the team rows of the current record and carries values between
 * the two. The constructor copies record and column layout before anything can change them; edits
 * then go through SetEditText, Ok reads the cells of every named row again in StoreTeamRows, and
 * Cancel copies both back. ShowTeamEntries runs the dialog and has the totals recomputed
 * afterwards, and InstallEntriesDialogs connects it to the competition dialog's calls.
 */
#include "registers/team_grid.h"

#include <cstring>
#include <limits>

#include "base/beep.h"
#include "base/codepage.h"
#include "base/datetext.h"
#include "base/text.h"
#include "registers/competition_dialog.h"
#include "registers/entries_grid.h"

namespace {

// The index is the kind number that the switches below use, so an entry moved here would part its
// texts from its field.
const EntryKindSpec TeamKindSpecs[TeamKinds] = {
    {"rad", 3, ""},
    {"+/-", 1, "Ange minus <-> för att radera anmälan"},
    {"lag/klass/namn", 30, "lagnamn/klass/namn mm"},
    {"avg ", 5, "total anmälningsavgift"},
    {"plac", 5,
     "0=inga, -1=fels, -2=utg, -3=ejs, -4=inställt, -5=fullföljt, -6=diskval, -7=ej godkänd, -8=inställt, "
     "-9=struken, -10=ej fullföljt, -11=godkänd"},
    {"nstart", 6, "antal startande"},
    {"ltid", 7, "löptid (mmm:ss)"},
    {"stid", 7, "segrartid (mmm:ss)"},
};

// Bounds for the whole-number cells, checked before the value is narrowed: 40000 is refused, where
// a bare cast would wrap it to -25536.
constexpr long long Int16Min = std::numeric_limits<std::int16_t>::min();
constexpr long long Int16Max = std::numeric_limits<std::int16_t>::max();

} // namespace

// The club must have both CurInfo and CurLag, as both are dereferenced here.
TlagAnmDlg1::TlagAnmDlg1(ClubData& club)
    : EntryGrid(MaxTeamRows, TeamKinds, club.CurInfo->anmFormData2.begin(), TeamKindSpecs, "nnn"), club_(club),
      tmpLag_(std::make_unique<LagRec>(*club.CurLag)) {
    // Has to come before SetupTeamGrid, so that Cancel gives back the column order as it was
    // before the layout check.
    std::memcpy(tmpAD_, layout_, sizeof tmpAD_);
    SetupTeamGrid();
    ShowTeamRows();
}

bool TlagAnmDlg1::InUse(int row) const { return row >= 1 && row <= MaxTeamRows && L(row).antal > 0; }

int TlagAnmDlg1::RowsInUse() const {
    int n = 0;
    for (int r = 1; r <= MaxTeamRows; ++r) n += InUse(r) ? 1 : 0;
    return n;
}

void TlagAnmDlg1::SetupTeamGrid() { SetupGrid(false); }

std::string TlagAnmDlg1::KindText(int row, int kind) const {
    const laganmRec& l = L(row);
    switch (kind) {
    case 1: return l.antal > 0 ? "+" : "-";
    case 2: return l.namn.str();
    case 3: return ZeroPadReal2(l.avgift, 0);
    case 4: return ZeroPadInt(l.plats, 0);
    case 5: return ZeroPadInt(l.startande, 0);
    case 6: return TimeText(4, l.ltid);
    case 7: return TimeText(4, l.segrtid);
    default: return "fel";
    }
}

void TlagAnmDlg1::ShowTeamRows() {
    int last = 0;
    for (int r = 1; r <= rows_; ++r) {
        if (!InUse(r)) continue;
        last = r;
        for (int c = 1; c < columns_; ++c) CellRef(r, c) = KindText(r, KindAt(c));
    }
    // last is the highest row in use and not a count: with rows 1 and 4 in use the cursor goes to
    // row 5. When the last row is taken it stays there.
    PlaceCursor(last == 0 ? 1 : std::min(last + 1, rows_), ColumnOfKind(2));
}

EntryCellLook TlagAnmDlg1::Look(int row, int col) const {
    if (L(row).namn.empty() || KindAt(col) != 1) return EntryCellLook::Normal;
    return Cell(row, col) == "-" ? EntryCellLook::Minus : EntryCellLook::Plus;
}

// Only the fee, place and starter cells can fail; the time cells always count as readable.
bool TlagAnmDlg1::CellReads(int row, int col) const {
    const std::string& t = Cell(row, col);
    long long n = 0;
    double x = 0;
    switch (KindAt(col)) {
    case 3: return ReadGridDecimalCell(t, x);
    case 4: case 5: return ReadGridWholeCell(t, Int16Min, Int16Max, n);
    default: return true;
    }
}

std::string TlagAnmDlg1::EditText(int row, int col) {
    OpenEditor(col, RowsInUse(), 7);
    const int k = KindAt(col);
    if (row < 1 || row > rows_) return Cell(row, col);
    // A number OK refused stays as typed, for the user to mend.
    if (!CellReads(row, col)) return Cell(row, col);
    return k == 1 ? (InUse(row) ? "+" : "-") : KindText(row, k);
}

void TlagAnmDlg1::SetEditText(int row, int col, std::string_view text) {
    if (row < 1 || row > rows_ || col < 1 || col >= columns_) return;
    CellRef(row, col) = std::string(text);
    laganmRec& l = L(row);
    long long n = 0;
    double x = 0;
    switch (KindAt(col)) {
    case 1:
        // Only the mark is taken away; name and numbers stay in the record until StoreTeamRows
        // clears the row.
        if (text == "-") l.antal = 0;
        break;
    case 2:
        l.namn = text;
        if (!text.empty()) {
            // Naming a team puts its row in use and shows the plus sign, wherever the user's
            // column order has that cell. Emptying the name leaves antal as it is.
            l.antal = 1;
            if (const int c = ColumnOfKind(1); c >= 1 && c < columns_) CellRef(row, c) = "+";
        }
        break;
    // Text that does not read stores 0 here and in the two cases below, but the cell keeps what
    // was typed, so OK can still find it.
    case 3: l.avgift = ReadGridDecimal(text, x) ? x : 0.0; break;
    case 4: l.plats = static_cast<std::int16_t>(ReadGridWhole(text, Int16Min, Int16Max, n) ? n : 0); break;
    case 5: l.startande = static_cast<std::int16_t>(ReadGridWhole(text, Int16Min, Int16Max, n) ? n : 0); break;
    case 6: l.ltid = ParseTimeText(4, text); break;
    case 7: l.segrtid = ParseTimeText(4, text); break;
    default: break;
    }
}

bool TlagAnmDlg1::StoreTeamRows() {
    int badRow = 0, badCol = 0;
    for (int r = 1; r <= rows_; ++r) {
        laganmRec& l = L(r);
        // Rows without a name are passed over, so nothing in their cells can hold up OK.
        if (l.namn.empty()) continue;
        bool clear = false;
        for (int c = 1; c < columns_; ++c) {
            // A number that does not read leaves its field as it was.
            if (!CellReads(r, c)) {
                // Later finds overwrite earlier ones: with bad cells in rows 2 and 5, FailAt gets
                // row 5.
                badRow = r, badCol = c;
                continue;
            }
            const std::string& t = Cell(r, c);
            long long n = 0;
            double x = 0;
            switch (KindAt(c)) {
            // Only noted here, because the columns can stand in any order; clearing at once would
            // let later columns write their values back into the row.
            case 1: clear = clear || t == "-" || l.antal < 1; break;
            case 2: l.namn = t; break;
            case 3:
                ReadGridDecimalCell(t, x);
                l.avgift = x;
                break;
            case 4:
            case 5:
                ReadGridWholeCell(t, Int16Min, Int16Max, n);
                (KindAt(c) == 4 ? l.plats : l.startande) = static_cast<std::int16_t>(n);
                break;
            case 6: l.ltid = ParseTimeText(4, t); break;
            case 7: l.segrtid = ParseTimeText(4, t); break;
            default: break;
            }
        }
        if (clear) std::memset(static_cast<void*>(&l), 0, sizeof l);
    }
    // The readable cells are already in the record when this fails, and Cancel can still undo them
    // from the copy.
    if (badRow == 0) return true;
    FailAt(badRow, badCol);
    return false;
}

bool TlagAnmDlg1::Ok() { return StoreTeamRows(); }

void TlagAnmDlg1::Cancel() {
    *club_.CurLag = *tmpLag_;
    std::memcpy(layout_, tmpAD_, sizeof tmpAD_);
}

std::string TlagAnmDlg1::RecordBytes() const {
    return std::string(reinterpret_cast<const char*>(club_.CurLag.get()), sizeof(LagRec));
}

void TlagAnmDlg1::SetRecordBytes(const std::string& bytes) {
    // Bytes of any other length are ignored and the record stays as it was.
    if (bytes.size() == sizeof(LagRec)) std::memcpy(static_cast<void*>(club_.CurLag.get()), bytes.data(), bytes.size());
}

bool ShowTeamEntries(WindowHandle owner, ClubData& club) {
    // The destructor does the recount, so it happens on OK, on Cancel and when an exception passes
    // through. Being declared before dlg, it runs after the dialog object is gone.
    struct Recount {
        ClubData& club;
        ~Recount() { club.RecountTeamTotals(); }
    } recount{club};
    TlagAnmDlg1 dlg(club);
    return ShowDialogView(owner, dlg);
}

void InstallEntriesDialogs() {
    // Each handler tests the club pointer first, so a call without a club opens nothing and
    // returns false.
    SetDialogView<IndividualEntriesCall>(
        [](WindowHandle owner, IndividualEntriesCall& c) { return c.club && ShowIndividualEntries(owner, *c.club); });
    SetDialogView<TeamEntriesCall>(
        [](WindowHandle owner, TeamEntriesCall& c) { return c.club && ShowTeamEntries(owner, *c.club); });
}
