#include "print/ui/label_register_window.h"

#include <QWidget>

#include <memory>

#include "base/messages.h"
#include "base/ui/dialog_runner.h"
#include "base/ui/kit.h"
#include "print/label_register.h"
#include "print/ui/label_dialog_view.h"
#include "registers/ui/reg_form_view.h"

namespace {

// The label dialog as the register runs it: its copy of CurEtikett is taken
// when it is made.
class LabelEditDialog : public RegEditDialog {
public:
    explicit LabelEditDialog(QWidget* owner) : owner_(owner) {}
    int Run() override { return ShowEtikettDialog(owner_, dlg_) ? RegDialogOk : RegDialogCancel; }
    void RestoreBuffer() override { dlg_.Cancel(); }

private:
    TEtikettDlg dlg_;
    QWidget* owner_;
};

// The longest list line: a key of 30 characters.
constexpr int LabelLineChars = 30;

} // namespace

void ShowEtikettRegister(QWidget* owner) {
    OpenEtikettFile();
    // The file is closed however the window ends.
    struct Closer {
        ~Closer() { CloseEtikettFile(); }
    } closer;
    if (EtikettFileOpen) {
        TEEtikettRegForm binding;
        TERegFormDlg form(binding, LabelRegisterCaption());
        if (owner) form.mainCaption = FromQtLossy(owner->window()->windowTitle());
        RegFormView view(form, owner, LabelLineChars);
        binding.makeDialog = [&view](bool) { return std::make_unique<LabelEditDialog>(&view); };
        RunDialog(view);
    } else {
        ShowMessageCode(1, "fel med Etikettfilerna");
    }
}
