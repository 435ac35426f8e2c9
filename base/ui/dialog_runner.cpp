/*
 * Routes modal dialogs through one global runner pointer, with exec() as the fallback, and lets a
 * scripted runner drive the windows from a queue of steps.
 */
#include "base/ui/dialog_runner.h"

#include <QPointer>
#include <QTimer>

namespace {
DialogRunner* installed = nullptr;
}

int RunDialog(QDialog& dialog) { return installed ? installed->Run(dialog) : dialog.exec(); }
void SetDialogRunner(DialogRunner* runner) { installed = runner; }
DialogRunner* InstalledDialogRunner() { return installed; }

ScriptedDialogRunner::ScriptedDialogRunner() : previous_(installed) { installed = this; }
ScriptedDialogRunner::~ScriptedDialogRunner() { installed = previous_; }

ScriptedDialogRunner& ScriptedDialogRunner::Then(Step step) {
    steps_.push_back(std::move(step));
    return *this;
}

int ScriptedDialogRunner::Run(QDialog& dialog) {
    titles.push_back(dialog.windowTitle());
    if (steps_.empty()) {
        ++unexpected;
        dialog.setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    // Taken off the queue before exec(), so a nested window opened by this step finds the next one
    // at the front.
    Step step = std::move(steps_.front());
    steps_.pop_front();
    QPointer<QDialog> d(&dialog);
    // The zero timer waits for the event loop that exec() starts.
    QTimer::singleShot(0, &dialog, [this, d, step] {
        step(*d);
        if (d && d->isVisible()) {
            ++unfinished;
            d->reject();
        }
    });
    return dialog.exec();
}
