/*
 * Runs the checks, storage conversions and printing behind the giro form dialogs, with the
 * differences between kinds held in one table. A dialog copies CurGiro for Cancel, loads its
 * inputs from it, and writes them back when Ok accepts them or when Print starts. Ok does not
 * store the form in the register: it leaves CurGiro ready for the caller to store. EditGiroRec
 * wraps this for a record of the caller's, and EditClubGiroText uses it to change the message of a
 * club's form.
 */
#include "print/giro_dialog.h"

#include <charconv>

#include "base/beep.h"
#include "base/codepage.h"
#include "base/report.h"
#include "base/text.h"
#include "print/memo_lines.h"
#include "print/register_file.h"
#include "registers/club_dialog.h"
#include "registers/dialog_views.h"

namespace {

// The input names stand in the order of GiroField, which indexes them, so a new field needs its
// place in each row. A null name for the reference also makes the dialog show it empty and leave
// the stored one alone. The first row doubles as the fallback of the TGiroDlg constructor.
constexpr GiroDialogKind Kinds[] = {
    {plusgiro, "TplusgiroDlg", "plusgiroblankett",
     {"Memo2", "Memo1", "Edit2", "Edit4", "Edit3", "Edit5", nullptr, "SpinEdit2", "SpinEdit1"},
     "BitBtn1", "BitBtn2", false, 999999, false, nullptr},
    {postgiro, "TpostgiroDlg", "postgiroblankett",
     {"Memo2", "Memo1", "Edit2", "Edit4", "Edit3", "Edit5", "Edit1", "SpinEdit2", "SpinEdit1"},
     "BitBtn1", "BitBtn2", true, 9999, false, nullptr},
    {bankgiro, "TbankgiroDlg", "bankgiro",
     {"girotext", "giroadress", "tillgiro", "frombankgiro", "tillnamn1", "tillnamn2", nullptr, "attbetala",
      "SpinEdit1"},
     "okBtn", "cancelBtn", true, 999999, true,
     "fyll i en bankgirotalong och skriv ut enligt etikettinst\xe4llningarna"},
};

std::string Cut(std::string_view s, std::size_t n) { return std::string(s.substr(0, std::min(s.size(), n))); }

// A stored amount as a whole number (blanks around it allowed), 0 when it is none.
long long AmountOf(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // The number must fill the whole text: " 1500 " gives 1500, but "1500.00", "12 kr" and a value
    // too large for long long give 0. A minus sign is accepted, so the result can be negative.
    long long v = 0;
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, v);
    return (ec == std::errc() && p == end && !text.empty()) ? v : 0;
}

// '\n' line breaks as CR LF, with no break added at the end.
std::string CrLfLines(std::string_view text) {
    std::string out;
    for (char c : text) {
        // "a\nb" becomes "a\r\nb". The input must have bare '\n' breaks, since an existing CR LF
        // would get a second CR.
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The default beep of the system, after the error beep of a failed check.
void SystemBeep() {
    if (Beeper* b = InstalledBeeper()) b->Beep();
}

} // namespace

const GiroDialogKind* GiroDialogKindOf(Tgirotyp kind) {
    // The result points into the constant table, so it stays valid and nobody frees it.
    for (const GiroDialogKind& k : Kinds)
        if (k.kind == kind) return &k;
    return nullptr;
}

bool HasGiroDialog(Tgirotyp kind) { return GiroDialogKindOf(kind) != nullptr; }

std::string GiroOkHint() { return Ansi("spara aktuell blankett i  registret och återvänd"); }
std::string GiroPrintHint() {
    return Ansi("utskrift av akutell postgiroblankett till vald skrivare enligt antal kopior");
}
std::string GiroAmountHint() { return "ange eventuell summa att betala i hela kronor"; }
std::string GiroLnrHint() {
    return Ansi("ange ev. littera för att skilja på flera blanketter med samma betalningsmottagare");
}

TGiroDlg::TGiroDlg(Tgirotyp kind, bool textOnly)
    : tmpGiro(CurGiro), layout_(GiroDialogKindOf(kind) ? GiroDialogKindOf(kind) : &Kinds[0]), textOnly_(textOnly) {
    // Needs layout_ set, because the row decides whether the reference is shown.
    ShowGiroFields();
}

void TGiroDlg::ShowGiroFields() {
    const TGiroRec& g = CurGiro;
    message = StoredToMemo(g.message());
    payer = StoredToMemo(g.payer());
    tillG = g.TillG.str();
    egetKonto = g.EgetKonto.str();
    mottagare = g.Mottagare.str();
    lnr = g.Lnr.str();
    referens = layout_->names[static_cast<int>(GiroField::Referens)] ? g.Referens.str() : std::string();
    amount = AmountOf(g.AttBetala.view());
}

void TGiroDlg::TakeGiroFields() {
    TGiroRec& g = CurGiro;
    g.setMessage(MemoToStored(message));
    g.setPayer(MemoToStored(payer));
    g.TillG = Cut(tillG, GiroLineMax);
    g.EgetKonto = Cut(egetKonto, GiroLineMax);
    g.Mottagare = Cut(mottagare, GiroLineMax);
    g.Lnr = Cut(lnr, GiroLnrMax);
    // A kind without a reference keeps the one the form holds.
    if (layout_->names[static_cast<int>(GiroField::Referens)]) g.Referens = Cut(referens, GiroLineMax);
    // An amount of 0 leaves the field empty on the plusgiro and postgiro forms, so that it can be
    // filled in by hand, but is stored as "0" for bankgiro.
    g.AttBetala = (amount != 0 || layout_->storesZeroAmount) ? std::to_string(amount) : std::string();
}

std::string TGiroDlg::KeyToStore() const {
    // Uses a scratch record, so CurGiro stays untouched while the key is only being checked. The
    // cuts match those of TakeGiroFields, and the key is therefore the one StoreGiro will build.
    TGiroRec r{};
    r.Mottagare = Cut(mottagare, GiroLineMax);
    if (r.Mottagare.empty()) r.Mottagare = "XXX";
    r.Lnr = Cut(lnr, GiroLnrMax);
    return GiroKey(r);
}

bool TGiroDlg::Ok(std::string& text, GiroField& fault) {
    // Leaves the inputs and CurGiro as they are, so the user can correct the field named by fault
    // and try again.
    auto fail = [&](GiroField f, std::string m) {
        ErrorBeep();
        SystemBeep();
        text = std::move(m);
        fault = f;
        return false;
    };
    fault = GiroField::None;
    // The key as the form will be stored under it; no file open: no collision.
    const std::string key = KeyToStore();
    std::int32_t ref = 0;
    if (GiroFileOpen && GiroFile) {
        // When a form is changed, its old key must already have been taken out with DeleteGiro, or
        // the form would collide with itself here.
        FindKey(GiroFile, 1, ref, key);
        const bool found = IsamSuccess;
        // A key that is not found is the good outcome, so the status is cleared after its result
        // has been copied and does not pass for a failure later.
        ClearIsamStatus();
        if (found)
            return fail(GiroField::Mottagare, "Mottagare och littera finns redan registrerad. \"" + key + "\" " +
                                                  Ansi("Måste vara unik."));
    }
    // In text-only mode the numbers cannot be changed: a bad stored one must
    // not keep the message from being saved.
    if (!textOnly_) {
        if (!tillG.empty() && !Mod10Check(tillG)) return fail(GiroField::TillG, Ansi("fel på gironummer"));
        if (!egetKonto.empty() && !Mod10Check(egetKonto))
            return fail(GiroField::EgetKonto, Ansi("fel på gironummer"));
        // The plusgiro and postgiro kinds share a file, not a range: an amount
        // outside this form's range is told, never cut.
        if (amount < 0 || amount > layout_->amountMax)
            return fail(GiroField::Amount, Ansi("fel på beloppet, ange 0 till ") + std::to_string(layout_->amountMax) +
                                               Ansi(" kronor på denna blankett"));
    }
    // Comes after the last check, so a refused OK never leaves CurGiro half changed.
    TakeGiroFields();
    return true;
}

// Also takes back what Print wrote into CurGiro.
void TGiroDlg::Cancel() { CurGiro = tmpGiro; }

int TGiroDlg::Print(WindowHandle owner) {
    // The layouts read CurGiro, not the inputs, so the edits must be moved there before printing.
    TakeGiroFields();
    const int n = copies;
    if (n < 1) return 0;
    if (StartGiroPrint("giroblanketter", owner)) {
        ShowPrintStatus1("utskrift av giroblanketter");
        for (int i = 1; i <= n; ++i) {
            ShowPrintProgress(i, n);
            PrintGiroSlip(kind());
            // Tested after each form, so an abort skips the remaining copies but still reaches
            // StopGiroPrint.
            if (GiroPrintAborted()) break;
        }
    }
    StopGiroPrint();
    return 1;
}

int EditGiroRec(WindowHandle owner, Tgirotyp kind, bool textOnly, TGiroRec& record) {
    // The record may be CurGiro itself, as in EditClubGiroText; the assignments then change
    // nothing.
    CurGiro = record;
    if (!HasGiroDialog(kind)) return 0;
    const TGiroRec copy = CurGiro;
    TGiroDlg dialog(kind, textOnly);
    const bool ok = ShowDialogView(owner, dialog);
    // Restores the form from a copy of its own, so a cancelled edit is undone even if the view did
    // not call Cancel.
    if (!ok) CurGiro = copy;
    record = CurGiro;
    return ok ? 1 : 2;
}

bool EditClubGiroText(WindowHandle owner, ClubGiroText& text) {
    // Replaces whatever form CurGiro held. The fields not set below, such as the amount and the
    // littera, stay empty.
    NewGiroRec();
    CurGiro.TillG = Cut(text.tillG, GiroLineMax);
    CurGiro.Mottagare = Cut(text.mottagare, GiroLineMax);
    CurGiro.setMessage(CrLfLines(text.message));
    CurGiro.setPayer(CrLfLines(text.payer));
    // Cancel and a kind without a dialog both end here, with the club's text unchanged.
    if (EditGiroRec(owner, text.kind, true, CurGiro) != 1) return false;
    text.message = CurGiro.message();
    return true;
}

void InstallClubGiroText() { SetDialogView<ClubGiroText>(EditClubGiroText); }
