#pragma once
// Every modal window of the program runs through RunDialog, so that a test
// can script the windows one opens from another.
//
//   FolderChooser dlg(owner, ...);
//   if (RunDialog(dlg) == QDialog::Accepted) ...
//
// The program's runner is QDialog::exec(). A test installs a
// ScriptedDialogRunner and gives it one step per window, in the order the
// windows open:
//
//   ScriptedDialogRunner runner;               // installs itself
//   runner.Then([](QDialog& d) { d.findChild<QLineEdit*>("number")->setText("7"); d.accept(); });
//
// Each step runs inside the window's own modal loop, so it may click a button
// that opens a nested window (which takes the next step). A step must end its
// window; one it leaves open is rejected and counted in `unfinished`. A
// window without a step is rejected at once and counted in `unexpected`.
#include <QDialog>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

class DialogRunner {
public:
    virtual ~DialogRunner() = default;
    // Runs the dialog modally; the result is its QDialog::DialogCode.
    virtual int Run(QDialog& dialog) = 0;
};

// Runs the dialog through the installed runner (exec() when none).
int RunDialog(QDialog& dialog);
void SetDialogRunner(DialogRunner* runner);  // not owned; nullptr: exec()
DialogRunner* InstalledDialogRunner();

class ScriptedDialogRunner : public DialogRunner {
public:
    using Step = std::function<void(QDialog&)>;
    // Installs itself for its lifetime and puts the earlier runner back.
    ScriptedDialogRunner();
    ~ScriptedDialogRunner() override;
    ScriptedDialogRunner(const ScriptedDialogRunner&) = delete;
    ScriptedDialogRunner& operator=(const ScriptedDialogRunner&) = delete;

    ScriptedDialogRunner& Then(Step step);
    int Run(QDialog& dialog) override;

    int unexpected = 0;
    int unfinished = 0;
    QStringList titles;  // the window titles, in the order the windows ran
    std::size_t pending() const { return steps_.size(); }

private:
    std::deque<Step> steps_;
    DialogRunner* previous_;
};
