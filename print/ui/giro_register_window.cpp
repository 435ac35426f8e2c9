#include "print/ui/giro_register_window.h"

#include <QWidget>

#include <memory>

#include "base/messages.h"
#include "base/ui/dialog_runner.h"
#include "base/ui/kit.h"
#include "club/club_data.h"
#include "print/giro_dialog.h"
#include "print/giro_register.h"
#include "print/ui/giro_dialog_view.h"
#include "registers/ui/reg_form_view.h"

namespace {

// The giro dialog as the register runs it: its copy of CurGiro is taken
// when it is made.
class GiroEditDialog : public RegEditDialog {
public:
    GiroEditDialog(Tgirotyp kind, QWidget* owner) : dlg_(kind), owner_(owner) {}
    int Run() override { return ShowGiroDialog(owner_, dlg_) ? RegDialogOk : RegDialogCancel; }
    void RestoreBuffer() override { dlg_.Cancel(); }

private:
    TGiroDlg dlg_;
    QWidget* owner_;
};

// The longest list line: the giro number's 16, a blank, payee, "_" and littera.
constexpr int GiroLineChars = 16 + 1 + 30 + 3;

} // namespace

void ShowGiroRegister(Tgirotyp kind, QWidget* owner) {
    // Without the club data there is no data directory in use: no file is
    // made in whatever folder the program was started from.
    if (!InstalledClubData()) {
        ShowMessageCode(1, "fel med girofilerna");
        return;
    }
    OpenGiroFile(kind);
    // The file is closed however the window ends.
    struct Closer {
        ~Closer() { CloseGiroFile(); }
    } closer;
    if (!GiroFileOpen) {
        ShowMessageCode(1, "fel med girofilerna");
        return;
    }
    TEGiroRegForm binding(kind);
    TERegFormDlg form(binding, GiroRegisterCaption());
    if (owner) form.mainCaption = FromQtLossy(owner->window()->windowTitle());
    RegFormView view(form, owner, GiroLineChars);
    binding.makeDialog = [&view](Tgirotyp k, bool) -> std::unique_ptr<RegEditDialog> {
        if (!HasGiroDialog(k)) return nullptr;
        return std::make_unique<GiroEditDialog>(k, &view);
    };
    RunDialog(view);
}
