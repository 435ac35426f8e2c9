/*
 * Ties one global record, CurEtikett, to a keyed register file and to the list and dialog code
 * that work on it. Selecting fills the record, while storing and printing take it from there, so
 * it must hold the right label before those calls. A label's key comes from its first line through
 * LabelKey, and the binding's methods report their outcome from the global IsamSuccess. The dialog
 * copies the record when it is made, writes edits straight into the global and copies the old one
 * back on Cancel.
 */
#include "print/label_register.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "base/beep.h"
#include "base/codepage.h"
#include "base/ixport.h"
#include "base/messages.h"
#include "base/report.h"
#include "base/text.h"
#include "club/club_data.h"
#include "print/label_sheet.h"
#include "print/memo_lines.h"
#include "print/register_file.h"
#include "storage/isam_status.h"

TEtikettRec CurEtikett{};
FileBlockPtr EtikettFile = nullptr;
bool EtikettFileOpen = false;

namespace {

std::string KeyOfLabel(const TEtikettRec& r) { return LabelKey(r.Etk.view()); }

// Made at first use, with the function that derives a record's key from its text.
RegisterFile<TEtikettRec>& Register() {
    static RegisterFile<TEtikettRec> file(KeyOfLabel);
    return file;
}

// Zeroes all 248 bytes, the padding included, so nothing of the previous label stays in the
// record.
void ClearLabel() { std::memset(&CurEtikett, 0, sizeof CurEtikett); }

// The two globals only mirror the register and go stale unless this runs after each open and
// close.
void SetLabelFileState() {
    EtikettFile = Register().Block();
    EtikettFileOpen = Register().IsOpen();
}

std::string_view First(std::string_view s, std::size_t n) { return s.substr(0, std::min(s.size(), n)); }

// A message line that may hold a picture path: shown as it stands, since a
// path is no DOS text.
void ShowLabelMessage(std::string text) {
    MessageLine = text;
    ShowMessageLinePlain(1);
}

} // namespace

std::string LabelKey(std::string_view text) {
    // StoreEtikett makes the same test, so a key worked out before storing equals the key of the
    // text that is stored.
    if (text.empty()) text = EmptyLabelText;
    IsamKeyStr key;
    std::string line;
    FirstLabelLine(key, text, line);
    return key.str();
}

// --- file layer ---

void OpenEtikettFile(const std::string& dir) {
    std::string name = dir;
    // "data" and "data/" both give "data/Etikett"; an empty dir gives the bare name, relative to
    // the working folder.
    if (!name.empty() && name.back() != '/') name += '/';
    name += "Etikett";
    Register().OpenOrCreate(name);
    SetLabelFileState();
    ClearLabel();
}

void OpenEtikettFile() {
    // Without the club data there is no data directory in use: the file is
    // not made in whatever folder the program was started from.
    const ClubData* club = InstalledClubData();
    if (club) {
        OpenEtikettFile(club->CurrentDataDir);
        return;
    }
    CloseEtikettFile();
    ClearLabel();
}

void CloseEtikettFile() {
    Register().Close();
    SetLabelFileState();
}

void NewEtikettRec() { ClearLabel(); }

void SelectEtikett(FixtRtnTypes mode, std::string_view key, std::int32_t& rec, bool& exists, bool& fileEnd) {
    Register().Select(mode, First(key, MaxKeyLen), rec, exists, fileEnd, CurEtikett);
}

void StoreEtikett(bool add, std::int32_t& rec) {
    // Filled in before the store, so that the record on file holds the very text its key is made
    // from.
    if (CurEtikett.Etk.empty()) CurEtikett.Etk = EmptyLabelText;
    if (Register().Store(add, rec, CurEtikett)) return;
    // Other failures give no message here; the caller sees them in IsamSuccess.
    if (IsamError == RegisterKeyTaken) {
        // The status is kept across the message, because AddRecSelect reads IsamSuccess after this
        // returns.
        const IsamStatusSnapshot refused = IsamStatusSnapshot::Take();
        ShowLabelMessage("Etiketten \"" + LabelKey(CurEtikett.Etk.view()) + "\" finns redan, sparas ej!");
        refused.Restore();
    }
}

void PutEtikett(std::int32_t rec) { Register().Put(rec, CurEtikett); }

void DeleteEtikett(FixtRtnTypes mode, std::string_view key, std::int32_t rec, bool removeRecord) {
    if (!Register().Delete(mode, First(key, MaxKeyLen), rec, removeRecord, CurEtikett)) return;
    // Taking out the key alone gives no message, since the label itself remains.
    if (!removeRecord) return;
    const IsamStatusSnapshot status = IsamStatusSnapshot::Take();
    ShowLabelMessage("Etikett \"" + std::string(First(CurEtikett.Etk.view(), 30)) + "\", raderad...");
    status.Restore();
}

std::int32_t EtikettKeyHolder(std::string_view key) { return Register().Holder(key); }

std::int32_t EtikettUsed() {
    if (!Register().IsOpen()) return -1;
    const std::int32_t used = Register().Used();
    // Read before the status is cleared, which would lose the outcome of the count. The caller
    // learns of a failure from -1 alone.
    const bool counted = IsamSuccess;
    ClearIsamStatus();
    return counted ? used : -1;
}

// --- the register ---

std::string LabelRegisterCaption() { return "etikettegister"; }

std::string TEEtikettRegForm::FormRegStr() { return LabelKey(CurEtikett.Etk.view()); }

bool TEEtikettRegForm::CheckBeforeAdding() {
    // The record is cleared before the count, so the previous current label is gone even when the
    // register turns out to be full.
    NewEtikettRec();
    const std::int32_t used = EtikettUsed();
    // With 298 labels one more may be added; 299, or -1 for a failed count, refuses.
    return used < 0 || used > MaxLabels - 1;
}

int TEEtikettRegForm::DoTheDialog(TERegFormDlg& form, bool add, int ix, std::int32_t rec) {
    return form.RunEditDialog(add, ix, rec, makeDialog);
}

void TEEtikettRegForm::FixtSelect(FixtRtnTypes rtn, std::string_view key, std::int32_t& rc, bool& exists,
                                  bool& fileEnd) {
    SelectEtikett(rtn, key, rc, exists, fileEnd);
}

bool TEEtikettRegForm::PutRecSelect(std::int32_t rec) {
    PutEtikett(rec);
    return IsamSuccess;
}

bool TEEtikettRegForm::AddRecSelect(bool recs, std::int32_t& rec) {
    StoreEtikett(recs, rec);
    return IsamSuccess;
}

bool TEEtikettRegForm::DelRecSelect(FixtRtnTypes rtn, std::string_view key, std::int32_t rec, bool recs) {
    DeleteEtikett(rtn, key, rec, recs);
    return IsamSuccess;
}

bool TEEtikettRegForm::StartPrint(TERegFormDlg& form) { return StartLabelSheet("etiketter", form.window); }

void TEEtikettRegForm::StopPrint(TERegFormDlg&) { StopLabelSheet(); }

void TEEtikettRegForm::DoThePrint(TERegFormDlg&, int i, int n) {
    ShowPrintProgress(i, n);
    // A local copy is enough, since RunLabelSheet calls PrintLabel with this pointer before it
    // returns. The sheet position carries over, so the next label goes into the next cell.
    std::string text = CurEtikett.Etk.str();
    RunLabelSheet(PrintLabel, &text, "", 0);
}

// --- the label dialog ---

TEtikettDlg::TEtikettDlg() : tmpEtikett(CurEtikett) {}

std::string TEtikettDlg::MemoText() const { return StoredToMemo(CurEtikett.Etk.view()); }

void TEtikettDlg::TakeEtikettText(std::string_view memo) {
    // The cut comes after the conversion, so the CR LF pairs count towards the 240 bytes.
    CurEtikett.Etk = First(MemoToStored(memo), TEtikett::capacity);
}

bool TEtikettDlg::Ok(std::string_view memo, std::string& message) {
    // The text is taken even when the key is then refused; CurEtikett keeps it until the next
    // attempt or Cancel.
    TakeEtikettText(memo);
    // The key as the label will be stored under it: another label holding
    // it would leave this one without a key.
    const std::string key = LabelKey(CurEtikett.Etk.view());
    // Any holder refuses the label, whichever record it is, so a label being changed must have had
    // its own key taken out beforehand.
    if (EtikettKeyHolder(key) != 0) {
        message = "Etiketten \"" + key + "\" finns redan registrerad. " + Ansi("Måste vara unik.");
        return false;
    }
    return true;
}

void TEtikettDlg::Cancel() { CurEtikett = tmpEtikett; }

int TEtikettDlg::Print(WindowHandle owner, std::string_view memo) {
    TakeEtikettText(memo);
    int n = 0;
    const char* b = copiesText.data();
    // "3 st" gives 3. A leading blank or a number too large for int leaves n at 0, so nothing is
    // printed.
    std::from_chars(b, b + copiesText.size(), n);  // the digits at the start; 0 when none
    if (n <= 0) return 0;
    if (StartLabelSheet("etiketter", owner)) {
        // Each round prints the job's own number of copies: n = 3 with 2 copies in the label
        // setting fills 6 cells.
        for (int i = 1; i <= n && !PrintAborted(); ++i) {
            ShowPrintProgress(i, n);
            std::string text = CurEtikett.Etk.str();
            RunLabelSheet(PrintLabel, &text, "", 0);
        }
    }
    // Also needed after a failed start, since StartLabelSheet may have copied the setting and
    // marked the job started before the printer refused.
    StopLabelSheet();
    return 1;
}

std::string TEtikettDlg::PictureLoadFailed(std::string_view ansiFile) {
    return "kan ej ladda filen \"" + std::string(ansiFile) + "\"";
}

LabelPicture TEtikettDlg::ShowEtikettPicture(std::string& path, std::string& message) const {
    std::string file;
    // For a text label path and message are left untouched.
    if (!PictureLabelFile(CurEtikett.Etk.view(), file)) return LabelPicture::None;
    path = AnsiToUtf8(file);
    if (FilePresent(path)) return LabelPicture::Present;
    ErrorBeep();
    // The message takes the Windows-1252 name, while the file test above needs the UTF-8 one.
    message = PictureLoadFailed(file);
    return LabelPicture::Missing;
}

std::string TEtikettDlg::PictureFilter() const {
    std::string patterns;
    for (const std::string& f : pictureFormats) {
        if (!patterns.empty()) patterns += ';';
        patterns += "*." + f;
    }
    return "bilder|" + patterns;
}

bool TEtikettDlg::TakePicture(std::string_view utf8Path, std::string& message) {
    std::string ansi;
    // A line break is refused because PictureLabelFile reads the path back from the label's first
    // line only.
    if (!Utf8ToAnsiExact(utf8Path, ansi) || ansi.find_first_of("\r\n") != std::string::npos) {
        ErrorBeep();
        message = Ansi("bildens sökväg har tecken som en etikett ej kan lagra, välj en annan fil");
        return false;
    }
    const std::string text = "BITMAP" + ansi;
    // "BITMAP" takes 6 of the 240 bytes, so a path of 234 fits and one of 235 is refused. It is
    // not cut, since a shortened path would name another file.
    if (text.size() > TEtikett::capacity) {
        ErrorBeep();
        message = Ansi("bildens sökväg är för lång för en etikett (högst 234 tecken)");
        return false;
    }
    CurEtikett.Etk = text;
    return true;
}

bool TEtikettDlg::ChoosePicture(WindowHandle owner, std::string& message) {
    // The current picture is offered again; a text label's words are no file name.
    std::string file;
    TLongPathName path{};
    if (PictureLabelFile(CurEtikett.Etk.view(), file)) path.assign(AnsiToUtf8(file));
    // When no file is chosen the result is false with message untouched; a refused file also gives
    // false, but with a message.
    if (!ChooseOpenFile(owner, 'O', true, path, PictureFilter(), Ansi("Välj bild"), ""))
        return false;
    return TakePicture(path.view(), message);
}
