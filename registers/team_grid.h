#pragma once
// The team entries of the current competition ("lagtävlingsanmälningsregister")
// as a grid: rows 1..20 of CurLag, one column per field in the order the club
// record keeps (anmFormData2). Every keystroke goes into CurLag at once; OK
// checks the numbers, Cancel puts the rows and the column order back. Texts
// are Windows-1252.
#include <memory>
#include <string>
#include <string_view>

#include "club/club_data.h"
#include "registers/dialog_views.h"
#include "registers/entry_grid.h"

constexpr int TeamKinds = 8;

class TlagAnmDlg1 : public EntryGrid {
public:
    // Takes the copies Cancel restores, checks the layout, shows the rows and
    // puts the cursor after the last team.
    explicit TlagAnmDlg1(ClubData& club);

    EntryCellLook Look(int row, int col) const override;
    std::string EditText(int row, int col) override;
    void SetEditText(int row, int col, std::string_view text) override;
    bool Ok() override;
    void Cancel() override;

    bool InUse(int row) const;  // antal > 0
    int RowsInUse() const;
    std::string KindText(int row, int kind) const;

    void SetupTeamGrid();
    void ShowTeamRows();
    bool StoreTeamRows();

private:
    // Whether a number cell's text reads as its number (OK takes it).
    bool CellReads(int row, int col) const;
    std::string RecordBytes() const override;
    void SetRecordBytes(const std::string& bytes) override;
    laganmRec& L(int row) { return club_.CurLag->L[row]; }
    const laganmRec& L(int row) const { return club_.CurLag->L[row]; }

    ClubData& club_;
    std::unique_ptr<LagRec> tmpLag_;
    std::int8_t tmpAD_[9]{};
};

// Opens the team entries dialog on club.CurLag over `owner` through the
// installed view of TlagAnmDlg1; row 0 of CurLag is recomputed after it,
// however it ends. True when it ended with OK.
bool ShowTeamEntries(WindowHandle owner, ClubData& club);

// Makes the competition dialog's "anmäl" and "laganmäl" open the two entries
// dialogs (through the installed views of TanmDlg1 and TlagAnmDlg1).
void InstallEntriesDialogs();
