/*
 * Runs a pick from start to end: records are walked through the subclass's FixtSelect, the
 * accepted ones become items, the dialog shows them, and after OK the unselected ones are dropped.
 * Init drives this by calling the virtual InitTheListData and then PickDlg, so its arguments must
 * be stored before either runs. The count of candidates in nitems outlives the choice, which lets
 * Alla() compare it with what is left in eitems. A depth counter shared by the busy scopes calls
 * the installed hook at the outermost begin and end.
 */
#include "registers/pick.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <utility>

#include "base/text.h"
#include "storage/isam_status.h"
#include "registers/dialog_views.h"
#include "registers/list_order.h"

// --- the dialog ---

PickDialogModel::PickDialogModel(std::string caption, bool multi, bool sort)
    : caption_(std::move(caption)), multi_(multi), sort_(sort) {
    SetStatus();
}

void PickDialogModel::Fill(std::vector<PickItem>& items, std::int32_t param) {
    for (PickItem& item : items) {
        // A negative record number marks a preselected item: -12 gives a selected line and becomes
        // 12 in the caller's list, so later reads get a usable number.
        bool selected = item.rec < 0 || item.rec == param;
        // A single-selection list holds one selected line at most: the first.
        if (selected && !multi_ && SelectedCount() > 0) selected = false;
        lines_.push_back({item.text, selected});
        // INT32_MIN has no positive counterpart, and negating it would overflow.
        if (item.rec < 0) item.rec = item.rec == INT32_MIN ? INT32_MAX : -item.rec;
    }
    SetStatus();
}

int PickDialogModel::SelectedCount() const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [](const Row& l) { return l.selected; }));
}

std::vector<int> PickDialogModel::DisplayOrder() const {
    std::vector<int> order(lines_.size());
    std::iota(order.begin(), order.end(), 0);
    if (sort_) {
        // The stable sort keeps lines with equal text in item order.
        std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
            return CompareListLines(lines_[static_cast<std::size_t>(a)].text, lines_[static_cast<std::size_t>(b)].text) < 0;
        });
    }
    return order;
}

void PickDialogModel::SetSelected(int i, bool on) {
    if (i < 0 || i >= Count()) return;
    if (on && !multi_)
        for (Row& l : lines_) l.selected = false;
    lines_[static_cast<std::size_t>(i)].selected = on;
}

void PickDialogModel::AllButton() {
    if (!multi_) return;
    if (!lines_.empty()) {
        // The first press selects all lines, the next clears them. An empty list leaves the switch
        // unturned.
        for (Row& l : lines_) l.selected = allSw_;
        allSw_ = !allSw_;
    }
    SetStatus();
}

std::string PickDialogModel::AllCaption() const { return allSw_ ? "&Alla" : "&Ingen"; }

bool PickDialogModel::DoubleClick() {
    SetStatus();
    return !multi_;
}

void PickDialogModel::SetStatus() {
    const int n = SelectedCount();
    std::string s;
    // With 2 of 14 lines selected the text is "  2 [ 14]", with none " [ 14]". The serial rises
    // even when the text is unchanged.
    if (n > 0) s = BlankPadInt(n, 3);
    s += " [" + BlankPadInt(Count(), 3) + "]";
    status_ = std::move(s);
    ++statusSerial_;
}

// --- the generic pick ---

void TEPick::Init(WindowHandle aowner, std::string_view name, std::int32_t aparam, bool amulti, bool asorted) {
    eitems.clear();
    owner = aowner;
    xname = std::string(name.substr(0, 255));
    param = aparam;
    multi = amulti;
    sort = asorted;
    OkExecute = false;
    nitems = 0;
    InitTheListData();
    PickDlg();
}

// Leaves nitems alone: the gathering that calls this must count for itself, or PickDlg opens no
// dialog.
void TEPick::AddItem(std::string text, std::int32_t rec) {
    if (text.size() > 255) text.resize(255);
    eitems.push_back({std::move(text), rec});
}

void TEPick::WalkRecords(const std::function<void(std::int32_t rc, bool exst)>& each) {
    std::int32_t rc = 0;
    bool exst = false, fileEnd = false;
    FixtSelect(ClearRtn, "", rc, exst, fileEnd);
    if (!IsamSuccess) return;
    FixtSelect(NextRtn, "", rc, exst, fileEnd);
    while (!fileEnd) {
        each(rc, exst);
        FixtSelect(NextRtn, "", rc, exst, fileEnd);
    }
}

void TEPick::InitTheListData() {
    // The scope ends on return, so the owner is released before Init goes on to the dialog.
    PickBusyScope busy(owner);
    WalkRecords([this](std::int32_t rc, bool exst) {
        if (exst && doTheFilter()) {
            AddItem(FormPickStr(), rc);
            ++nitems;
        }
    });
}

std::int32_t TEPick::GetPickData(int ix) {
    if (ix < 0 || ix >= Antal()) return -1;
    // Navigation works on a copy, so the stored record number cannot change.
    std::int32_t rc = eitems[static_cast<std::size_t>(ix)].rec;
    bool exst = false, fileEnd = false;
    FixtSelect(RcRtn, "", rc, exst, fileEnd);
    return exst ? rc : -1;
}

int TEPick::CheckPickItem(std::int32_t rec) const {
    for (std::size_t i = 0; i < eitems.size(); ++i)
        if (eitems[i].rec == rec) return static_cast<int>(i);
    return -1;
}

int TEPick::CheckPickStr(std::string_view key) {
    std::int32_t rc = 0;
    bool exst = false, fileEnd = false;
    FixtSelect(FindRtn, key, rc, exst, fileEnd);
    // A record that exists but was filtered out of the list also gives -1.
    return exst ? CheckPickItem(rc) : -1;
}

void TEPick::PickDlg() {
    if (nitems == 0) return;
    PickDialogModel dialog(xname, multi, sort);
    dialog.Fill(eitems, param);
    // After a cancel eitems still holds all the candidates, which is why OkExec tests this flag as
    // well as the count.
    OkExecute = ShowDialogView(owner, dialog);
    if (OkExecute) KeepPickedItems(dialog);
}

void TEPick::KeepPickedItems(const PickDialogModel& dialog) {
    // Line n belongs to item n: two items with the same text stay or go on
    // their own.
    std::vector<PickItem> kept;
    const int n = std::min(dialog.Count(), Antal());
    for (int i = 0; i < n; ++i)
        if (dialog.Selected(i)) kept.push_back(std::move(eitems[static_cast<std::size_t>(i)]));
    eitems = std::move(kept);
}

// --- busy state ---

namespace {
PickBusyHook& BusyHook() {
    // Built at first use, so a hook can be installed even during static initialisation.
    static PickBusyHook hook;
    return hook;
}
int g_busyDepth = 0;
} // namespace

void SetPickBusyHook(PickBusyHook hook) { BusyHook() = std::move(hook); }

PickBusyScope::PickBusyScope(WindowHandle owner) : owner_(owner) {
    if (g_busyDepth++ == 0 && BusyHook()) BusyHook()(owner_, true);
}

PickBusyScope::~PickBusyScope() {
    if (--g_busyDepth == 0 && BusyHook()) BusyHook()(owner_, false);
}

bool PickBusyScope::Active() { return g_busyDepth > 0; }
