#pragma once
// The grid viewer: every screen report is shown as one table in a non-modal
// viewer window, which then prints it through the report engine or exports
// it as an HTML page, an XML file with its XSL stylesheet, or a PDF file.
//
// A report fills the table through the report interface below, much as a
// printed report writes lines; the calls always work on the viewer opened
// last (GridView), so one report at a time:
//
//   if (!OpenGridView(owner, caption)) return;     // a new viewer, hourglass on
//   GridWriteCell("Lnr"); GridWriteCell("Namn"); GridEndLine("");  // row 0: the column heads
//   for each record: GridWriteCell(...); ...; GridEndLine("");
//   GridEndLine(""); GridMarkHeading();           // an empty row drawn with the heads
//   GridStatus("1599 medlemmar");
//   GridShow();                                   // cursor back, viewer shown, no waiting
//
// Row 0 holds the column heads and is written first. A written cell holds a
// blank, the text and three blanks (at most 255 characters) and widens its
// column to the text. GridShow must end every OpenGridView that succeeded,
// also when the report stops early, since it puts the cursor back.
//
// Texts are Windows-1252 bytes. The table itself (GridModel) is plain: the
// window is installed by the Qt side (print/ui/grid_viewer.h) through
// SetGridWindowMaker; tests install their own.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/window_base.h"

// The table of one viewer, with the state of the report interface.
class GridModel {
public:
    static constexpr int MaxHeadings = 512;
    static constexpr int DefaultColumnWidth = 64;  // screen pixels
    static constexpr std::size_t MaxCellText = 255;

    GridModel();

    // --- the state of the report interface ---
    std::int32_t xx = 0, yy = 0;      // current column and row
    std::int32_t maxx = 1, maxy = 1;  // highest column and row that sized the grid
    std::array<std::int32_t, MaxHeadings + 1> heads{};  // rows marked as headings; unset entries 0
    std::int32_t headc = 0;           // marks made, at most 512

    // The window's caption (its title), Windows-1252.
    std::string caption;
    // Point size of the grid's font (the PDF's base size).
    int fontPointSize = 8;

    // Back to the state of a fresh viewer (five columns and rows, all empty),
    // keeping the text measure, the scale and the font size.
    void Reset();

    // --- the report operations ---
    void SetCol(std::int32_t column);
    void SetRow(std::int32_t row);
    void MarkHeading();
    void WriteCell(std::string_view text);
    void EndLine(std::string_view text);

    // --- the grid ---
    int ColumnCount() const { return columns_; }
    int RowCount() const { return rows_; }
    void SetColumnCount(int n);
    void SetRowCount(int n);
    // Empty outside the grid.
    const std::string& Cell(int column, int row) const;
    void SetCell(int column, int row, std::string_view text);
    int ColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);
    const std::vector<int>& ColumnWidths() const { return widths_; }
    // Whether the viewer draws the row with the column heads (row 0 always).
    bool IsHeadingRow(int row) const;

    // Width of a text in the grid's font: the sum of the advances of its
    // bytes (pixels, fractions kept). The window sets the advances from its font.
    void SetCharWidths(const std::array<double, 256>& widths) { charWidths_ = widths; }
    double TextWidth(std::string_view text) const;
    // The viewer's scale in percent (GridScalePercent when the window was made).
    int scalePercent = 100;

private:
    int columns_ = 5, rows_ = 5;
    std::vector<int> widths_;
    std::vector<std::vector<std::string>> cells_;  // by row; a row holds the columns written so far
    std::array<double, 256> charWidths_{};
};

// What the report interface needs of a viewer window.
class GridWindow {
public:
    virtual ~GridWindow();  // a window that goes away is forgotten by GridView
    virtual GridModel& Model() = 0;
    virtual void ShowStatus(std::string_view text) = 0;
    // Puts back the cursor of before OpenGridView and shows the filled table, without waiting.
    virtual void ShowViewer() = 0;
};

// Makes a viewer owned by the owner with the caption (hourglass on); null when it cannot.
using GridWindowMaker = std::function<GridWindow*(WindowHandle owner, std::string_view caption)>;
void SetGridWindowMaker(GridWindowMaker maker);

// The viewer opened last (null before the first and after it has gone).
GridWindow* GridView();
// The viewer's scale: FormScalePercent, and above 100 eight tenths of it.
int GridScaleFor(int formScalePercent);
extern int GridScalePercent;

// --- the report interface (all on GridView; nothing happens without one) ---
bool OpenGridView(WindowHandle owner, std::string_view caption);
void GridSetCol(std::int32_t column);
void GridSetRow(std::int32_t row);
void GridMarkHeading();
void GridWriteCell(std::string_view text);
void GridEndLine(std::string_view text);
void GridStatus(std::string_view text);
void GridShow();

// The nearest integer, a tie going to the even neighbour.
long long NearInt(double value);
