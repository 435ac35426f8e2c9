#pragma once
// The address editor's window over AdressDialogModel
// (registers/address_dialog.h): the memo "adressMemo" in the group "adress",
// in the medium font of the current label setting, buttons "ok" and
// "cancel".
#include <QDialog>

#include "registers/address_dialog.h"

class FieldMemo;

class AdressDialog : public QDialog {
    Q_OBJECT
public:
    AdressDialog(QWidget* owner, AdressDialogModel& model);
    FieldMemo* memo() const { return memo_; }

private:
    AdressDialogModel& model_;
    FieldMemo* memo_;
};

bool ShowAdressDialog(QWidget* owner, AdressDialogModel& model);
