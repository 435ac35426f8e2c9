#pragma once
// The giro register ("giroregister"): the forms of one giro file listed as
//   payee's giro number (16, full stops) blank payee ["_" littera]
// for the kinds plusgiro and postgiro (the file "giroP", which both list) and
// bankgiro ("giroB"). Adding and changing run the kind's giro dialog; the
// printing is the register's own (one line per selected form).
//
// The Qt side: print/ui/giro_register_window.h (ShowGiroRegister).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/shared_types.h"
#include "print/giro.h"
#include "registers/reg_form.h"

// The register line of a form.
std::string GiroRegLine(const TGiroRec& g);
std::string GiroRegisterCaption();  // "giroregister"

class TEGiroRegForm : public RegBinding {
public:
    explicit TEGiroRegForm(Tgirotyp kind) : girokd(kind) {}

    Tgirotyp girokd;
    // Makes the giro dialog of the kind on CurGiro (add: true); nullptr for
    // a kind without a dialog.
    std::function<std::unique_ptr<RegEditDialog>(Tgirotyp kind, bool add)> makeDialog;

    std::string FormRegStr() override;
    // CurGiro becomes a new form; true (full) at 199 forms, or when the file
    // cannot be counted.
    bool CheckBeforeAdding() override;
    int DoTheDialog(TERegFormDlg& form, bool add, int ix, std::int32_t rec) override;
    void FixtSelect(FixtRtnTypes rtn, std::string_view key, std::int32_t& rc, bool& exists, bool& fileEnd) override;
    bool PutRecSelect(std::int32_t rec) override;
    bool AddRecSelect(bool recs, std::int32_t& rec) override;
    bool DelRecSelect(FixtRtnTypes rtn, std::string_view key, std::int32_t rec, bool recs) override;
};
