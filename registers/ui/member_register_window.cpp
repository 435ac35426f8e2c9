#include "registers/ui/member_register_window.h"

#include <QWidget>

#include <memory>

#include "base/ui/dialog_runner.h"
#include "base/ui/kit.h"
#include "registers/member_dialog.h"
#include "registers/member_register.h"
#include "registers/ui/member_dialog_view.h"
#include "registers/ui/reg_form_view.h"

namespace {

// The member dialog as the register runs it: its copy of CurMedl is taken
// when it is made, its window lives while it is shown.
class MemberEditDialog : public RegEditDialog {
public:
    MemberEditDialog(ClubData& club, bool add, QWidget* owner) : dlg_(club, add), owner_(owner) {}
    int Run() override {
        TmedlDlgView view(dlg_, owner_);
        return RunDialog(view) == QDialog::Accepted ? RegDialogOk : RegDialogCancel;
    }
    void RestoreBuffer() override { dlg_.Cancel(); }

private:
    TmedlDlg dlg_;
    QWidget* owner_;
};

} // namespace

void ShowMemberRegister(ClubData& club, QWidget* owner) {
    if (!club.MedlFileOpen) return;
    TzlMedlRegForm binding(club);
    TERegFormDlg form(binding, MemberRegisterCaption());
    if (owner) form.mainCaption = FromQtLossy(owner->window()->windowTitle());
    RegFormView view(form, owner);
    binding.makeDialog = [&club, &view](bool add) { return std::make_unique<MemberEditDialog>(club, add, &view); };
    RunDialog(view);
}
