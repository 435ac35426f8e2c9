#pragma once
// The individual entries of the current competition ("tävlingsanmälningsregister")
// as a grid: one row per entry of CurAnm (rows 1..200), one column per entry
// field in the order the club record keeps (anmFormData1). It edits CurAnm in
// place from the first keystroke and keeps the values that depend on others
// current (fee group, starters, winner's time and course length within a
// class, the badge, the kilometre time); OK checks the numbers, Cancel puts
// the entries and the column order back. Texts are Windows-1252.
#include <memory>
#include <string>
#include <string_view>

#include "club/club_data.h"
#include "registers/dialog_views.h"
#include "registers/entry_grid.h"
#include "registers/web_page.h"

constexpr int EntryKinds = 18;

// Seconds as the kilometre-time column shows them (always minutes and seconds).
std::string EntryTimeText(std::int32_t seconds);
// The status text of a pick that found no free row for every member.
std::string EntriesFullText();

class TanmDlg1 : public EntryGrid {
public:
    // Takes the copies Cancel restores, checks the layout and fills the grid.
    explicit TanmDlg1(ClubData& club);

    bool Selectable(int row, int col) const override;
    bool Editable(int row, int col) const override;
    EntryCellLook Look(int row, int col) const override;
    std::string Mask(int row, int col) const override;
    std::string RowHint(int row) const override;
    std::string EditText(int row, int col) override;
    void SetEditText(int row, int col, std::string_view text) override;
    bool Key(int row, int col, EntryGridKey key) override;
    bool Ok() override;
    void Cancel() override;

    // "hämta medlemmar": the chosen members appended after the last entry
    // with a member; true when at least one was added.
    bool PickMembers(WindowHandle owner);
    // "www": the organiser's page through the web-page filter.
    bool HasWebPage() const;
    bool OpenOrganiserPage(const WebPageOpener& open);

    // An entry is in use when it has a last name; it has a member when prec > 0.
    bool InUse(int row) const;
    bool HasMember(int row) const;
    int EntriesWithMember() const;

    // The text of one kind for an entry.
    std::string KindText(int row, int kind) const;

    void SetupEntryGrid();
    void FillEntryGrid();
    bool SaveEntryGrid();

private:
    // Whether a number cell's text reads as its number (OK takes it).
    bool CellReads(int row, int col) const;
    std::string RecordBytes() const override;
    void SetRecordBytes(const std::string& bytes) override;
    persanmRec& E(int row) { return club_.CurAnm->persAnm[row]; }
    const persanmRec& E(int row) const { return club_.CurAnm->persAnm[row]; }
    void FillRow(int row);
    void ShowKind(int row, int kind);
    void DecideBadgeOf(int row);
    void KilometreTime(int row);
    // Every other row in use of this row's class.
    template <class F>
    void ForClass(int row, F f);
    // The same value (set) and cell text into the other rows of the class.
    template <class Set>
    void CopyWithinClass(int row, int col, std::string_view text, Set set);

    ClubData& club_;
    std::unique_ptr<persAnmArr> tmpPers_;
    std::int8_t tmpAD_[19]{};
    // The member of each row as it was at opening (or as the pick put it):
    // a row marked "-" gets it back when anything else is typed.
    std::int16_t keptPrec_[MaxEntries + 1]{};
};

// Opens the individual entries dialog on club.CurAnm over `owner`: the
// entries are taken out of the sums before and counted in (and sorted) after,
// whatever the outcome. True when it ended with OK.
// The dialog itself runs through the installed view of TanmDlg1.
bool ShowIndividualEntries(WindowHandle owner, ClubData& club);
