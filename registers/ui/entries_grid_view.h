#pragma once
// The windows of the individual and the team entries: a thin QTableView over
// the plain grid (registers/entry_grid.h), with OK, Cancel and, for the
// individual entries, "hämta medlemmar" and "www", and five status panels.
// Cancel, Esc and the window's close button all end in reject(), which puts
// the entries and the column order back.
#include <QDialog>

#include <array>

class EntryGrid;
class EntryGridTable;
class EntryGridTableModel;
class QLabel;
class QPushButton;
class QStatusBar;
class QTableView;
class TanmDlg1;
class TlagAnmDlg1;

class EntryGridDialog : public QDialog {
public:
    // individual: the individual entries' buttons and look.
    EntryGridDialog(QWidget* owner, EntryGrid& grid, TanmDlg1* individual);

    void accept() override;
    void reject() override;

    QTableView* table() const;
    // The view takes up the grid's cursor (current cell, top row, editor).
    void ApplyCursor();
    void UpdatePanels();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FitColumns();
    void PickMembers();

    EntryGrid& grid_;
    TanmDlg1* individual_;
    EntryGridTable* table_ = nullptr;
    EntryGridTableModel* model_ = nullptr;
    QStatusBar* status_ = nullptr;
    std::array<QLabel*, 5> panels_{};
};

bool ShowIndividualEntriesDialog(QWidget* owner, TanmDlg1& grid);
bool ShowTeamEntriesDialog(QWidget* owner, TlagAnmDlg1& grid);

// Installs both windows as the views of the two grids and fills the
// competition dialog's "anmäl" and "laganmäl" (InstallEntriesDialogs).
// InstallRegisterDialogViews() calls it.
void InstallEntriesViews();
