/*
 * Opens the register by stacking three locals: the binding reads the club's data, the form works
 * on the binding, and the view shows the form until it is closed.
 */
#include "registers/ui/competition_register_window.h"

#include <QWidget>

#include <memory>

#include "base/ui/kit.h"
#include "registers/competition_dialog.h"
#include "registers/competition_register.h"
#include "registers/ui/competition_dialog_view.h"
#include "registers/ui/reg_edit_dialog.h"
#include "registers/ui/reg_form_view.h"

using CompetitionEditDialog = ViewEditDialog<TtvlDlg, TtvlDlgView>;

void ShowCompetitionRegister(ClubData& club, QWidget* owner) {
    if (!club.SeasonFilesOpen) return;
    TzlTvlRegForm binding(club);
    TERegFormDlg form(binding, CompetitionRegisterCaption());
    if (owner) form.mainCaption = FromQtLossy(owner->window()->windowTitle());
    RegFormView view(form, owner, CompetitionRegLineChars);
    // Filled in last, since the edit dialogs take the view as their owner.
    binding.makeDialog = [&club, &view](bool add) {
        return std::make_unique<CompetitionEditDialog>(club, add, &view);
    };
    RunDialog(view);
}
