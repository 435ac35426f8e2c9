#pragma once
// The windows of the small register dialogs, as plain code sees them: one
// installable view per dialog model. Plain code (the pick lists, the main
// window's commands) runs a dialog through its model; the program installs
// the Qt views (registers/ui/dialog_views_qt.h: InstallRegisterDialogViews),
// tests install scripted ones. A view shows the dialog modally on the model
// and returns true when it ended with OK. With no view installed a dialog
// counts as cancelled.
#include <functional>
#include <utility>

#include "base/window_base.h"

template <class Model>
struct DialogView {
    using Show = std::function<bool(WindowHandle owner, Model& model)>;
    static Show& installed() {
        static Show show;
        return show;
    }
};

template <class Model>
using DialogViewShow = typename DialogView<Model>::Show;

// Installs the view of a model (an empty function removes it).
template <class Model>
void SetDialogView(typename DialogView<Model>::Show show) {
    DialogView<Model>::installed() = std::move(show);
}

template <class Model>
bool HasDialogView() {
    return static_cast<bool>(DialogView<Model>::installed());
}

// Shows the model's dialog through the installed view; false without one.
template <class Model>
bool ShowDialogView(WindowHandle owner, Model& model) {
    const auto& show = DialogView<Model>::installed();
    return show ? show(owner, model) : false;
}

// Installs a view for the life of a scope and puts the earlier one back.
template <class Model>
class ScopedDialogView {
public:
    explicit ScopedDialogView(typename DialogView<Model>::Show show) : previous_(DialogView<Model>::installed()) {
        DialogView<Model>::installed() = std::move(show);
    }
    ~ScopedDialogView() { DialogView<Model>::installed() = std::move(previous_); }
    ScopedDialogView(const ScopedDialogView&) = delete;
    ScopedDialogView& operator=(const ScopedDialogView&) = delete;

private:
    typename DialogView<Model>::Show previous_;
};
