#pragma once
// The sort-order dialog ("sorteringsordn"): the ten sort fields of the member
// lists as rows, the first row the highest priority, each with a direction.
// A field's stored value is its row number, negative for descending, 0 for
// no sorting. The model holds the rows; the Qt view
// (registers/ui/sort_order_dialog_view.h) shows them. Texts are Windows-1252.
#include <array>
#include <cstdint>
#include <string>

#include "base/window_base.h"
#include "club/records.h"

constexpr int SortFieldCount = 10;

enum class SortDirection : int {
    None = 0,        // "-- ingen sortering   "
    Ascending = 1,   // "aö alfabetisk ordning"
    Descending = 2,  // "öa omvänd ordning    "
};

// The name of sort field 1..10 (10 characters, blank-padded).
std::string SortFieldName(int field);
// The text of a direction (21 characters) and the direction of a text
// (None for any other text).
std::string SortDirectionText(SortDirection direction);
SortDirection SortDirectionOfText(std::string_view text);

using SortOrder = IndexedArray<std::int8_t, 1, SortFieldCount>;

class SortOrderModel {
public:
    struct Row {
        int field;  // 1..10
        SortDirection direction;
    };

    // The rows of the stored order: every field once, ordered by its
    // priority |value|, the fields without sorting last in field order.
    explicit SortOrderModel(const SortOrder& order);

    const std::array<Row, SortFieldCount>& rows() const { return rows_; }
    // The arrow buttons: row r (0-based) changes places with its neighbour;
    // the new row of the moved field (r itself at either end).
    int MoveUp(int r);
    int MoveDown(int r);
    // A drag: the row at `from` is taken out and put in at `to`; the rows
    // between move by one. Returns the row it landed on.
    int Move(int from, int to);
    void SetDirection(int r, SortDirection direction);

    // OK: field of row i (1-based) := i, -i or 0 by the row's direction.
    void Store(SortOrder& order) const;
    // The order as the dialog opened (Cancel writes it back).
    const SortOrder& original() const { return original_; }

private:
    std::array<Row, SortFieldCount> rows_{};
    SortOrder original_{};
};

// Runs the sort-order dialog through the installed view; true on OK with the
// order stored, the order as it was on Cancel.
bool RunSortDialog(WindowHandle owner, InfoRec& info);
// The same on the current club record of the installed club data.
bool RunSortDialog(WindowHandle owner);

inline constexpr const char* SortDialogCaption = "sorteringsordn";
std::string SortDialogHint();
