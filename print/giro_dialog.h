#pragma once
// The giro form dialogs: one dialog on CurGiro for the plusgiro, postgiro and
// bankgiro forms, each kind described by a row of one table (caption, the
// names of its controls, fonts, amount range), with its checks, Cancel and
// printing; EditGiroRec, through which the club dialog edits only the message
// of the club's default form. The Qt window (print/ui/giro_dialog_view.h)
// shows a picture of the form with the edits placed on it. Texts are
// Windows-1252; the memos' lines are separated by '\n'.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/shared_types.h"
#include "base/window_base.h"
#include "print/giro.h"

// The inputs of a giro dialog.
enum class GiroField : int {
    None = -1,
    Message = 0,  // gtxt, memo
    Payer,        // gadrtxt, memo
    TillG,        // the payee's giro number
    EgetKonto,    // the payer's own account
    Mottagare,    // payee
    Lnr,          // littera
    Referens,     // reference (postgiro only)
    Amount,
    Copies,
};
constexpr int GiroFieldCount = 9;

// What tells the kinds' dialogs apart.
struct GiroDialogKind {
    Tgirotyp kind;
    const char* formName;        // the window's object name
    const char* caption;         // window title
    const char* names[GiroFieldCount];  // object names of the inputs (nullptr: the kind has none)
    const char* okName;
    const char* cancelName;
    bool bigGiroNumber;          // TillG in the big font (else the medium one)
    int amountMax;               // the amount's range is 0..amountMax
    bool storesZeroAmount;       // 0 is stored as "0" (else as the empty text)
    const char* windowHint;      // the window's own status-bar hint (nullptr: none)
};

// The row of a kind; nullptr for a kind without a dialog (postgiro1, bankgiro1).
const GiroDialogKind* GiroDialogKindOf(Tgirotyp kind);

// The greatest number of characters each input takes. The memos count a line
// break as its stored CR LF and leave room for the CR LF that follows the last
// line, so that everything typed fits in the form's fields (1185 and 316).
constexpr int GiroMessageMax = 1183;
constexpr int GiroPayerMax = 314;
constexpr int GiroLineMax = 30;
constexpr int GiroLnrMax = 2;
constexpr int GiroCopiesMax = 99;

// Hints (Windows-1252).
std::string GiroOkHint();
std::string GiroPrintHint();
std::string GiroAmountHint();
std::string GiroLnrHint();

class TGiroDlg {
public:
    // Takes the copy of CurGiro for Cancel and shows its fields. textOnly:
    // only the message may be changed (the club's giro text).
    explicit TGiroDlg(Tgirotyp kind, bool textOnly = false);

    const GiroDialogKind& layout() const { return *layout_; }
    Tgirotyp kind() const { return layout_->kind; }
    bool textOnly() const { return textOnly_; }
    bool Enabled(GiroField f) const { return !textOnly_ || f == GiroField::Message; }

    TGiroRec tmpGiro;

    // The inputs, Windows-1252 ('\n' between the memos' lines).
    std::string message, payer, tillG, egetKonto, mottagare, lnr, referens;
    long long amount = 0;
    int copies = 1;

    // The inputs from CurGiro; the amount 0 when it is no whole number.
    void ShowGiroFields();
    // CurGiro from the inputs, each cut to its field.
    void TakeGiroFields();

    // OK: the key must be free in the open giro file, the giro numbers must
    // pass the mod-10 check (or be empty) and the amount must lie in the
    // kind's range. True: the fields are taken. False: the beeps sounded,
    // `message` is the status text and `fault` the input to go to.
    bool Ok(std::string& message, GiroField& fault);
    // Cancel: CurGiro as it was when the dialog opened.
    void Cancel();
    // "utskrift": takes the fields and prints the form `copies` times (each
    // as many times as the label setting's copies). 0 when nothing started.
    int Print(WindowHandle owner);

    // The key the form will be stored under (an empty payee is "XXX").
    std::string KeyToStore() const;

private:
    const GiroDialogKind* layout_;
    bool textOnly_;
};

// Whether a kind has a dialog (plusgiro, postgiro, bankgiro).
bool HasGiroDialog(Tgirotyp kind);

// Edits a giro record in the kind's dialog through the installed view of
// TGiroDlg (registers/dialog_views.h; the Qt one: print/ui/giro_dialog_view.h).
// CurGiro := record; after the dialog record := CurGiro (as it was on
// Cancel). The result: 1 on OK, 2 on Cancel, 0 when the kind has no dialog.
int EditGiroRec(WindowHandle owner, Tgirotyp kind, bool textOnly, TGiroRec& record);

// The club dialog's giro text edited through EditGiroRec in text-only mode.
struct ClubGiroText;
bool EditClubGiroText(WindowHandle owner, ClubGiroText& text);
// Makes the club dialog's giro button use EditClubGiroText.
void InstallClubGiroText();
