/*
 * Holds the text cells, the column layout and the cursor that the entries grids share, together
 * with the mask and number readers they use. The cells lie row by row in one vector that includes
 * the heading row and the number column. layout_ points to storage of the caller, so CheckLayout
 * and MoveColumn change the caller's data directly. A derived grid calls SetupGrid before it fills
 * cells by kind, because that call may replace the layout. KeepForEdit copies the record bytes and
 * the cells when an editor opens, and CancelEdit puts both back.
 */
#include "registers/entry_grid.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/beep.h"
#include "base/codepage.h"
#include "base/text.h"
#include "registers/competition_dialog.h"

namespace {

// Takes off spaces only, not tabs, and returns a view into the caller's text.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// A plain comparison, since std::isdigit is undefined for the negative char values that
// Windows-1252 letters can have.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One group of the text against one group of the mask.
bool FitsGroup(const EntryEditMask::Group& g, std::string_view part, char blank) {
    // Blanks take no width. Under "#000", which is 4 wide, "-100" fits with a width of 4 and
    // "-1000" fails with 5.
    int used = 0;  // width taken: a sign takes the first one
    for (const char c : part) {
        if (c == blank || c == ' ') continue;
        if ((c == '-' || c == '+') && g.sign && used == 0) {
            ++used;
            continue;
        }
        if (!IsDigit(c)) return false;
        ++used;
    }
    return used <= g.width;
}

} // namespace

// "000:00;1; " gives groups of width 3 and 2, the literal ":", kept literals and a space as the
// blank. There is one group more than there are literals. An empty mask has no groups, and
// FitsEntryEditMask then takes any text.
EntryEditMask ParseEntryEditMask(std::string_view mask) {
    EntryEditMask m;
    if (mask.empty()) return m;
    const std::size_t semi = mask.find(';');
    const std::string_view width = mask.substr(0, semi);
    if (semi != std::string_view::npos) {
        const std::string_view rest = mask.substr(semi + 1);
        m.keepLiterals = rest.empty() || rest.front() != '0';
        const std::size_t semi2 = rest.find(';');
        if (semi2 != std::string_view::npos && semi2 + 1 < rest.size()) m.blank = rest[semi2 + 1];
    }
    EntryEditMask::Group g;
    for (const char c : width) {
        if (c == '0' || c == '9' || c == '#') {
            // A '#' allows a sign only as the first slot of its group; later ones count as width
            // alone.
            if (g.width == 0 && c == '#') g.sign = true;
            ++g.width;
        } else {
            m.groups.push_back(g);
            m.literals += c;
            g = {};
        }
    }
    m.groups.push_back(g);
    return m;
}

bool FitsEntryEditMask(const EntryEditMask& mask, std::string_view text) {
    if (mask.empty()) return true;
    std::size_t group = 0;
    std::size_t start = 0;
    // Runs one step past the last character so that the end of the text closes the last group as a
    // literal closes the others.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const bool atLiteral = i < text.size() && group < mask.literals.size() && text[i] == mask.literals[group];
        if (i < text.size() && !atLiteral) continue;
        if (group >= mask.groups.size()) return false;
        if (!FitsGroup(mask.groups[group], text.substr(start, i - start), mask.blank)) return false;
        ++group;
        start = i + 1;
    }
    return true;
}

// Under "00:00" the text "010:02" becomes "10:02", but "110:02" has no leading zero to lose and
// comes back whole. A zero goes only when a digit follows it, so "0:30" keeps its own.
std::string FitToEntryEditMask(const EntryEditMask& mask, std::string text) {
    std::string_view fitted = text;
    while (!FitsEntryEditMask(mask, fitted) && fitted.size() > 1 && fitted.front() == '0' && IsDigit(fitted[1]))
        fitted.remove_prefix(1);
    return FitsEntryEditMask(mask, fitted) ? std::string(fitted) : text;
}

bool ReadGridWhole(std::string_view text, long long lo, long long hi, long long& value) {
    std::string_view s = Trim(text);
    // std::from_chars reads a minus but refuses a plus, so a leading plus is taken off by hand.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '+') return false;
    long long v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must have been read, so "12a" fails. value is written only on success and
    // otherwise keeps what the caller had in it.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || v < lo || v > hi) return false;
    value = v;
    return true;
}

bool ReadGridDecimal(std::string_view text, double& value) { return ParseFee(text, value); }

// Differs from ReadGridWhole only for blank text, which is refused there and counts as 0 here,
// whatever lo and hi are.
bool ReadGridWholeCell(std::string_view text, long long lo, long long hi, long long& value) {
    if (Trim(text).empty()) {
        value = 0;
        return true;
    }
    return ReadGridWhole(text, lo, hi, value);
}

bool ReadGridDecimalCell(std::string_view text, double& value) {
    if (Trim(text).empty()) {
        value = 0;
        return true;
    }
    return ReadGridDecimal(text, value);
}

// --- the grid ---

EntryGrid::EntryGrid(int rows, int columns, std::int8_t* layout, const EntryKindSpec* kinds,
                     const char* unknownHeader)
    : rows_(rows), columns_(columns), layout_(layout), kinds_(kinds), unknownHeader_(unknownHeader),
      cells_(static_cast<std::size_t>((rows + 1) * columns)) {}

std::string EntryGrid::Header(int col) const {
    const int k = KindAt(col);
    return KnownKind(k) ? Ansi(kinds_[k].header) : std::string(unknownHeader_);
}

int EntryGrid::WidthChars(int col) const {
    const int k = KindAt(col);
    return KnownKind(k) ? kinds_[k].width : 3;
}

std::string EntryGrid::HelpText(int kind) const { return KnownKind(kind) ? Ansi(kinds_[kind].help) : std::string(); }

void EntryGrid::SetupGrid(bool cornerNumber) {
    // Comes first because the headings are looked up through the layout.
    CheckLayout();
    for (int c = 0; c < columns_; ++c) CellRef(0, c) = Header(c);
    // Starting at row 0 replaces the heading just written in the corner with the row number 0.
    for (int r = cornerNumber ? 0 : 1; r <= rows_; ++r) CellRef(r, 0) = RowNumberText(r);
}

void EntryGrid::OpenEditor(int col, int inUse, int kinds) {
    KeepForEdit();
    status[4] = HelpText(KindAt(col));
    CountPanels(inUse, kinds);
}

void EntryGrid::FailAt(int row, int col) {
    ErrorBeep();
    status[4] = Ansi("fel i inmatningen, tider (MMM:SS,MM:SS)");
    PlaceCursor(row, col);
}

std::string EntryGrid::RowNumberText(int row) { return BlankPadInt(row, 3); }

// A position outside the grid gives a shared empty string, so callers may ask without checking.
// CellRef has no such test and needs a valid position.
const std::string& EntryGrid::Cell(int row, int col) const {
    static const std::string none;
    if (row < 0 || row > rows_ || col < 0 || col >= columns_) return none;
    return cells_[static_cast<std::size_t>(row * columns_ + col)];
}

std::string& EntryGrid::CellRef(int row, int col) {
    return cells_[static_cast<std::size_t>(row * columns_ + col)];
}

int EntryGrid::ColumnOfKind(int kind) const {
    for (int c = 1; c < columns_; ++c)
        if (layout_[c] == kind) return c;
    return kind;
}

// With four columns, 0, 2, 2, 3 repeats a kind and becomes 0, 1, 2, 3. The range is tested before
// the kind is used as an index into seen.
void EntryGrid::CheckLayout() {
    std::vector<bool> seen(static_cast<std::size_t>(columns_), false);
    bool valid = true;
    for (int c = 0; c < columns_ && valid; ++c) {
        const int k = layout_[c];
        if (k < 0 || k >= columns_ || seen[static_cast<std::size_t>(k)]) valid = false;
        else seen[static_cast<std::size_t>(k)] = true;
    }
    if (!valid)
        for (int c = 0; c < columns_; ++c) layout_[c] = static_cast<std::int8_t>(c);
}

// Moving column 1 to 3 turns the layout 0, 1, 2, 3 into 0, 2, 3, 1. Column 0 can be neither moved
// nor displaced.
void EntryGrid::MoveColumn(int from, int to) {
    if (from < 1 || to < 1 || from >= columns_ || to >= columns_ || from == to) return;
    const std::int8_t kind = layout_[from];
    // The source and target ranges overlap, so the copy runs in the direction that reads each kind
    // before it is overwritten.
    if (from < to) std::copy(layout_ + from + 1, layout_ + to + 1, layout_ + from);
    else std::copy_backward(layout_ + to, layout_ + from, layout_ + from + 1);
    layout_[to] = kind;
    // Turns each row's cells in the same way, the heading row included, so that they still match
    // the layout.
    for (int r = 0; r <= rows_; ++r) {
        auto first = cells_.begin() + r * columns_;
        if (from < to) std::rotate(first + from, first + from + 1, first + to + 1);
        else std::rotate(first + to, first + from, first + from + 1);
    }
}

void EntryGrid::CountPanels(int inUse, int kinds) {
    status[1] = BlankPadInt(inUse, 3);
    status[3] = BlankPadInt(kinds, 3);
}

void EntryGrid::PlaceCursor(int row, int col) {
    cursor.row = row;
    cursor.col = col;
    // Row 10 gives top row 7; near the start it stops at row 1.
    cursor.top = std::max(1, row - 3);
    cursor.openEditor = true;
    // Counted up even when the cell is the same as before, so the view notices that it must go
    // there again.
    ++cursorSerial;
}

void EntryGrid::KeepForEdit() {
    editRecord_ = RecordBytes();
    editCells_ = cells_;
}

void EntryGrid::CancelEdit() {
    // Empty bytes mean that no editor has opened yet, so there is nothing to put back. The copy is
    // kept after use.
    if (editRecord_.empty()) return;
    SetRecordBytes(editRecord_);
    cells_ = editCells_;
}
