#pragma once
// Giro payment forms: the record TGiroRec, the two register files that keep
// them ("giroP" for plusgiro and the postgiro kinds, "giroB" for the bankgiro
// kinds) and the five printed layouts that fill the blank fields of a
// pre-printed form, each a cell callback of the label-sheet engine: one form
// per cell of the current label setting ("Giroblanketter" holds one form a
// sheet). Texts are Windows-1252.
//
// Use of the file layer (the giro register window):
//   OpenGiroFile(kind, dir); SelectGiro(ClearRtn, ...), SelectGiro(NextRtn, ...) ...
//   add:    NewGiroRec(); edit CurGiro; StoreGiro(true, rec)
//   change: DeleteGiro(RcRtn, "", rec, false); edit CurGiro; StoreGiro(false, rec)
//   delete: DeleteGiro(RcRtn, "", rec, true)
//   CloseGiroFile();
// Printing:
//   if (StartGiroPrint(title, owner)) for each form { fill CurGiro; PrintGiroSlip(kind); stop when GiroPrintAborted(); }
//   StopGiroPrint();
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/counted.h"
#include "base/shared_types.h"
#include "base/window_base.h"
#include "print/label_sheet.h"
#include "storage/file_block.h"

using MottagareStrng = CountedStr<30>;

#pragma pack(push, 1)
struct TGiroRec {
    std::int32_t DataStatus;    // 0 for a record in use
    char gtxt[1186];            // message text, zero-terminated, lines separated by CR LF
    char gadrtxt[317];          // payer's name and address, zero-terminated, CR LF lines
    MottagareStrng TillG;       // the payee's giro number
    MottagareStrng EgetKonto;   // the payer's own account or giro number
    MottagareStrng AttBetala;   // amount in whole kronor (digits), or empty
    MottagareStrng Mottagare;   // payee
    MottagareStrng Referens;    // payment reference (postgiro only)
    Strng_2 Lnr;                // littera: tells apart forms of one payee
    unsigned char reserv[43];

    // The zero-terminated texts, never read past their fields.
    std::string message() const;
    std::string payer() const;
    void setMessage(std::string_view s);  // cut to 1185 characters
    void setPayer(std::string_view s);    // cut to 316 characters
};
#pragma pack(pop)
static_assert(sizeof(TGiroRec) == 1708);
static_assert(offsetof(TGiroRec, gtxt) == 4);
static_assert(offsetof(TGiroRec, gadrtxt) == 1190);
static_assert(offsetof(TGiroRec, TillG) == 1507);
static_assert(offsetof(TGiroRec, EgetKonto) == 1538);
static_assert(offsetof(TGiroRec, AttBetala) == 1569);
static_assert(offsetof(TGiroRec, Mottagare) == 1600);
static_assert(offsetof(TGiroRec, Referens) == 1631);
static_assert(offsetof(TGiroRec, Lnr) == 1662);
static_assert(offsetof(TGiroRec, reserv) == 1665);

// At most this many forms in each register file.
constexpr int MaxGiroForms = 199;

// The current form: read, edited, stored and printed from here.
extern TGiroRec CurGiro;
extern FileBlockPtr GiroFile;  // the open register file, null when none
extern bool GiroFileOpen;

// The base name of the register file of a kind: "giroP" or "giroB".
std::string GiroFileBase(Tgirotyp kind);
// The key of a form: the payee, or payee "_" littera, cut to 30 characters.
std::string GiroKey(const TGiroRec& r);

// Opens the register file of the kind in the data directory dir (created when
// it cannot be opened); GiroFileOpen tells the outcome; CurGiro is cleared.
void OpenGiroFile(Tgirotyp kind, const std::string& dir);
// The same in the data directory of the installed club data.
void OpenGiroFile(Tgirotyp kind);
void CloseGiroFile();
void NewGiroRec();
// The register's navigation step, into CurGiro.
void SelectGiro(FixtRtnTypes mode, std::string_view key, std::int32_t& rec, bool& exists, bool& fileEnd);
// Stores CurGiro, a new form (add) or over record rec; an empty payee is
// stored as "XXX". A key that another form holds is refused (IsamSuccess
// false, the message line says so) and nothing is stored.
void StoreGiro(bool add, std::int32_t& rec);
void PutGiro(std::int32_t rec);
// Takes the form's key out (record rec, or the form of key with FindRtn), and
// with removeRecord the form too ("Girot ..., raderad..." in the message line).
void DeleteGiro(FixtRtnTypes mode, std::string_view key, std::int32_t rec, bool removeRecord);
// Whether the open register holds the most forms it may (adding is refused).
bool GiroFileFull();

// --- printing ---
bool StartGiroPrint(std::string_view title, WindowHandle owner);
// CurGiro in the layout of the kind, in as many cells as the setting's copies.
void PrintGiroSlip(Tgirotyp kind);
void StopGiroPrint();
bool GiroPrintAborted();

// The layouts (cell callbacks; they print CurGiro and use only the cell).
void PrintPlusgiroForm(void* data, const LabelCell& cell, const allStrng& text, int n);
void PrintPostgiroForm(void* data, const LabelCell& cell, const allStrng& text, int n);
void PrintPostgiro1Form(void* data, const LabelCell& cell, const allStrng& text, int n);
void PrintBankgiroForm(void* data, const LabelCell& cell, const allStrng& text, int n);
void PrintBankgiro1Form(void* data, const LabelCell& cell, const allStrng& text, int n);
LabelCellCallback GiroLayout(Tgirotyp kind);

// One text in one box by the font-fit rule (no look at the abort flag).
// format: TextAlignLeft or TextAlignRight; lines break only at the text's own breaks.
void FitTextInBox(std::string_view text, const LabelCell& box, unsigned format);
