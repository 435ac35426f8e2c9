#pragma once
// What the individual and the team entries grids have in common, as plain
// code: a grid of text cells over rows 1..Rows() and columns 0..Columns()-1
// (column 0 the fixed row numbers, row 0 the headings), the column kind shown
// in each column as the club record keeps it, the editor's text, what a
// keystroke changes, the five status panels, and the cursor a check or a pick
// leaves. The Qt view (registers/ui/entries_grid_view.h) is a thin table over
// it. Texts are Windows-1252.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/window_base.h"

// How a cell is drawn beyond the grid's own drawing.
enum class EntryCellLook { Normal, Plus, Minus, ReadOnly };

// A keystroke the grid handles itself (not in the cell editor).
enum class EntryGridKey { Space, Delete };

// An edit mask of the form "0000;0; ": the slots ('0' a required digit, '9'
// an optional digit, '#' an optional digit or sign, anything else a literal
// character), whether the literals are part of the text (the 1 or 0 after
// the first ';') and the character shown in an empty slot.
struct EntryEditMask {
    struct Group {
        int width = 0;            // digit slots of the group
        bool sign = false;        // its first slot also takes a sign
    };
    std::vector<Group> groups;    // digit groups, separated by the literals
    std::string literals;         // literals[i] stands between groups i and i + 1
    bool keepLiterals = true;
    char blank = ' ';
    bool empty() const { return groups.empty(); }
};
EntryEditMask ParseEntryEditMask(std::string_view mask);
// Whether a text fits the mask: at most as many groups as the mask has,
// split at its literals (or without them when they are not kept), each group
// blanks and at most its number of digits (a leading sign where allowed).
// Required digits may still be missing: the grid reads a short number or time
// as it stands.
bool FitsEntryEditMask(const EntryEditMask& mask, std::string_view text);
// A text made to fit the mask where only leading zeros keep it out: a time
// whose minutes have more digits than the mask's first group (the time text
// always writes three) loses its leading zeros down to the group's width.
// Any other text comes back as it is.
std::string FitToEntryEditMask(const EntryEditMask& mask, std::string text);

// The number readers of the grids. A whole number: blanks around it allowed,
// one leading sign; false for anything else or a value beyond [lo, hi].
bool ReadGridWhole(std::string_view text, long long lo, long long hi, long long& value);
// A decimal number ('.' as the point); false when it is none.
bool ReadGridDecimal(std::string_view text, double& value);
// A number cell at OK: empty is 0; false when the text is not a number.
bool ReadGridWholeCell(std::string_view text, long long lo, long long hi, long long& value);
bool ReadGridDecimalCell(std::string_view text, double& value);

// One kind of column: its heading, its width in characters and the help text
// shown while its cell is edited (UTF-8; the grid gives them as Windows-1252).
struct EntryKindSpec {
    const char* header;
    int width;
    const char* help;
};

class EntryGrid {
public:
    // kinds: one spec per column kind (`columns` of them); a kind outside
    // them shows `unknownHeader`.
    EntryGrid(int rows, int columns, std::int8_t* layout, const EntryKindSpec* kinds, const char* unknownHeader);
    virtual ~EntryGrid() = default;
    EntryGrid(const EntryGrid&) = delete;
    EntryGrid& operator=(const EntryGrid&) = delete;

    int Rows() const { return rows_; }
    int Columns() const { return columns_; }
    // The kind shown in grid column c (0..Columns()-1).
    int KindAt(int col) const { return layout_[col]; }
    // The grid column 1..Columns()-1 showing `kind`; the kind itself when none does.
    int ColumnOfKind(int kind) const;
    std::string Header(int col) const;
    // The column width in characters (the width of one more letter "X" is used).
    int WidthChars(int col) const;
    std::string HelpText(int kind) const;
    bool KnownKind(int kind) const { return kind >= 0 && kind < columns_; }
    // The row number of column 0, right-aligned in 3 positions.
    static std::string RowNumberText(int row);

    const std::string& Cell(int row, int col) const;
    virtual bool Selectable(int row, int col) const { (void)row, (void)col; return true; }
    virtual bool Editable(int row, int col) const { return Selectable(row, col); }
    virtual EntryCellLook Look(int row, int col) const = 0;
    virtual std::string Mask(int row, int col) const { (void)row, (void)col; return {}; }
    // The tooltip of a row (the entrant's name); empty when none.
    virtual std::string RowHint(int row) const { (void)row; return {}; }

    // The editor opens on a cell: its text, and the status panels.
    virtual std::string EditText(int row, int col) = 0;
    // The editor's text changed: the cell keeps it and the record follows.
    virtual void SetEditText(int row, int col, std::string_view text) = 0;
    // Esc in the editor: the record and the cells as they were when the
    // editor opened (EditText takes the copy).
    void CancelEdit();
    // A key on a cell outside the editor; true when something changed.
    virtual bool Key(int row, int col, EntryGridKey key) { (void)row, (void)col, (void)key; return false; }

    // A column dragged from grid column `from` to `to` (both 1..Columns()-1):
    // the layout and the cells move as the grid moves its columns.
    void MoveColumn(int from, int to);

    // OK: true when every cell read back; otherwise the cursor is on the last
    // bad cell with the editor to be opened.
    virtual bool Ok() = 0;
    // Cancel: the record and the layout as they were at opening.
    virtual void Cancel() = 0;

    // The five status panels (row, count, column, kinds, help text).
    std::array<std::string, 5> status;
    // Where the view puts the cursor after opening, a pick or a failed OK.
    struct Cursor {
        int row = 1, col = 1, top = 1;
        bool openEditor = false;
    };
    Cursor cursor;
    // Changes whenever the view must take up `cursor`.
    int cursorSerial = 0;

protected:
    std::string& CellRef(int row, int col);
    void CountPanels(int inUse, int kinds);
    // The cursor on (row, col), the top row 3 above it, the editor opening.
    void PlaceCursor(int row, int col);
    // The record bytes an Esc puts back.
    virtual std::string RecordBytes() const = 0;
    virtual void SetRecordBytes(const std::string& bytes) = 0;
    // Takes the copy that CancelEdit restores.
    void KeepForEdit();
    // A layout that is not a permutation of 0..Columns()-1 becomes the
    // natural order.
    void CheckLayout();
    // The layout checked, the headings and the row numbers in their cells
    // (column 0 of row 0 too when `cornerNumber`).
    void SetupGrid(bool cornerNumber);
    // The status panels and the copy for Esc as the editor opens on a cell.
    void OpenEditor(int col, int inUse, int kinds);
    // A failed check: the beep, the message and the cursor on the bad cell.
    void FailAt(int row, int col);

    int rows_, columns_;
    std::int8_t* layout_;
    const EntryKindSpec* kinds_;
    const char* unknownHeader_;

private:
    std::vector<std::string> cells_;
    std::string editRecord_;
    std::vector<std::string> editCells_;
};
