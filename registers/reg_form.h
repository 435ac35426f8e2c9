#pragma once
// The generic register window's logic: one list line of fixed-pitch text per
// record of one record file, and the commands that add, change, delete and
// print records. It knows nothing of any record type: a binding (RegBinding)
// ties it to one record file, one line layout and one edit dialog. The Qt
// window (registers/ui/reg_form_view.h) only shows this controller and
// passes the user's clicks on.
//
// A register is made of three pieces:
//
//   class TzlTvlRegForm : public RegBinding { ... };   // plain: the file and the line
//   TzlTvlRegForm binding(club);
//   TERegFormDlg form(binding, Ansi("tävlingsregister"));
//   RegFormView view(form, owner);                     // Qt: fills the list, runs modally
//   RunDialog(view);
//
// The binding's DoTheDialog opens the record's edit dialog through
// TERegFormDlg::RunEditDialog, which takes the record's key out of the index
// while a change runs and puts it back afterwards whatever happens.
//
// Texts are Windows-1252. Record numbers are the record file's (1 and up).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/shared_types.h"
#include "base/window_base.h"

class TERegFormDlg;

// The modal results of an edit dialog.
constexpr int RegDialogOk = 1;
constexpr int RegDialogCancel = 2;

// One edit dialog as the framework runs it. Made (by the binding's
// DoTheDialog) with a copy of the current record buffer.
class RegEditDialog {
public:
    virtual ~RegEditDialog() = default;
    // Shows the dialog modally; RegDialogOk when the record was accepted
    // into the buffer, anything else for Cancel.
    virtual int Run() = 0;
    // Puts the copy taken at creation back into the buffer (the dialog's
    // Cancel does it itself; the framework calls it when an error escapes).
    virtual void RestoreBuffer() = 0;
};

// What one register supplies. Every operation works on the register's
// current record buffer, which every read puts the record into.
class RegBinding {
public:
    virtual ~RegBinding() = default;

    // --- record file ---
    // Navigation in the FixtRtnTypes verbs: ClearRtn rewinds the key path,
    // NextRtn reads the next record in key order, RcRtn reads record rc,
    // FindRtn the record whose key is `key` (at most 30 characters are
    // used). exists: a record was read into the buffer and is usable;
    // fileEnd: the walk is over; rc: the record's number.
    virtual void FixtSelect(FixtRtnTypes rtn, std::string_view key, std::int32_t& rc, bool& exists,
                            bool& fileEnd) = 0;
    // recs: stores the buffer as a new record and gives its number in rec;
    // otherwise rewrites record rec. Either way the record's key (from the
    // buffer) goes into the index. True when it all succeeded.
    virtual bool AddRecSelect(bool recs, std::int32_t& rec) = 0;
    // Reads record rec, takes its key out of the index and with recs frees
    // the record as well (the framework passes RcRtn and an empty key).
    // True when it all succeeded.
    virtual bool DelRecSelect(FixtRtnTypes rtn, std::string_view key, std::int32_t rec, bool recs) = 0;
    // Rewrites record rec from the buffer (the framework never calls it).
    virtual bool PutRecSelect(std::int32_t rec) = 0;

    // --- lines ---
    // The list line of the buffer (at most 255 characters); the list sorts
    // by it, so it decides the register's order.
    virtual std::string FormRegStr() = 0;

    // --- checks ---
    // True when no record may be added (the register is full). A register
    // that starts its add dialog from a fresh record clears the buffer here.
    virtual bool CheckBeforeAdding() { return true; }
    // False vetoes deleting the record in the buffer (it may ask the user).
    virtual bool CheckBeforeDeleting() { return true; }

    // --- the edit dialog ---
    // Runs the dialog of one record: make the dialog (it copies the buffer),
    // then return form.RunEditDialog(add, ix, rec, dialog). ix is the line
    // of a change (-1 for an add).
    virtual int DoTheDialog(TERegFormDlg& form, bool add, int ix, std::int32_t rec) = 0;

    // --- printing (the base prints one line per selected record) ---
    virtual bool StartPrint(TERegFormDlg& form);
    virtual void StopPrint(TERegFormDlg& form);
    // i: the line's position in the list from 1; n: all lines of the list.
    virtual void DoThePrint(TERegFormDlg& form, int i, int n);
    virtual std::string FormPrintStr() { return FormRegStr(); }

    // --- messages ---
    // The message line the record layer leaves its messages on (the
    // program's MessageLine unless the binding keeps another).
    virtual std::string MessageLineText();
};

// A list line: its text and the record it stands for.
struct RegLine {
    std::string text;
    std::int32_t rec = 0;
    bool selected = false;
    std::string sortKey;  // ListSortKey(text)
};

class TERegFormDlg {
public:
    TERegFormDlg(RegBinding& binding, std::string caption);
    TERegFormDlg(const TERegFormDlg&) = delete;
    TERegFormDlg& operator=(const TERegFormDlg&) = delete;

    RegBinding& binding() { return binding_; }
    const std::string& caption() const { return caption_; }

    // The caption of the window that opened the register (it heads the
    // printed list) and the register's own window (it owns the print job).
    std::string mainCaption;
    WindowHandle window;
    // Multi-select with extended selection (true from FormCreate on).
    bool multi = false;

    // --- life ---
    // multi := true, then the list is filled.
    void FormCreate();
    // Clears the list and walks the whole file: one line per record.
    void FillRegisterList();

    // --- the list ---
    int Count() const { return static_cast<int>(lines_.size()); }
    const RegLine& Line(int i) const { return lines_.at(static_cast<std::size_t>(i)); }
    const std::vector<RegLine>& Lines() const { return lines_; }
    int SelectedCount() const;
    int FirstSelected() const;  // -1 when none
    // The current line (the list's item index), -1 when none.
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int i);
    void SetSelected(int i, bool on);
    void SelectOnly(int i);

    // --- status bar ---
    const std::string& StatusText() const { return status_; }
    // Rises with every text the status bar is given, so that the view shows
    // a text once and a hint shown since is not painted over.
    int StatusSerial() const { return statusSerial_; }
    void SetStatus(std::string_view text) {
        status_ = std::string(text);
        ++statusSerial_;
    }
    // A click in the list: the number of lines and of selected lines.
    void ListClicked();
    std::string CountText() const;
    // Shows the message line in the status bar when it changed since it was
    // last shown (the program's LastMessageLine).
    void ShowRegisterMessage();

    // --- commands ---
    // "&Ny" (true), "&Ändra" and a double click (false).
    void EditEntry(bool add);
    // "&Radera": 2 when nothing was deleted, 1 when every deletion tried
    // succeeded, 0 when one of them failed.
    int EraseEntry();
    // "S&kriv": prints the selected lines.
    void PrintSelectedEntries();

    // --- steps for the bindings ---
    // The four steps of every DoTheDialog around the binding's dialog:
    // DoTheDialogJob1, the dialog, DoTheDialogJob2. When an error escapes the
    // dialog, the buffer is restored and, for a change, the record's key is
    // put back before the error goes on.
    int RunEditDialog(bool add, int ix, std::int32_t rec, RegEditDialog& dialog);
    // The same with the dialog the binding's factory makes; no factory, or no
    // dialog from it, counts as Cancel.
    using RegDialogFactory = std::function<std::unique_ptr<RegEditDialog>(bool add)>;
    int RunEditDialog(bool add, int ix, std::int32_t rec, const RegDialogFactory& makeDialog);
    // Before the dialog: a change takes the record's key out of the index.
    // False when that failed (RunEditDialog then opens no dialog).
    bool DoTheDialogJob1(bool add, std::int32_t rec);
    // After it: a change is rewritten (also on Cancel, with the restored
    // buffer), an add is stored on OK; on OK the line is added or replaced
    // and selected.
    void DoTheDialogJob2(bool add, int ix, int ret, std::int32_t& rec);

    // The base printing, for bindings that print one line per record.
    bool BaseStartPrint();
    void BaseStopPrint();
    void BaseDoThePrint(int i, int n);
    // The job title: the opening window's caption, ": " and the register's.
    std::string PrintTitleText() const;

    // Called after a command changed the lines or the selection (the view
    // redraws the list).
    std::function<void()> onListChanged;

private:
    // Inserts at the line's sorted place (after equal lines); its position.
    int InsertLine(RegLine line);
    void RemoveLine(int i);
    void ListChanged();

    RegBinding& binding_;
    std::string caption_;
    std::vector<RegLine> lines_;
    int itemIndex_ = -1;
    std::string status_;
    int statusSerial_ = 0;
};
