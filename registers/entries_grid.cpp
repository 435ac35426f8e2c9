/*
 * Edits the entries of CurAnm in place and keeps the grid's cell texts beside them as a second
 * copy of the values. The constructor saves the entries and the column layout, then fills the
 * cells. While the user types, EditText first takes the copy for Esc, and SetEditText then writes
 * the cell, the field behind it and the values derived from it. OK runs SaveEntryGrid, which reads
 * the cells back into the entries and clears the rows marked "-"; Cancel writes the saved copies
 * back. ShowIndividualEntries wraps the whole run between two calls of RecountAndSortEntries, with
 * -1 before and 1 after.
 */
#include "registers/entries_grid.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "base/beep.h"
#include "base/codepage.h"
#include "base/datetext.h"
#include "base/text.h"
#include "club/rules.h"
#include "registers/pick_lists.h"

namespace {

// The 18 column kinds; kind 0 is the fixed row-number column.
const EntryKindSpec Kinds[EntryKinds] = {
    {"rad", 3, ""},
    {"+", 1, "Ange minus <-> för att radera anmälan"},
    {"efternamn", 18, "namn anmäld medlem"},
    {"förnamn", 14, "namn anmäld medlem"},
    {"klass", 8, "klassbeteckning"},
    {"avg ", 6, "ordinarie anmälningsavgift"},
    {"eavg", 6, "ytterligare efteranmälningsavgift"},
    {"1", 1, "markera för extra avgift, logi, buss mm"},
    {"2", 1, "markera för extra avgift, logi, buss mm"},
    {"3", 1, "markera för extra avgift, logi, buss mm"},
    {"stid", 5, "starttid"},
    {"plac", 4,
     "0=inga,-1=fels,-2=utg,-3=ejs,-4=instä,-5=godk,-6=diskv,-7=ej godk,-9=struk,-10=ej fullf,-11=fullf"},
    {"nstart", 4, "antal startande"},
    {"ltid", 7, "löptid (mmm:ss)"},
    {"stid", 7, "segrartid (mmm:ss)"},
    {"mä", 2,
     "<mellanslag> för att ändra märke (G,S,B,uJ,uB,uS,uG,uE,uM), <delete> för att radera"},
    {"banlä", 6, "banlängd i meter"},
    {"kmtid", 7, "kilometertiden"},
};

// The edit masks of the kinds that have one.
const char* const Masks[EntryKinds] = {
    "", "", "", "", "", "", "", "", "", "", "00:00;1; ", "#000;0; ", "0000;0; ", "000:00;1; ", "000:00;1; ", "",
    "00000;0; ", "",
};

// The range of the 16-bit fields plats and startande: a number outside it is refused by the
// readers, so the later casts cannot cut it.
constexpr long long Int16Min = std::numeric_limits<std::int16_t>::min();
constexpr long long Int16Max = std::numeric_limits<std::int16_t>::max();

// A number as a keystroke stores it: a text that is not one (or is beyond
// the field) counts as 0.
long long WholeOrZero(std::string_view text, long long lo, long long hi) {
    long long v = 0;
    return ReadGridWhole(text, lo, hi, v) ? v : 0;
}
double DecimalOrZero(std::string_view text) {
    double v = 0;
    return ReadGridDecimal(text, v) ? v : 0;
}

// A lodging mark is set by any text but blanks: a cell emptied in the editor
// clears it as a single blank does.
bool MarkOf(std::string_view text) { return text.find_first_not_of(' ') != std::string_view::npos; }

// Only the first five characters of a course length count.
std::string_view CourseText(std::string_view text) { return text.substr(0, 5); }

// The seconds per kilometre of a run time over a course.
std::uint32_t KmTime(std::int32_t ltid, std::uint32_t bansize) {
    // 3000 seconds over 10000 metres give 3000 * 1000 / 6 / 10000 * 6 = 300 seconds per kilometre.
    // bansize must not be 0; KilometreTime sees to that.
    const double v = std::round(static_cast<double>(ltid) * 1000.0 / 6.0 / static_cast<double>(bansize) * 6.0);
    // The bounds are tested before the cast because converting a double outside the range of the
    // unsigned type is undefined. A negative run time gives 0.
    return v <= 0 ? 0u : v >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(v);
}

} // namespace

std::string EntryTimeText(std::int32_t seconds) { return TimeText(9, seconds); }

std::string EntriesFullText() {
    return Ansi("Högst 200 anmälningar: alla valda medlemmar kunde inte läggas till");
}

// The copies are taken before SetupEntryGrid, since that call may rewrite an invalid layout in the
// club record itself. Cancel can thus return the layout exactly as it was found.
TanmDlg1::TanmDlg1(ClubData& club)
    : EntryGrid(MaxEntries, EntryKinds, club.CurInfo->anmFormData1.begin(), Kinds, "fel"), club_(club),
      tmpPers_(std::make_unique<persAnmArr>(club.CurAnm->persAnm)) {
    std::memcpy(tmpAD_, layout_, sizeof tmpAD_);
    for (int r = 1; r <= MaxEntries; ++r) keptPrec_[r] = E(r).prec;
    SetupEntryGrid();
    FillEntryGrid();
}

// The two tests differ for a row marked "-": its prec is 0 but its name is still there, so it
// stays in use and can be edited until OK clears it.
bool TanmDlg1::InUse(int row) const { return row >= 1 && row <= MaxEntries && !E(row).lastname.empty(); }
bool TanmDlg1::HasMember(int row) const { return row >= 1 && row <= MaxEntries && E(row).prec > 0; }

int TanmDlg1::EntriesWithMember() const {
    int n = 0;
    for (int r = 1; r <= MaxEntries; ++r) n += HasMember(r) ? 1 : 0;
    return n;
}

void TanmDlg1::SetupEntryGrid() { SetupGrid(true); }

// Builds the text from the record, not from the cell, so after an edit it gives the normalised
// form of what was typed. Kinds outside 1 to 17 give "fel".
std::string TanmDlg1::KindText(int row, int kind) const {
    const persanmRec& e = E(row);
    switch (kind) {
    case 1: return e.prec > 0 ? "+" : "-";
    case 2: return CapitalizeWords(e.lastname.view());
    case 3: return CapitalizeWords(e.firstname.view());
    case 4: return e.klass.str();
    case 5: return ZeroPadReal2(e.avgift, 0);
    case 6: return ZeroPadReal2(e.eavgift, 0);
    // Kinds 7, 8 and 9 are stored in logi[1], logi[2] and logi[3].
    case 7: case 8: case 9: return e.logi[kind - 6] ? "X" : " ";
    case 10: return TimeText(4, e.stid);
    case 11: return std::to_string(static_cast<int>(e.plats));
    case 12: return std::to_string(static_cast<int>(e.startande));
    case 13: return TimeText(4, e.ltid);
    case 14: return TimeText(4, e.segrtid);
    case 15: return BadgeCodeText(e.mark);
    case 16: return std::to_string(static_cast<std::uint32_t>(e.bansize));
    case 17: return EntryTimeText(static_cast<std::int32_t>(static_cast<std::uint32_t>(e.kmtid)));
    default: return "fel";
    }
}

// Starts at column 1 so that the row number in column 0 stays.
void TanmDlg1::FillRow(int row) {
    for (int c = 1; c < columns_; ++c) CellRef(row, c) = KindText(row, KindAt(c));
}

void TanmDlg1::ShowKind(int row, int kind) {
    // ColumnOfKind returns the kind itself when no column shows it, and CellRef does not check its
    // arguments, so the column is tested here.
    const int c = ColumnOfKind(kind);
    if (c >= 1 && c < columns_) CellRef(row, c) = KindText(row, kind);
}

// Goes by HasMember, not InUse: a row whose prec is not above 0 keeps blank cells.
void TanmDlg1::FillEntryGrid() {
    for (int r = 1; r <= rows_; ++r)
        if (HasMember(r)) FillRow(r);
}

bool TanmDlg1::Selectable(int row, int col) const {
    // In a row in use the names and the kilometre time cannot be entered; a row not in use has no
    // such limits.
    if (!InUse(row)) return true;
    const int k = KindAt(col);
    return k != 2 && k != 3 && k != 17;
}

bool TanmDlg1::Editable(int row, int col) const {
    // The badge changes by key only.
    return Selectable(row, col) && !(InUse(row) && KindAt(col) == 15);
}

EntryCellLook TanmDlg1::Look(int row, int col) const {
    if (!InUse(row)) return EntryCellLook::Normal;
    switch (KindAt(col)) {
    // Goes by the cell's text, so the look follows the typing at once; anything but "-" is drawn
    // as a plus.
    case 1: return Cell(row, col) == "-" ? EntryCellLook::Minus : EntryCellLook::Plus;
    case 2: case 3: case 17: return EntryCellLook::ReadOnly;
    default: return EntryCellLook::Normal;
    }
}

std::string TanmDlg1::Mask(int row, int col) const {
    const int k = KindAt(col);
    return InUse(row) && KnownKind(k) ? Masks[k] : "";
}

std::string TanmDlg1::RowHint(int row) const {
    if (!InUse(row)) return {};
    std::string hint = E(row).lastname.str() + " " + E(row).firstname.str();
    return hint.substr(0, 45);
}

// Only the fees, the two 16-bit numbers and the course length can fail; a blank one reads as 0.
// The course length is judged by its first five characters, so "12345m" passes as 12345 while
// "1234m" does not.
bool TanmDlg1::CellReads(int row, int col) const {
    const std::string& t = Cell(row, col);
    long long n = 0;
    double x = 0;
    switch (KindAt(col)) {
    case 5: case 6: return ReadGridDecimalCell(t, x);
    case 11: case 12: return ReadGridWholeCell(t, Int16Min, Int16Max, n);
    case 16: return ReadGridWholeCell(CourseText(t), 0, 99999, n);
    default: return true;
    }
}

std::string TanmDlg1::EditText(int row, int col) {
    if (!InUse(row)) {
        // A row not in use gets the copy too, because SetEditText changes its cell and Esc must be
        // able to undo that.
        KeepForEdit();
        return Cell(row, col);
    }
    // Must come before any change to the row, as it takes the copy for Esc. The 17 is the number
    // of kinds without the row number.
    OpenEditor(col, EntriesWithMember(), 17);
    // A number OK refused stays as typed, for the user to mend.
    if (!CellReads(row, col)) return Cell(row, col);
    // The editor's mask would cut a time of three-digit minutes ("010:02"
    // under "00:00"): it gets the time as the mask takes it ("10:02").
    return FitToEntryEditMask(ParseEntryEditMask(Mask(row, col)), KindText(row, KindAt(col)));
}

// Rows are matched by the exact class text, so a row with an empty class is grouped with the other
// rows in use whose class is empty.
template <class F>
void TanmDlg1::ForClass(int row, F f) {
    const std::string klass = E(row).klass.str();
    for (int r = 1; r <= MaxEntries; ++r)
        if (r != row && InUse(r) && E(r).klass.view() == klass) f(r);
}

// All rows share one layout, so the same column fits each of them. The text is copied as typed,
// even if it is no valid number; OK then finds the same text in each row of the class.
template <class Set>
void TanmDlg1::CopyWithinClass(int row, int col, std::string_view text, Set set) {
    ForClass(row, [&](int r) {
        set(E(r));
        CellRef(r, col) = std::string(text);
    });
}

// DecideBadge works with badge texts while the record holds a code, so the answer is turned back
// into a code by comparing it with the text of each code. The old mark goes into the decision and
// must be read before it is set to 0.
void TanmDlg1::DecideBadgeOf(int row) {
    persanmRec& e = E(row);
    const std::string badge = DecideBadge(club_.CurAnm->mtabell, BadgeCodeText(e.mark), e.ltid, e.segrtid, e.klass.view());
    e.mark = 0;
    // If two codes had the same text the higher one would win; if no text matches, the mark stays
    // 0.
    for (int code = 9; code >= 1; --code)
        if (BadgeCodeText(code) == badge) {
            e.mark = static_cast<std::uint8_t>(code);
            break;
        }
    ShowKind(row, 15);
}

// Courses up to 500 metres get no new kilometre time: kmtid and its cell stay as they are. The
// test also keeps a zero length out of the division in KmTime.
void TanmDlg1::KilometreTime(int row) {
    persanmRec& e = E(row);
    if (e.bansize <= 500u) return;
    e.kmtid = KmTime(e.ltid, e.bansize);
    ShowKind(row, 17);
}

// Writes the cell first and then the record, for each change of the editor's text. A row not in
// use keeps the text in its cell only. The bounds are tested first because CellRef does not do so.
void TanmDlg1::SetEditText(int row, int col, std::string_view text) {
    if (row < 1 || row > rows_ || col < 1 || col >= columns_) return;
    CellRef(row, col) = std::string(text);
    if (!InUse(row)) return;
    persanmRec& e = E(row);
    const AnmRec& anm = *club_.CurAnm;
    std::uint8_t group = 0;
    switch (KindAt(col)) {
    case 1:
        if (text == "-") e.prec = 0;
        else if (e.prec <= 0) e.prec = keptPrec_[row];
        break;
    case 4:
        e.klass = UpCaseStr(text).substr(0, 8);
        // Called only for the fee group it returns through its last argument; the fee itself is
        // dropped, so a new class does not change avgift here.
        ClassFee(anm, ' ', e.klass.view(), e.klass.view(), group);
        e.avgflag = group;
        break;
    case 5: {
        double x = DecimalOrZero(text);
        // Blank, zero or unreadable text makes the record take the class's ordinary fee at this
        // point, while the cell keeps what was typed.
        if (x == 0) {
            x = ClassFee(anm, ' ', e.klass.view(), e.klass.view(), group);
            e.avgflag = group;
        }
        e.avgift = x;
        break;
    }
    case 6: {
        double x = DecimalOrZero(text);
        if (x == 0) {
            // The late fee is what the 'E' fee adds to the ordinary fee already in the record: 150
            // against an avgift of 100 gives 50. If avgift is the larger, the result is 0, never a
            // negative fee.
            x = std::max(0.0, ClassFee(anm, 'E', e.klass.view(), e.klass.view(), group) - e.avgift);
            e.avgflag = group;
        }
        e.eavgift = x;
        if (x != 0) e.eavgflag = 1;
        break;
    }
    case 7: case 8: case 9:
        e.logi[KindAt(col) - 6] = MarkOf(text);
        break;
    case 10: e.stid = ParseTimeText(4, text); break;
    case 11: e.plats = static_cast<std::int16_t>(WholeOrZero(text, Int16Min, Int16Max)); break;
    case 12:
        e.startande = static_cast<std::int16_t>(WholeOrZero(text, Int16Min, Int16Max));
        CopyWithinClass(row, col, text, [&](persanmRec& o) { o.startande = e.startande; });
        break;
    case 13:
        e.ltid = ParseTimeText(4, text);
        // The badge and the kilometre time are both worked out from ltid, so they come after it is
        // stored.
        DecideBadgeOf(row);
        KilometreTime(row);
        break;
    case 14:
        e.segrtid = ParseTimeText(4, text);
        // The time must be in every row of the class before the badges are decided, because
        // DecideBadgeOf reads the segrtid of the row it is given.
        CopyWithinClass(row, col, text, [&](persanmRec& o) { o.segrtid = e.segrtid; });
        DecideBadgeOf(row);
        ForClass(row, [&](int r) { DecideBadgeOf(r); });
        break;
    case 16:
        e.bansize = static_cast<std::uint32_t>(WholeOrZero(CourseText(text), 0, 99999));
        // As with the winner's time, the length is copied first, since KilometreTime reads each
        // row's own bansize.
        CopyWithinClass(row, col, text, [&](persanmRec& o) { o.bansize = e.bansize; });
        KilometreTime(row);
        ForClass(row, [&](int r) { KilometreTime(r); });
        break;
    default: break;  // names, badge and kilometre time: nothing is stored
    }
}

bool TanmDlg1::Key(int row, int col, EntryGridKey key) {
    if (!InUse(row) || KindAt(col) != 15) return false;
    persanmRec& e = E(row);
    const std::uint8_t before = e.mark;
    if (key == EntryGridKey::Delete) e.mark = 0;
    else e.mark = e.mark < 9 ? static_cast<std::uint8_t>(e.mark + 1) : 1;
    ShowKind(row, 15);
    return e.mark != before;
}

// Reads every cell of the rows in use and goes on after a bad one, so the good values are stored
// even when the result is false. The bad cell remembered is the last one met.
bool TanmDlg1::SaveEntryGrid() {
    int badRow = 0, badCol = 0;
    const auto bad = [&](int r, int c) { badRow = r, badCol = c; };
    for (int r = 1; r <= MaxEntries; ++r) {
        if (!InUse(r)) continue;
        persanmRec& e = E(r);
        bool remove = false;
        for (int c = 1; c < columns_; ++c) {
            // A number that does not read leaves its field as it was.
            if (!CellReads(r, c)) {
                bad(r, c);
                continue;
            }
            const std::string& t = Cell(r, c);
            long long n = 0;
            double x = 0;
            switch (KindAt(c)) {
            // The prec test also catches a row whose cell does not say "-" but which has no
            // member.
            case 1: remove = remove || t == "-" || e.prec == 0; break;
            case 2: e.lastname = CapitalizeWords(t); break;
            case 3: e.firstname = CapitalizeWords(t); break;
            case 4: e.klass = UpCaseStr(t).substr(0, 8); break;
            case 5:
                // The result needs no test here or in the cases below, since CellReads has already
                // accepted the same text.
                ReadGridDecimalCell(t, x);
                e.avgift = x;
                break;
            case 6:
                ReadGridDecimalCell(t, x);
                e.eavgift = x;
                if (x != 0) e.eavgflag = 1;
                break;
            case 7: case 8: case 9: e.logi[KindAt(c) - 6] = MarkOf(t); break;
            case 10: e.stid = ParseTimeText(4, t); break;
            case 11:
            case 12:
                ReadGridWholeCell(t, Int16Min, Int16Max, n);
                (KindAt(c) == 11 ? e.plats : e.startande) = static_cast<std::int16_t>(n);
                break;
            case 13: e.ltid = ParseTimeText(4, t); break;
            case 14: e.segrtid = ParseTimeText(4, t); break;
            case 16:
                ReadGridWholeCell(CourseText(t), 0, 99999, n);
                e.bansize = static_cast<std::uint32_t>(n);
                break;
            // A negative time would wrap to a huge number in the unsigned field, so it is raised
            // to 0 first.
            case 17: e.kmtid = static_cast<std::uint32_t>(std::max<std::int32_t>(0, ParseTimeText(4, t))); break;
            // The badge has no case because its code is already in the record, put there by Key
            // and DecideBadgeOf.
            default: break;
            }
        }
        // Waits until the whole row is read: the user can move the columns, so the "-" may come
        // before other cells, which would write their values back into a cleared record. The row
        // is left empty in its place; later rows do not move up here.
        if (remove) std::memset(static_cast<void*>(&e), 0, sizeof e);
    }
    if (badRow == 0) return true;
    FailAt(badRow, badCol);
    return false;
}

bool TanmDlg1::Ok() { return SaveEntryGrid(); }

// Restores the entries and the layout, the two things copied at opening. No other field of CurAnm
// is covered.
void TanmDlg1::Cancel() {
    club_.CurAnm->persAnm = *tmpPers_;
    std::memcpy(layout_, tmpAD_, sizeof tmpAD_);
}

// Takes all entries, not just the edited row, because one keystroke can change other rows of the
// same class and Esc must undo those too.
std::string TanmDlg1::RecordBytes() const {
    return std::string(reinterpret_cast<const char*>(&club_.CurAnm->persAnm), sizeof(persAnmArr));
}

void TanmDlg1::SetRecordBytes(const std::string& bytes) {
    if (bytes.size() == sizeof(persAnmArr)) std::memcpy(static_cast<void*>(&club_.CurAnm->persAnm), bytes.data(), bytes.size());
}

bool TanmDlg1::HasWebPage() const { return !club_.CurAnm->arrurl.empty(); }

bool TanmDlg1::OpenOrganiserPage(const WebPageOpener& open) {
    return ::OpenWebPage(club_.CurAnm->arrurl.view().substr(0, 120), open);
}

namespace {
// The club's list settings for the pick, put back whatever happens.
class PickListSettings {
public:
    // The settings must be saved before the lines below overwrite them in the club record.
    explicit PickListSettings(ClubData& club) : club_(club) {
        club_.SaveListFilter(1);
        InfoRec& info = *club_.CurInfo;
        info.xfilter[1] = true;
        info.SortO = false;
        info.SortOrdn[10] = 1;
        info.SortOrdn[9] = 2;
        info.SortOrdn[1] = 3;
        info.SortOrdn[2] = 4;
    }
    ~PickListSettings() {
        // The pick list was built under the temporary settings, so it is dropped before the old
        // ones return. The destructor does this on an exception as well.
        MedlPick.reset();
        club_.RestoreListFilter();
    }
    PickListSettings(const PickListSettings&) = delete;
    PickListSettings& operator=(const PickListSettings&) = delete;

private:
    ClubData& club_;
};
} // namespace

bool TanmDlg1::PickMembers(WindowHandle owner) {
    // New entries go after the last row with a member, and gaps before it are not filled: members
    // in rows 1, 2 and 5 give n = 6.
    int n = 1;
    for (int r = 1; r <= MaxEntries; ++r)
        if (HasMember(r)) n = r + 1;
    const int first = n;
    {
        PickListSettings settings(club_);
        MedlPick = std::make_unique<TMedlPick>(club_);
        MedlPick->InitM(owner, Ansi("Välj medlem(mar)"), false, true, true, false, true, false, true);
        if (MedlPick->OkExec()) {
            for (int i = 0;; ++i) {
                const std::int32_t rec = MedlPick->GetPickData(i);
                // A negative record number marks the end of the chosen members.
                if (rec < 0) break;
                bool entered = false;
                // Looks through the rows added in this run too, so a member is entered once. A row
                // marked "-" has prec 0 and does not count, so its member can be picked again.
                for (int r = 1; r < n && !entered; ++r) entered = E(r).prec == rec;
                if (entered) continue;
                // Tested after the duplicates, so a full grid does not complain about members it
                // already holds. Members added before this point stay, and the result is then
                // still true.
                if (n > MaxEntries) {
                    ErrorBeep();
                    status[4] = EntriesFullText();
                    break;
                }
                // No record is loaded here for rec: the code relies on GetPickData having made
                // that member the current one, so nothing that moves CurMedl may come between.
                const MedlRec& m = *club_.CurMedl;
                persanmRec& e = E(n);
                // The row may still hold an entry that has a name but no member; clearing it keeps
                // its old values out of the new entry.
                std::memset(static_cast<void*>(&e), 0, sizeof e);
                e.prec = static_cast<std::int16_t>(rec);
                e.klass = m.aktiv.view().substr(0, 8);
                std::uint8_t group = 0;
                e.avgift = ClassFee(*club_.CurAnm, ' ', e.klass.view(), e.klass.view(), group);
                e.avgflag = group;
                e.lastname = m.lastname.view();
                e.firstname = m.firstname.view();
                // Without this, marking the new row "-" and then "+" would bring back the number
                // the row had at opening.
                keptPrec_[n] = e.prec;
                FillRow(n);
                ++n;
            }
        }
    }
    if (n == first) return false;
    // The cursor goes to the class of the first member added, with the editor open.
    PlaceCursor(first, ColumnOfKind(4));
    return true;
}

bool ShowIndividualEntries(WindowHandle owner, ClubData& club) {
    // Built before the sums are touched: if the constructor throws, nothing has been taken out and
    // nothing needs counting in.
    TanmDlg1 dlg(club);
    club.RecountAndSortEntries(-1);
    // Counted in again however the dialog ends, also when an error escapes it.
    struct CountIn {
        ClubData& club;
        ~CountIn() { club.RecountAndSortEntries(1); }
    } countIn{club};
    return ShowDialogView(owner, dlg);
}
