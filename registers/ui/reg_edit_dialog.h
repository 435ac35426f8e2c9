#pragma once
// A register's edit dialog as the generic register runs it
// (registers/reg_form.h: RegEditDialog): the controller is made, and takes
// its copy of the record buffers, with the adapter; its window lives while
// it is shown. Controller(club, add) has Cancel(); View(controller, owner)
// is its QDialog.
#include <QDialog>

#include "base/ui/dialog_runner.h"
#include "club/club_data.h"
#include "registers/reg_form.h"

template <class Controller, class View>
class ViewEditDialog : public RegEditDialog {
public:
    ViewEditDialog(ClubData& club, bool add, QWidget* owner) : dlg_(club, add), owner_(owner) {}
    int Run() override {
        View view(dlg_, owner_);
        return RunDialog(view) == QDialog::Accepted ? RegDialogOk : RegDialogCancel;
    }
    void RestoreBuffer() override { dlg_.Cancel(); }

private:
    Controller dlg_;
    QWidget* owner_;
};
