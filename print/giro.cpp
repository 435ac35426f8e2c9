/*
 * Keeps giro forms in a register file and prints them on pre-printed blanks, with the global
 * CurGiro as the one form both halves work on. Opening a register clears it, selecting reads a
 * form into it, and storing and the layouts take their data from it, so it must be filled before a
 * store or a print. One RegisterFile object serves both register files, and GiroFile and
 * GiroFileOpen are refreshed from it after an open or a close. For printing, GiroLayout picks the
 * callback of a kind and the label-sheet engine runs it on its cells.
 */
#include "print/giro.h"

#include <algorithm>
#include <cstring>

#include "base/messages.h"
#include "base/report.h"
#include "base/text.h"
#include "club/club_data.h"
#include "print/register_file.h"

TGiroRec CurGiro{};
FileBlockPtr GiroFile = nullptr;
bool GiroFileOpen = false;

namespace {

// Looks at no more than size - 1 bytes, so a field that lacks its zero byte cannot run on into the
// next field of the packed record.
std::string ZText(const char* field, std::size_t size) { return std::string(field, strnlen(field, size - 1)); }

void SetZText(char* field, std::size_t size, std::string_view s) {
    // Zeroing the whole field first leaves no tail of a longer earlier text and keeps the last
    // byte zero. The text must not point into the field itself, since it would be wiped before the
    // copy.
    std::memset(field, 0, size);
    std::memcpy(field, s.data(), std::min(s.size(), size - 1));
}

RegisterFile<TGiroRec>& Register() {
    static RegisterFile<TGiroRec> file(GiroKey);
    return file;
}

void ClearGiro() { std::memset(&CurGiro, 0, sizeof CurGiro); }

void SetGiroFileState() {
    GiroFile = Register().Block();
    GiroFileOpen = Register().IsOpen();
}

} // namespace

std::string TGiroRec::message() const { return ZText(gtxt, sizeof gtxt); }
std::string TGiroRec::payer() const { return ZText(gadrtxt, sizeof gadrtxt); }
void TGiroRec::setMessage(std::string_view s) { SetZText(gtxt, sizeof gtxt, s); }
void TGiroRec::setPayer(std::string_view s) { SetZText(gadrtxt, sizeof gadrtxt, s); }

// Relies on the order of Tgirotyp: a kind placed before bankgiro goes to "giroP", the others to
// "giroB", so the place of a new kind in the enumeration decides its file.
std::string GiroFileBase(Tgirotyp kind) { return kind < bankgiro ? "giroP" : "giroB"; }

std::string GiroKey(const TGiroRec& r) {
    // Payee "ABC" with littera "2" gives "ABC_2", without littera just "ABC". The cut takes from
    // the end, so a two-character littera stays whole only behind a payee of at most 27
    // characters.
    std::string k = r.Mottagare.str();
    if (!r.Lnr.empty()) k += "_" + r.Lnr.str();
    if (k.size() > MaxKeyLen) k.resize(MaxKeyLen);
    return k;
}

// --- file layer ---

void OpenGiroFile(Tgirotyp kind, const std::string& dir) {
    std::string name = dir;
    if (!name.empty() && name.back() != '/') name += '/';
    name += GiroFileBase(kind);
    Register().OpenOrCreate(name);
    // Done whatever the outcome of the open, because callers learn of a failure from GiroFileOpen.
    SetGiroFileState();
    ClearGiro();
}

void OpenGiroFile(Tgirotyp kind) {
    const ClubData* club = InstalledClubData();
    // Without installed club data the directory is empty, and the file name then gets no path in
    // front.
    OpenGiroFile(kind, club ? club->CurrentDataDir : std::string());
}

void CloseGiroFile() {
    Register().Close();
    SetGiroFileState();
}

void NewGiroRec() { ClearGiro(); }

void SelectGiro(FixtRtnTypes mode, std::string_view key, std::int32_t& rec, bool& exists, bool& fileEnd) {
    Register().Select(mode, key, rec, exists, fileEnd, CurGiro);
}

void StoreGiro(bool add, std::int32_t& rec) {
    // Must come before the store, because the key is built from the payee. TGiroDlg::KeyToStore
    // repeats this substitution for its check and has to stay in step with it.
    if (CurGiro.Mottagare.empty()) CurGiro.Mottagare = "XXX";
    if (Register().Store(add, rec, CurGiro)) return;
    if (IsamError == RegisterKeyTaken) {
        // The refusal is saved around the message, so that a caller testing IsamSuccess afterwards
        // still sees the failed store. Other errors get no message here and stay in the status as
        // Store left them.
        const IsamStatusSnapshot refused = IsamStatusSnapshot::Take();
        MessageLine = "Girot \"" + GiroKey(CurGiro) + "\" finns redan, sparas ej!";
        ShowMessageLine(1);
        refused.Restore();
    }
}

void PutGiro(std::int32_t rec) { Register().Put(rec, CurGiro); }

void DeleteGiro(FixtRtnTypes mode, std::string_view key, std::int32_t rec, bool removeRecord) {
    if (!Register().Delete(mode, key, rec, removeRecord, CurGiro)) return;
    // With only the key taken out, the form is in the middle of a change and will be stored again,
    // so no deletion is announced.
    if (!removeRecord) return;
    const IsamStatusSnapshot status = IsamStatusSnapshot::Take();
    MessageLine = "Girot \"" + CurGiro.Mottagare.str() + "_" + CurGiro.Lnr.str() + "\", raderad...";
    ShowMessageLine(1);
    status.Restore();
}

bool GiroFileFull() { return Register().Used() >= MaxGiroForms; }

// --- printing ---

bool StartGiroPrint(std::string_view title, WindowHandle owner) {
    return StartLabelSheet(title.substr(0, std::min<std::size_t>(title.size(), 255)), owner);
}

void PrintGiroSlip(Tgirotyp kind) {
    // A kind without a layout prints nothing. The layouts ignore the text and the number passed
    // along and read CurGiro instead.
    if (const LabelCellCallback layout = GiroLayout(kind)) RunLabelSheet(layout, nullptr, "", kind);
}

void StopGiroPrint() { StopLabelSheet(); }

bool GiroPrintAborted() { return PrintAborted(); }

void FitTextInBox(std::string_view text, const LabelCell& box, unsigned format) {
    FitLabelText(box, text, format, false);
}

namespace {

// A box at distances from the cell's top-left corner.
struct Box {
    int left, top, right, bottom;
};

LabelCell At(const LabelCell& cell, const Box& b) {
    // Vertical positions grow upwards on the sheet, so distances from the top are subtracted. In a
    // cell with left 0 and top 2000, the box {1100, 100, 1470, 150} becomes {1100, 1900, 1470,
    // 1850}.
    return {cell.left + b.left, cell.top - b.top, cell.left + b.right, cell.top - b.bottom};
}

void Field(const LabelCell& cell, const Box& b, std::string_view text, unsigned format = TextAlignLeft) {
    FitTextInBox(text, At(cell, b), format);
}

// Both horizontal edges of a box step left by Near(edge - step).
void StepLeft(LabelCell& box, double step) {
    // Each step starts from the value Near gave for the previous one, not from the first box, so a
    // changed step width adds up along the row.
    box.left = Near(box.left - step);
    box.right = Near(box.right - step);
}

void Shift(LabelCell& box, int by) {
    box.left -= by;
    box.right -= by;
}

// One character per box from the last to the first, the first box holding the
// last character, each box `step` left of the one before.
void CharacterBoxes(const LabelCell& cell, const Box& first, std::string_view text, double step) {
    LabelCell box = At(cell, first);
    // For "123" the 3 goes in the first box, the 2 one step to the left and the 1 two steps. The
    // test comes before the decrement, so an empty text prints nothing and the unsigned index is
    // not used after wrapping.
    for (std::size_t i = text.size(); i-- > 0;) {
        FitTextInBox(text.substr(i, 1), box, TextAlignLeft);
        StepLeft(box, step);
    }
}

// The amount with its öre: ".00" behind whole kronor.
std::string AmountWithOre(const TGiroRec& g) {
    std::string a = g.AttBetala.str();
    // "1500" becomes "1500.00", while an amount that already has a point is left alone. The two
    // character-box layouts count from the right and depend on these two decimals for the position
    // of their gaps.
    if (a.find('.') == std::string::npos) a += ".00";
    return a;
}

} // namespace

namespace {

// The texts a form holds in one box each; the payee's giro number only when
// the layout does not print it one character per box.
void PlainFields(const LabelCell& cell, const Box& message, const Box& payer, const Box* payeeGiro, const Box& payee,
                 const Box& ownAccount) {
    const TGiroRec& g = CurGiro;
    Field(cell, message, g.message());
    Field(cell, payer, g.payer());
    if (payeeGiro) Field(cell, *payeeGiro, g.TillG.view());
    Field(cell, payee, g.Mottagare.view());
    Field(cell, ownAccount, g.EgetKonto.view());
}

constexpr Box PlusgiroGiro{1100, 100, 1470, 150};

} // namespace

void PrintPlusgiroForm(void*, const LabelCell& cell, const allStrng&, int) {
    // The boxes follow the parameter order of PlainFields: message, payer, payee's giro number,
    // payee, own account. The same order holds in the other layouts.
    PlainFields(cell, {150, 140, 1050, 610}, {1100, 360, 1800, 580}, &PlusgiroGiro, {1100, 185, 1650, 325},
                {1100, 625, 1920, 680});
    // The amount one character per box from the right, the point in a box of
    // its own; a wider gap before the 6th and the 9th character.
    const std::string amount = AmountWithOre(CurGiro);
    LabelCell box = At(cell, {1135, 780, 1190, 830});
    int count = 0;
    for (std::size_t i = amount.size(); i-- > 0;) {
        FitTextInBox(amount.substr(i, 1), box, TextAlignLeft);
        StepLeft(box, 36.3);
        ++count;
        // The point counts as a character here. For "1500.00" the boxes take 0, 0, the point, 0
        // and 0, then the extra gap of 4 comes before the 5 and the 1.
        if (count == 5 || count == 8) Shift(box, 4);
    }
}

void PrintPostgiroForm(void*, const LabelCell& cell, const allStrng&, int) {
    const TGiroRec& g = CurGiro;
    CharacterBoxes(cell, {1040, 140, 1090, 220}, g.Referens.view(), 63.5);
    PlainFields(cell, {190, 260, 1090, 580}, {1170, 360, 2050, 580}, nullptr, {1170, 255, 2050, 335},
                {150, 700, 800, 755});
    CharacterBoxes(cell, {1785, 140, 1835, 220}, g.TillG.view(), 63.5);
    // The amount's digits one per box from the right; the point is not printed
    // but widens its gap, and the 6th and 9th digit stand a little further off.
    const std::string amount = AmountWithOre(g);
    LabelCell box = At(cell, {1855, 670, 1910, 750});
    int printed = 0;
    for (std::size_t i = amount.size(); i-- > 0;) {
        if (amount[i] == '.') {
            // The box moves without being filled, and the point is left out of the digit count
            // that places the wider gaps.
            Shift(box, 34);
            continue;
        }
        FitTextInBox(amount.substr(i, 1), box, TextAlignLeft);
        StepLeft(box, 63.5);
        ++printed;
        // Digits alone are counted, so with two decimals the gaps fall between groups of three
        // kronor digits. For "1500.00" the fifth digit is the 5, and the 1 after it stands 7
        // further left.
        if (printed == 5 || printed == 8) Shift(box, 7);
    }
}

void PrintPostgiro1Form(void*, const LabelCell& cell, const allStrng&, int) {
    const Box giro{1150, 110, 1600, 160};
    PlainFields(cell, {200, 110, 1100, 750}, {1150, 360, 1930, 580}, &giro, {1150, 190, 1700, 320},
                {1150, 615, 1930, 670});
    // Printed as stored, right-aligned in one box, with no decimals added.
    Field(cell, {1150, 700, 1500, 750}, CurGiro.AttBetala.view(), TextAlignRight);
}

void PrintBankgiroForm(void*, const LabelCell& cell, const allStrng&, int) {
    const Box giro{1180, 670, 1620, 725};
    PlainFields(cell, {110, 90, 2040, 370}, {110, 420, 1110, 600}, &giro, {1150, 420, 2000, 600},
                {110, 670, 550, 725});
    Field(cell, {620, 670, 1100, 725}, CurGiro.AttBetala.view(), TextAlignRight);
}

void PrintBankgiro1Form(void*, const LabelCell& cell, const allStrng&, int) {
    const Box giro{1140, 570, 1410, 650};
    PlainFields(cell, {200, 80, 2050, 490}, {200, 540, 1100, 760}, &giro, {1420, 570, 2020, 650},
                {200, 800, 540, 850});
    Field(cell, {1670, 430, 2030, 485}, CurGiro.AttBetala.view(), TextAlignRight);
}

LabelCellCallback GiroLayout(Tgirotyp kind) {
    // A kind must have a case here to be printed, since PrintGiroSlip does nothing on a null
    // layout.
    switch (kind) {
        case plusgiro: return PrintPlusgiroForm;
        case postgiro: return PrintPostgiroForm;
        case postgiro1: return PrintPostgiro1Form;
        case bankgiro: return PrintBankgiroForm;
        case bankgiro1: return PrintBankgiro1Form;
    }
    return nullptr;
}
