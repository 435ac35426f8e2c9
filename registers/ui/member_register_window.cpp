/*
 * Joins the club's member data, the generic register controller and its window, and runs them
 * modally.
 */
#include "registers/ui/member_register_window.h"

#include <QWidget>

#include <memory>

#include "base/ui/kit.h"
#include "registers/member_dialog.h"
#include "registers/member_register.h"
#include "registers/ui/member_dialog_view.h"
#include "registers/ui/reg_edit_dialog.h"
#include "registers/ui/reg_form_view.h"

using MemberEditDialog = ViewEditDialog<TmedlDlg, TmedlDlgView>;

void ShowMemberRegister(ClubData& club, QWidget* owner) {
    if (!club.MedlFileOpen) return;
    TzlMedlRegForm binding(club);
    TERegFormDlg form(binding, MemberRegisterCaption());
    if (owner) form.mainCaption = FromQtLossy(owner->window()->windowTitle());
    RegFormView view(form, owner);
    // The factory is set once the view exists, since the view owns the edit dialogs. It refers to
    // locals, which outlive the modal run.
    binding.makeDialog = [&club, &view](bool add) { return std::make_unique<MemberEditDialog>(club, add, &view); };
    RunDialog(view);
}
