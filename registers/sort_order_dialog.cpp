/*
 * Turns a stored sort order, one signed number per field, into rows that can be moved about, and
 * back again. RunSortDialog builds the model from the record and shows it; moves and direction
 * changes touch only the model's rows until OK calls Store. A row's place is its priority, so no
 * separate number has to be kept in step.
 */
#include "registers/sort_order_dialog.h"

#include <algorithm>
#include <cstdlib>

#include "base/codepage.h"
#include "club/club_data.h"
#include "registers/dialog_views.h"

namespace {
const char* const FieldNames[SortFieldCount] = {
    "efternamn ", "förnamn   ", "adress    ", "postnummer", "födelseår ",
    "utdelnkod ", "avg.kateg.", "funktionär", "tävl.klass", "anm.nummer",
};
// Indexed by the SortDirection value, so the order here must follow the enum; both conversions
// below cast between the two.
const char* const DirectionTexts[3] = {"-- ingen sortering   ", "aö alfabetisk ordning", "öa omvänd ordning    "};

bool ValidRow(int r) { return r >= 0 && r < SortFieldCount; }
} // namespace

std::string SortFieldName(int field) {
    if (field < 1 || field > SortFieldCount) return {};
    return Ansi(FieldNames[field - 1]);
}

std::string SortDirectionText(SortDirection direction) {
    return Ansi(DirectionTexts[static_cast<int>(direction)]);
}

SortDirection SortDirectionOfText(std::string_view text) {
    for (int d = 0; d < 3; ++d)
        if (text == Ansi(DirectionTexts[d])) return static_cast<SortDirection>(d);
    return SortDirection::None;
}

SortOrderModel::SortOrderModel(const SortOrder& order) : original_(order) {
    std::array<int, SortFieldCount> rank{};
    for (int k = 1; k <= SortFieldCount; ++k) {
        const int v = order[k];
        rows_[static_cast<std::size_t>(k - 1)] = {
            k, v > 0 ? SortDirection::Ascending : (v < 0 ? SortDirection::Descending : SortDirection::None)};
        // Unsorted fields rank 101 to 110, behind the priorities 1 to 10 that Store writes. With
        // field 1 at 0, field 2 at -2 and field 3 at 1, the rows begin 3, 2 and field 1 comes
        // after all sorted ones.
        rank[static_cast<std::size_t>(k - 1)] = v == 0 ? 100 + k : std::abs(v);
    }
    // Equal ranks (a damaged order) keep their field order.
    std::stable_sort(rows_.begin(), rows_.end(), [&](const Row& a, const Row& b) {
        return rank[static_cast<std::size_t>(a.field - 1)] < rank[static_cast<std::size_t>(b.field - 1)];
    });
}

int SortOrderModel::Move(int from, int to) {
    if (!ValidRow(from)) return from;
    // A target beyond either end lands on the nearest row, while an invalid source moves nothing.
    to = std::clamp(to, 0, SortFieldCount - 1);
    const Row moved = rows_[static_cast<std::size_t>(from)];
    // The ranges overlap, so the copy direction matters. Moving row 2 to 5 shifts rows 3 to 5 up,
    // front first; moving up shifts rows down and must start from the back, or rows would be
    // overwritten before they are copied.
    if (from < to)
        std::copy(rows_.begin() + from + 1, rows_.begin() + to + 1, rows_.begin() + from);
    else if (from > to)
        std::copy_backward(rows_.begin() + to, rows_.begin() + from, rows_.begin() + from + 1);
    rows_[static_cast<std::size_t>(to)] = moved;
    return to;
}

int SortOrderModel::MoveUp(int r) { return ValidRow(r) && r > 0 ? Move(r, r - 1) : r; }
int SortOrderModel::MoveDown(int r) { return ValidRow(r) && r < SortFieldCount - 1 ? Move(r, r + 1) : r; }

void SortOrderModel::SetDirection(int r, SortDirection direction) {
    if (ValidRow(r)) rows_[static_cast<std::size_t>(r)].direction = direction;
}

void SortOrderModel::Store(SortOrder& order) const {
    for (int i = 1; i <= SortFieldCount; ++i) {
        const Row& row = rows_[static_cast<std::size_t>(i - 1)];
        // An unsorted row still uses up its number: None in row 1 and descending in row 2 store 0
        // and -2.
        std::int8_t v = 0;
        if (row.direction == SortDirection::Ascending) v = static_cast<std::int8_t>(i);
        if (row.direction == SortDirection::Descending) v = static_cast<std::int8_t>(-i);
        order[row.field] = v;
    }
}

bool RunSortDialog(WindowHandle owner, InfoRec& info) {
    SortOrderModel model(info.SortOrdn);
    const bool ok = ShowDialogView(owner, model);
    if (ok)
        model.Store(info.SortOrdn);
    else
        info.SortOrdn = model.original();
    return ok;
}

bool RunSortDialog(WindowHandle owner) {
    ClubData* club = InstalledClubData();
    // With no club or no current record no dialog opens, and the caller sees the same result as
    // for Cancel.
    if (!club || !club->CurInfo) return false;
    return RunSortDialog(owner, *club->CurInfo);
}

std::string SortDialogHint() {
    return Ansi("dra med musen eller flytta med pilknapparna för att välja vilket fält som ska ha prioritet vid "
                "sortering, välj sorteringsordning upp eller ner  i höger kolumn");
}
