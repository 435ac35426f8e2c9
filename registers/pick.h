#pragma once
// Pick lists: a command that works on some of the members or competitions
// first lets the user choose them. A pick object gathers the candidate
// records, shows them in the modal pick dialog, keeps the chosen ones and
// hands them to the command one record at a time:
//
//   MedlPick = std::make_unique<TMedlPick>(club);
//   MedlPick->InitM(owner, Ansi("medlemmar"), false, true, true, false, true, false, false);
//   if (MedlPick->OkExec())
//       for (int i = 0; MedlPick->GetPickData(i) >= 0; ++i) ... CurMedl ...
//   MedlPick.reset();
//
// TEPick is the generic model; its subclasses (registers/pick_lists.h) bind
// it to a record file. The dialog is PickDialogModel, shown through the view
// installed for it (registers/dialog_views.h; the program installs the Qt
// window with InstallRegisterDialogViews()). With no view installed the
// dialog counts as cancelled. Texts are Windows-1252.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/shared_types.h"
#include "base/window_base.h"

// One candidate: its line text (at most 255 characters) and record number.
struct PickItem {
    std::string text;
    std::int32_t rec = 0;
};

// The pick dialog's state and rules, without a window. Line n shows item n
// of the pick; the view shows the lines, passes the user's clicks on and
// shows StatusText() whenever StatusSerial() changes.
class PickDialogModel {
public:
    PickDialogModel(std::string caption, bool multi, bool sort);

    // FillPickForm: one line per item, in item order, preselected when the
    // item's record number is negative or equals `param`; the record numbers
    // then become their absolute values. Then SetStatus.
    void Fill(std::vector<PickItem>& items, std::int32_t param);

    const std::string& caption() const { return caption_; }
    bool multi() const { return multi_; }
    bool sort() const { return sort_; }
    int Count() const { return static_cast<int>(lines_.size()); }
    const std::string& Line(int i) const { return lines_.at(static_cast<std::size_t>(i)).text; }
    bool Selected(int i) const { return lines_.at(static_cast<std::size_t>(i)).selected; }
    int SelectedCount() const;

    // The lines in the order the list shows them: item order, or with `sort`
    // the list-box order of their texts (equal texts in item order). Every
    // entry is a line number, so a shown row always leads to its own item.
    std::vector<int> DisplayOrder() const;

    // A click: the line's selection changes (in a single-selection list the
    // others lose theirs); the status text stays as it was.
    void SetSelected(int i, bool on);
    // The all-button: every line selected (allSw) or unselected, allSw flips,
    // the caption follows; SetStatus. Nothing happens in a single-selection
    // list (the button is disabled there).
    void AllButton();
    bool AllEnabled() const { return multi_; }
    bool allSw() const { return allSw_; }
    std::string AllCaption() const;  // "&Alla" or "&Ingen"
    // A double click: SetStatus; true when it closes the dialog with OK
    // (single-selection lists only).
    bool DoubleClick();

    // The selected count right-aligned in 3 (left out when none), then " [",
    // the number of lines right-aligned in 3, and "]".
    void SetStatus();
    const std::string& StatusText() const { return status_; }
    int StatusSerial() const { return statusSerial_; }

private:
    struct Row {
        std::string text;
        bool selected = false;
    };
    std::string caption_;
    bool multi_, sort_;
    bool allSw_ = true;
    std::vector<Row> lines_;
    std::string status_;
    int statusSerial_ = 0;
};

// The generic pick. Init does the whole pick: it gathers (InitTheListData)
// and lets the user choose (PickDlg). Subclasses give the line text and the
// navigation; they call Init from their own InitX.
class TEPick {
public:
    TEPick() = default;
    virtual ~TEPick() = default;
    TEPick(const TEPick&) = delete;
    TEPick& operator=(const TEPick&) = delete;

    void Init(WindowHandle owner, std::string_view name, std::int32_t param, bool multi, bool sorted);

    // Closed with OK and at least one item chosen.
    bool OkExec() const { return OkExecute && Antal() > 0; }
    // Items held: the candidates, after OK the chosen ones.
    int Antal() const { return static_cast<int>(eitems.size()); }
    // Every candidate was chosen.
    bool Alla() const { return Antal() == nitems; }

    // Reads the record of the item at `ix` (from 0) again, so that it is in
    // the current buffer, and returns its record number; -1 when ix is out of
    // range or the record can no longer be read.
    virtual std::int32_t GetPickData(int ix);
    // The position of the first item with the record number, -1 when none.
    virtual int CheckPickItem(std::int32_t rec) const;
    // The position of the item of the record found by the key, -1 when none.
    virtual int CheckPickStr(std::string_view key);
    // Shows the dialog (nothing when there are no candidates) and keeps the
    // chosen items after OK.
    virtual void PickDlg();
    // The per-record filter of the generic gathering (true here).
    virtual bool doTheFilter() { return true; }
    // The generic gathering: every found record that passes doTheFilter, in
    // the order of the navigation.
    virtual void InitTheListData();
    // The line text of the record in the current buffer.
    virtual std::string FormPickStr() = 0;
    // The navigation form of the registers: verb, key, record number, found,
    // end of file.
    virtual void FixtSelect(FixtRtnTypes mode, std::string_view key, std::int32_t& rc, bool& exst,
                            bool& fileEnd) = 0;

    bool OkExecute = false;
    bool multi = false;
    bool sort = false;
    std::string xname;  // the dialog's caption
    WindowHandle owner = NoWindow;
    std::vector<PickItem> eitems;
    int nitems = 0;
    std::int32_t param = 0;

protected:
    // Appends an item (its text cut to 255 characters).
    void AddItem(std::string text, std::int32_t rec);
    // Walks the records in key order (ClearRtn, then NextRtn until the end
    // of the file): `each` gets every record reached and whether it was
    // found. Nothing when the navigation cannot start.
    void WalkRecords(const std::function<void(std::int32_t rc, bool exst)>& each);

private:
    // After OK: only the items of the selected lines stay, in their order.
    void KeepPickedItems(const PickDialogModel& dialog);
};

// The window that started a pick is disabled, and the hourglass shown, while
// the candidates are gathered and sorted: the counters let pending window
// events through meanwhile, and no command must start again in the middle
// of the walk. The window side installs the hook (begin true, then false);
// without one nothing happens.
using PickBusyHook = std::function<void(WindowHandle owner, bool busy)>;
void SetPickBusyHook(PickBusyHook hook);

// Begins the busy state for its scope. Nested scopes begin it once.
class PickBusyScope {
public:
    explicit PickBusyScope(WindowHandle owner);
    ~PickBusyScope();
    PickBusyScope(const PickBusyScope&) = delete;
    PickBusyScope& operator=(const PickBusyScope&) = delete;

    // Whether a pick is gathering or sorting now.
    static bool Active();

private:
    WindowHandle owner_;
};
