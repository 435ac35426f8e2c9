#pragma once
// The pick dialog's window over PickDialogModel (registers/pick.h): the list
// "EPickListBox" in a fixed-pitch font, the buttons "okBtn", "allbtn"
// ("&Alla" / "&Ingen") and "cancelBtn", and the status bar "StatusBar1"
// with the counts (or the hint of the control under the mouse pointer).
#include <QDialog>

#include <vector>

#include "registers/pick.h"

class QListWidget;
class QPushButton;
class QStatusBar;

class PickDialog : public QDialog {
    Q_OBJECT
public:
    PickDialog(QWidget* owner, PickDialogModel& model);

    QListWidget* list() const { return list_; }
    QPushButton* allButton() const { return allbtn_; }
    QStatusBar* statusBar() const { return status_; }

private:
    void SelectionFromView();
    void SelectionToView();
    void ShowStatusOfModel();
    void FitList();

    PickDialogModel& model_;
    std::vector<int> rowLine_;  // the model's line of each row
    QListWidget* list_;
    QPushButton *okbtn_, *allbtn_, *cancelbtn_;
    QStatusBar* status_;
    bool syncing_ = false;
    int shownSerial_ = -1;
};

// Shows the dialog modally (through RunDialog); true on OK, the model then
// holding the selection the list shows.
bool ShowPickDialog(QWidget* owner, PickDialogModel& model);

// The Qt side of the pick lists: the dialog as the model's view and the busy
// hook (the owner disabled, the hourglass shown while a pick gathers and
// sorts). InstallRegisterDialogViews() calls it.
void InstallPickViews();
