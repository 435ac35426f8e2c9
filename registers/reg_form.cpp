/*
 * Walks a record file into a sorted list of text lines and runs the add, change, delete and print
 * commands on the selected ones. The change, delete and print commands re-read a record by its
 * number first, so that the binding's buffer holds it when the binding is called back. A change
 * runs from EditEntry through the binding's DoTheDialog to RunEditDialog, where Job1, the dialog
 * and Job2 must follow in that order: Job1 takes out the key that Job2 writes again. InsertLine
 * and RemoveLine keep both the sort order and the current line right as the list changes.
 */
#include "registers/reg_form.h"

#include <algorithm>

#include "base/beep.h"
#include "base/codepage.h"
#include "base/config.h"
#include "base/messages.h"
#include "base/report.h"
#include "base/text.h"
#include "registers/list_order.h"
#include "storage/isam_status.h"

// --- the binding's defaults ---

bool RegBinding::StartPrint(TERegFormDlg& form) { return form.BaseStartPrint(); }
void RegBinding::StopPrint(TERegFormDlg& form) { form.BaseStopPrint(); }
void RegBinding::DoThePrint(TERegFormDlg& form, int i, int n) { form.BaseDoThePrint(i, n); }
std::string RegBinding::MessageLineText() { return MessageLine.str(); }

// --- the controller ---

namespace {

// The texts are single-byte, so cutting at n bytes never splits a character.
std::string Cut(std::string s, std::size_t n) {
    if (s.size() > n) s.resize(n);
    return s;
}

// Compares sort keys only, so lines with the same key count as equal. The full sort and the binary
// search in InsertLine must share this order, or new lines would land in the wrong place.
bool LineBefore(const RegLine& a, const RegLine& b) { return a.sortKey < b.sortKey; }

} // namespace

TERegFormDlg::TERegFormDlg(RegBinding& binding, std::string caption)
    : binding_(binding), caption_(std::move(caption)) {}

void TERegFormDlg::FormCreate() {
    multi = true;
    FillRegisterList();
}

void TERegFormDlg::FillRegisterList() {
    lines_.clear();
    itemIndex_ = -1;
    std::int32_t rc = 0;
    bool exists = false, fileEnd = false;
    binding_.FixtSelect(ClearRtn, "", rc, exists, fileEnd);
    // One read before the loop and one at its foot let fileEnd be tested before the buffer is
    // used. A record with exists false gets no line, but the walk goes on past it.
    binding_.FixtSelect(NextRtn, "", rc, exists, fileEnd);
    while (!fileEnd) {
        if (exists) {
            RegLine line;
            line.text = Cut(binding_.FormRegStr(), 255);
            line.rec = rc;
            line.sortKey = ListSortKey(line.text);
            lines_.push_back(std::move(line));
        }
        binding_.FixtSelect(NextRtn, "", rc, exists, fileEnd);
    }
    // The file's key order is not the list's: sort once, equal lines in the
    // order the walk met them.
    std::stable_sort(lines_.begin(), lines_.end(), LineBefore);
    ShowRegisterMessage();
    ListChanged();
}

int TERegFormDlg::SelectedCount() const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [](const RegLine& l) { return l.selected; }));
}

int TERegFormDlg::FirstSelected() const {
    for (int i = 0; i < Count(); ++i)
        if (lines_[static_cast<std::size_t>(i)].selected) return i;
    return -1;
}

void TERegFormDlg::SetItemIndex(int i) { itemIndex_ = (i >= 0 && i < Count()) ? i : -1; }

void TERegFormDlg::SetSelected(int i, bool on) {
    if (i >= 0 && i < Count()) lines_[static_cast<std::size_t>(i)].selected = on;
}

// An index outside the list leaves no line selected and no current line.
void TERegFormDlg::SelectOnly(int i) {
    for (RegLine& l : lines_) l.selected = false;
    SetSelected(i, true);
    SetItemIndex(i);
}

int TERegFormDlg::InsertLine(RegLine line) {
    line.sortKey = ListSortKey(line.text);
    // Finds the place after equal keys: with keys A, B, B, C a new B gets position 3. The position
    // is worked out before the insert, which invalidates the iterator.
    const auto at = std::upper_bound(lines_.begin(), lines_.end(), line, LineBefore);
    const int pos = static_cast<int>(at - lines_.begin());
    lines_.insert(at, std::move(line));
    // The current line moves down with its neighbours when the new line lands at or above it; -1
    // stays -1, as pos is never negative.
    if (itemIndex_ >= pos) ++itemIndex_;
    return pos;
}

// The index must be valid, as it is not checked here.
void TERegFormDlg::RemoveLine(int i) {
    lines_.erase(lines_.begin() + i);
    if (itemIndex_ > i) --itemIndex_;
    else if (itemIndex_ == i) itemIndex_ = std::min(i, Count() - 1);
}

void TERegFormDlg::ListChanged() {
    if (onListChanged) onListChanged();
}

// --- status bar ---

std::string TERegFormDlg::CountText() const {
    return BlankPadInt(Count(), 4) + " [" + BlankPadInt(SelectedCount(), 4) + "]";
}

void TERegFormDlg::ListClicked() { SetStatus(CountText()); }

// An unchanged message leaves the status bar alone, so a text that a command has just set there
// survives this call.
void TERegFormDlg::ShowRegisterMessage() {
    const std::string line = binding_.MessageLineText();
    if (line != LastMessageLine.view()) {
        LastMessageLine = line;
        SetStatus(LastMessageLine.str());
    }
}

// --- commands ---

void TERegFormDlg::EditEntry(bool add) {
    if (add) {
        if (binding_.CheckBeforeAdding()) {
            ErrorBeep();
            SetStatus(Ansi("maxantalet uppnått kan ej addera registerpost!"));
            // Leaves at once, so that ShowRegisterMessage cannot replace the refusal text.
            return;
        }
        binding_.DoTheDialog(*this, true, -1, 0);
    } else {
        const int ix = FirstSelected();
        if (ix >= 0) {
            const RegLine& line = lines_[static_cast<std::size_t>(ix)];
            // FixtSelect takes the number by reference, so it gets a copy and the line keeps its
            // own.
            std::int32_t rec = line.rec;
            bool exists = false, fileEnd = false;
            binding_.FixtSelect(RcRtn, line.text, rec, exists, fileEnd);
            if (exists) binding_.DoTheDialog(*this, false, ix, rec);
        }
    }
    ListChanged();
    ShowRegisterMessage();
}

// Works in two passes: the first deletes records and marks their lines in gone, the second removes
// the marked lines, so indexes stay valid while records are handled.
int TERegFormDlg::EraseEntry() {
    if (FirstSelected() < 0) {
        ShowRegisterMessage();
        return 2;
    }
    bool tried = false, failed = false;
    std::vector<bool> gone(lines_.size(), false);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        RegLine& line = lines_[i];
        if (!line.selected) continue;
        std::int32_t rec = line.rec;
        bool exists = false, fileEnd = false;
        binding_.FixtSelect(RcRtn, line.text, rec, exists, fileEnd);
        // A veto does not count as a try: if every selected record is vetoed or missing, the
        // result is 2.
        if (exists) exists = binding_.CheckBeforeDeleting();
        if (exists) {
            tried = true;
            // A record that stays in the file keeps its line.
            if (binding_.DelRecSelect(RcRtn, "", line.rec, true))
                gone[i] = true;
            else
                failed = true;
        }
        // A line that stays is deselected, whether its record was missing, vetoed or failed to
        // delete.
        if (!gone[i]) line.selected = false;
    }
    for (int i = Count() - 1; i >= 0; --i)
        if (gone[static_cast<std::size_t>(i)]) RemoveLine(i);
    ListChanged();
    ShowRegisterMessage();
    if (!tried) return 2;
    return failed ? 0 : 1;
}

void TERegFormDlg::PrintSelectedEntries() {
    if (FirstSelected() >= 0) {
        if (binding_.StartPrint(*this)) {
            const int n = Count();
            for (int i = 0; i < n; ++i) {
                const RegLine& line = lines_[static_cast<std::size_t>(i)];
                if (!line.selected) continue;
                if (PrintAborted()) break;  // a cancelled job draws nothing more
                std::int32_t rec = line.rec;
                bool exists = false, fileEnd = false;
                const std::string_view key = std::string_view(line.text).substr(0, MaxKeyLen);
                binding_.FixtSelect(RcRtn, key, rec, exists, fileEnd);
                if (exists) binding_.DoThePrint(*this, i + 1, n);
            }
        }
        // Runs also after an abort and after a StartPrint that returned false, so a binding's own
        // StopPrint must cope with both.
        binding_.StopPrint(*this);
    }
    ShowRegisterMessage();
}

// --- steps for the bindings ---

namespace {
std::string WriteFailureText() {
    std::string text = "Registerposten kunde ej sparas!";
    if (IsamError != 0) text += " " + MsgText(IsamError);
    return text;
}
} // namespace

int TERegFormDlg::RunEditDialog(bool add, int ix, std::int32_t rec, const RegDialogFactory& makeDialog) {
    // The dialog is made before the key is taken out, so when there is none the index has not been
    // touched.
    std::unique_ptr<RegEditDialog> dialog = makeDialog ? makeDialog(add) : nullptr;
    if (!dialog) return RegDialogCancel;
    return RunEditDialog(add, ix, rec, *dialog);
}

int TERegFormDlg::RunEditDialog(bool add, int ix, std::int32_t rec, RegEditDialog& dialog) {
    if (!DoTheDialogJob1(add, rec)) {
        // The key stays in the index: a change could not be put back afterwards.
        SetStatus(WriteFailureText());
        return RegDialogCancel;
    }
    int ret = RegDialogCancel;
    try {
        ret = dialog.Run();
    } catch (...) {
        // The record keeps its content and its key whatever the dialog did.
        dialog.RestoreBuffer();
        // AddRecSelect builds the key from the buffer, so the restore above has to come first. An
        // add has no key in the index yet and needs nothing put back.
        if (!add) binding_.AddRecSelect(false, rec);
        throw;
    }
    DoTheDialogJob2(add, ix, ret, rec);
    return ret;
}

bool TERegFormDlg::DoTheDialogJob1(bool add, std::int32_t rec) {
    if (add) return true;
    return binding_.DelRecSelect(RcRtn, "", rec, false);
}

void TERegFormDlg::DoTheDialogJob2(bool add, int ix, int ret, std::int32_t& rec) {
    const std::string messageBefore = binding_.MessageLineText();
    bool stored = true;
    // A change is written whatever the dialog returned, because Job1 removed its key; without this
    // a cancelled change would leave the record out of the index. Only a cancelled add writes
    // nothing.
    if (!add || ret == RegDialogOk) stored = binding_.AddRecSelect(add, rec);
    if (!stored) {
        // No line for a record that is not stored; a change keeps its line.
        if (binding_.MessageLineText() == messageBefore) SetStatus(WriteFailureText());
        return;
    }
    if (ret != RegDialogOk) return;
    // The new text may sort elsewhere, so the old line is taken out and a fresh one inserted
    // instead of being edited in place.
    if (!add && ix >= 0 && ix < Count()) RemoveLine(ix);
    RegLine line;
    line.text = Cut(binding_.FormRegStr(), 255);
    line.rec = rec;
    line.selected = true;
    const int pos = InsertLine(std::move(line));
    if (add)
        SelectOnly(pos);
    else
        SetItemIndex(pos);
}

// --- base printing ---

std::string TERegFormDlg::PrintTitleText() const {
    if (mainCaption.empty()) return Cut(caption_, 255);
    return Cut(mainCaption + ": " + caption_, 255);
}

bool TERegFormDlg::BaseStartPrint() {
    const std::string title = PrintTitleText();
    // Without a PrintConfig the job opens with a default ReportPrinter.
    const bool ok = PrintConfig ? printerinit(0, title, PrintConfig->printer, window)
                                : printerinit(0, title, ReportPrinter{}, window);
    if (ok) {
        ShowPrintStatus1(title);
        PrintTitle(title);
        PrintRule();
    }
    return ok;
}

void TERegFormDlg::BaseStopPrint() { printerexit(false, 0); }

void TERegFormDlg::BaseDoThePrint(int i, int n) {
    // Formats whatever record is in the buffer, so the record must have been read just before, as
    // PrintSelectedEntries does.
    const std::string text = binding_.FormPrintStr();
    ShowPrintProgress(i, n);
    NeedLines("", 1.0);
    PrintTab(5);
    PrintLine(text);
}
