/*
 * Keeps a growing table of text cells and lets free functions write into the model of the current
 * window. OpenGridView asks the installed maker for a window, remembers it in Current() and
 * rewinds the write position; the report calls look that pointer up again each time. WriteCell
 * stores at (xx, yy) and steps the column, EndLine steps the row, and SetCol and SetRow resize the
 * table when the position passes maxx or maxy. Rows get storage when first written, so reading
 * goes through Cell, which covers the gaps.
 */
#include "print/grid_view.h"

#include <algorithm>
#include <cmath>

namespace {

GridWindowMaker& Maker() {
    static GridWindowMaker maker;
    return maker;
}

GridWindow*& Current() {
    static GridWindow* current = nullptr;
    return current;
}

// Cell returns a reference, so a miss needs a string that outlives the call.
const std::string& EmptyText() {
    static const std::string empty;
    return empty;
}

} // namespace

int GridScalePercent = 100;

// The tie rule holds in the default floating-point rounding mode: 2.5 gives 2 and 3.5 gives 4.
long long NearInt(double value) { return static_cast<long long>(std::nearbyint(value)); }

int GridScaleFor(int formScalePercent) {
    // The result drops just above 100: 101 gives 80.8, rounded to 81, while 125 gives 100.
    if (formScalePercent > 100) return static_cast<int>(NearInt(formScalePercent * 8 / 10.0));
    return formScalePercent;
}

// --- the table ---

GridModel::GridModel() { Reset(); }

void GridModel::Reset() {
    xx = yy = 0;
    maxx = maxy = 1;
    heads.fill(0);
    headc = 0;
    columns_ = 5;
    rows_ = 5;
    widths_.assign(5, DefaultColumnWidth);
    cells_.clear();
}

// Shrinking also cuts the stored rows, so the text of a removed column does not return when the
// table grows again.
void GridModel::SetColumnCount(int n) {
    columns_ = std::max(1, n);
    widths_.resize(static_cast<std::size_t>(columns_), DefaultColumnWidth);
    for (auto& row : cells_)
        if (row.size() > static_cast<std::size_t>(columns_)) row.resize(static_cast<std::size_t>(columns_));
}

void GridModel::SetRowCount(int n) {
    rows_ = std::max(1, n);
    if (cells_.size() > static_cast<std::size_t>(rows_)) cells_.resize(static_cast<std::size_t>(rows_));
}

const std::string& GridModel::Cell(int column, int row) const {
    if (row < 0 || column < 0 || static_cast<std::size_t>(row) >= cells_.size()) return EmptyText();
    const auto& r = cells_[static_cast<std::size_t>(row)];
    if (static_cast<std::size_t>(column) >= r.size()) return EmptyText();
    return r[static_cast<std::size_t>(column)];
}

void GridModel::SetCell(int column, int row, std::string_view text) {
    // Writes outside the grid are dropped, so the grid must be sized first; WriteCell relies on
    // SetCol and SetRow for that.
    if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return;
    if (static_cast<std::size_t>(row) >= cells_.size()) cells_.resize(static_cast<std::size_t>(row) + 1);
    auto& r = cells_[static_cast<std::size_t>(row)];
    if (static_cast<std::size_t>(column) >= r.size()) r.resize(static_cast<std::size_t>(column) + 1);
    r[static_cast<std::size_t>(column)].assign(text.substr(0, MaxCellText));
}

int GridModel::ColumnWidth(int column) const {
    if (column < 0 || column >= columns_) return 0;
    return widths_[static_cast<std::size_t>(column)];
}

void GridModel::SetColumnWidth(int column, int width) {
    if (column < 0 || column >= columns_) return;
    widths_[static_cast<std::size_t>(column)] = std::max(0, width);
}

bool GridModel::IsHeadingRow(int row) const {
    // Entries never set hold 0, so row 0 always counts.
    return std::find(heads.begin(), heads.end(), row) != heads.end();
}

double GridModel::TextWidth(std::string_view text) const {
    double w = 0;
    // Without the cast a byte above 127 could become a negative index where char is signed.
    for (const char ch : text) w += charWidths_[static_cast<unsigned char>(ch)];
    return w;
}

void GridModel::SetCol(std::int32_t column) {
    xx = column;
    if (column > maxx) {
        maxx = column;
        // The count follows maxx, not the old count: with maxx 2 and five columns, moving to
        // column 3 leaves four columns.
        SetColumnCount(column + 1);
    }
}

void GridModel::SetRow(std::int32_t row) {
    yy = row;
    if (row > maxy) {
        maxy = row;
        SetRowCount(row + 1);
    }
}

// The increment comes first, so marks fill entries 1 to 512 and entry 0 keeps its 0.
void GridModel::MarkHeading() {
    // Beyond the last entry each further mark replaces the last one.
    if (headc < MaxHeadings) ++headc;
    heads[static_cast<std::size_t>(headc)] = yy;
}

void GridModel::WriteCell(std::string_view text) {
    std::string cell;
    cell.reserve(text.size() + 4);
    cell += ' ';
    cell += text;
    cell += "   ";
    // The padding counts: a text over 251 bytes loses trailing blanks first, and one over 254
    // loses its own end.
    if (cell.size() > MaxCellText) cell.resize(MaxCellText);
    // A cell measuring 90 at scale 150 wants 135 pixels; a column already wider keeps its width.
    const int want = static_cast<int>(NearInt(TextWidth(cell) * scalePercent / 100.0));
    if (ColumnWidth(xx) < want) SetColumnWidth(xx, want);
    SetCell(xx, yy, cell);
    SetCol(xx + 1);
}

void GridModel::EndLine(std::string_view text) {
    if (!text.empty()) WriteCell(text);
    SetRow(yy + 1);
    SetCol(0);
}

// --- the viewers ---

GridWindow::~GridWindow() {
    // An older window may go away after a newer one was opened, and must not clear the newer one's
    // pointer.
    if (Current() == this) Current() = nullptr;
}

void SetGridWindowMaker(GridWindowMaker maker) { Maker() = std::move(maker); }

GridWindow* GridView() { return Current(); }

bool OpenGridView(WindowHandle owner, std::string_view caption) {
    if (!Maker()) return false;
    GridWindow* w = Maker()(owner, caption);
    // Tested before Current() is set, so a failed open leaves the earlier viewer current.
    if (!w) return false;
    Current() = w;
    GridModel& m = w->Model();
    m.caption = std::string(caption);
    m.xx = m.yy = 0;
    m.maxx = 2;
    m.maxy = 3;
    m.SetCol(0);
    m.SetRow(0);
    return true;
}

void GridSetCol(std::int32_t column) {
    if (GridView()) GridView()->Model().SetCol(column);
}
void GridSetRow(std::int32_t row) {
    if (GridView()) GridView()->Model().SetRow(row);
}
void GridMarkHeading() {
    if (GridView()) GridView()->Model().MarkHeading();
}
void GridWriteCell(std::string_view text) {
    if (GridView()) GridView()->Model().WriteCell(text);
}
void GridEndLine(std::string_view text) {
    if (GridView()) GridView()->Model().EndLine(text);
}
void GridStatus(std::string_view text) {
    if (GridView()) GridView()->ShowStatus(text);
}
void GridShow() {
    if (GridView()) GridView()->ShowViewer();
}
