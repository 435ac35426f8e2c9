#pragma once
// The program start's own pieces around the main window: the instance lock
// with its refusal box, the splash window, and the exit steps that free the
// splash and release the lock when a memory check ends the program early.
//
// main() does, in this order (the QApplication exists first, so that the
// refusal box can be shown):
//   ProgramStart start;
//   if (!start.TakeInstanceLock()) return 0;   // "medlzelm körs redan"
//   start.ShowSplash();
//   ... the application title, the main window created ...
//   start.FreeSplash();                        // whether or not that worked
//   ... the message loop, the main window's end, IsamCloseAtProgramEnd() ...
//   start.ReleaseLock();                       // last
#include <QPointer>

#include "shell/exit_cleanup.h"
#include "shell/instance_lock.h"

class TSplashScreen;

class ProgramStart {
public:
    ProgramStart();
    ~ProgramStart();  // frees the splash and releases the lock when still there
    ProgramStart(const ProgramStart&) = delete;
    ProgramStart& operator=(const ProgramStart&) = delete;

    // Takes the lock. False when another copy runs: the refusal box has been
    // shown and the caller ends with exit code 0, creating nothing.
    bool TakeInstanceLock();
    // Creates, shows and paints the splash window.
    void ShowSplash();
    void FreeSplash();
    void ReleaseLock();

    TSplashScreen* splash() const { return splash_; }
    const InstanceLock& lock() const { return lock_; }

private:
    InstanceLock lock_{InstanceLockName};
    QPointer<TSplashScreen> splash_;
    ExitStepId lockStep_ = 0, splashStep_ = 0;
};
