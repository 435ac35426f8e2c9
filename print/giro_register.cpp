/*
 * Connects the general register window to the giro file layer, with CurGiro as the record they
 * share: selecting fills it, the register line is built from it, and adding or changing stores it.
 * The functions that write report success by the IsamSuccess the file layer left behind.
 */
#include "print/giro_register.h"

#include <algorithm>

#include "base/text.h"
#include "print/giro_dialog.h"
#include "storage/isam.h"
#include "storage/isam_status.h"

namespace {
std::string_view First(std::string_view s, std::size_t n) { return s.substr(0, std::min(s.size(), n)); }
} // namespace

std::string GiroRegLine(const TGiroRec& g) {
    // Giro number "123456-7", payee "ABC" and littera "2" give "123456-7........ ABC_2".
    std::string line = PadRight(g.TillG.view(), '.', 16) + " " + g.Mottagare.str();
    if (!g.Lnr.empty()) line += "_" + g.Lnr.str();
    return line;
}

std::string GiroRegisterCaption() { return "giroregister"; }

std::string TEGiroRegForm::FormRegStr() { return GiroRegLine(CurGiro); }

bool TEGiroRegForm::CheckBeforeAdding() {
    NewGiroRec();
    if (!GiroFileOpen || !GiroFile) return true;
    const std::int32_t used = UsedRecs(GiroFile);
    const bool counted = IsamSuccess;
    ClearIsamStatus();
    // True refuses the new form: 198 forms leave room for one more, 199 do not.
    return !counted || used > MaxGiroForms - 1;
}

int TEGiroRegForm::DoTheDialog(TERegFormDlg& form, bool add, int ix, std::int32_t rec) {
    if (!HasGiroDialog(girokd)) return RegDialogCancel;
    // Without a factory, or when it returns null, the edit ends as a cancel.
    std::unique_ptr<RegEditDialog> dialog = makeDialog ? makeDialog(girokd, add) : nullptr;
    if (!dialog) return RegDialogCancel;
    return form.RunEditDialog(add, ix, rec, *dialog);
}

void TEGiroRegForm::FixtSelect(FixtRtnTypes rtn, std::string_view key, std::int32_t& rc, bool& exists,
                               bool& fileEnd) {
    SelectGiro(rtn, First(key, MaxKeyLen), rc, exists, fileEnd);
}

bool TEGiroRegForm::PutRecSelect(std::int32_t rec) {
    PutGiro(rec);
    return IsamSuccess;
}

bool TEGiroRegForm::AddRecSelect(bool recs, std::int32_t& rec) {
    StoreGiro(recs, rec);
    return IsamSuccess;
}

bool TEGiroRegForm::DelRecSelect(FixtRtnTypes rtn, std::string_view key, std::int32_t rec, bool recs) {
    // With recs false only the key goes, the first step of a change.
    DeleteGiro(rtn, First(key, MaxKeyLen), rec, recs);
    return IsamSuccess;
}
