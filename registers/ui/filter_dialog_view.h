#pragma once
// The member filter dialog's window over FilterDialogModel
// (registers/filter_dialog.h). Controls: radio group "rgFilter" (buttons
// "rbKategorier", "rbAktiva", "rbFunktionarer", "rbPersonnummer"), check
// boxes "cb1".."cb5", edit "pnummer", buttons "ok" and "cancel".
#include <QDialog>

#include "registers/filter_dialog.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;

class FilterDialog : public QDialog {
    Q_OBJECT
public:
    FilterDialog(QWidget* owner, FilterDialogModel& model);

private:
    void Take();  // the controls into the model (OK)
    FilterDialogModel& model_;
    QButtonGroup* choice_;
    QCheckBox* boxes_[MaxFeeCategories];
    QLineEdit* birthYear_;
};

// Shows the dialog modally (through RunDialog); true on OK, the model then
// holding what the controls show.
bool ShowFilterDialog(QWidget* owner, FilterDialogModel& model);
