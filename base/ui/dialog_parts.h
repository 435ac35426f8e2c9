#pragma once
// Pieces the dialogs share: the OK and Cancel buttons ("ok", "cancel"), a
// status bar attached to the dialog (kit.h), and a dialog on a model run
// modally through RunDialog.
#include <QDialog>

#include "base/ui/dialog_runner.h"

class QDialogButtonBox;
class QPushButton;
class QWidget;
class QStatusBar;

// OK accepts and Cancel rejects unless `okAccepts` is false: OK then only
// emits QDialogButtonBox::accepted for the dialog to check first.
QDialogButtonBox* OkCancelButtons(QDialog* dialog, bool okAccepts = true);
// A push button that is never the default of its dialog: object name and
// text (UTF-8), and its status-bar hint (UTF-8, none when nullptr).
QPushButton* NamedButton(QWidget* parent, const char* name, const char* text, const char* hint);
// A status bar without a size grip, named "StatusBar1", attached to the dialog.
// With `wrapHints` its text wraps (a label "hintText"), and the bar is as high
// as the longest hint of the dialog's controls needs at the dialog's width.
QStatusBar* DialogStatusBar(QDialog* dialog, bool wrapHints = false);

// Runs a Dialog(owner, model) modally; true when it ended Accepted.
template <class Dialog, class Model>
bool RunModelDialog(QWidget* owner, Model& model) {
    Dialog dialog(owner, model);
    return RunDialog(dialog) == QDialog::Accepted;
}
