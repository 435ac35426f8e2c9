/*
 * Gives the lock and the splash one exit step each for an early end, and takes that step away
 * before freeing the thing itself, since both steps capture this object.
 */
#include "shell/ui/program_start.h"

#include "shell/ui/splash.h"

ProgramStart::ProgramStart() = default;

ProgramStart::~ProgramStart() {
    FreeSplash();
    ReleaseLock();
}

bool ProgramStart::TakeInstanceLock() {
    lock_.Acquire();
    if (RefuseSecondInstance(lock_)) return false;
    if (!lockStep_) lockStep_ = AddExitStep([this] { lock_.Release(); });
    return true;
}

void ProgramStart::ShowSplash() {
    if (splash_) return;
    splash_ = new TSplashScreen;
    splash_->setAttribute(Qt::WA_DeleteOnClose, false);
    splashStep_ = AddExitStep([this] { delete splash_.data(); });
    splash_->ShowNow();
}

void ProgramStart::FreeSplash() {
    if (splashStep_) RemoveExitStep(splashStep_);
    splashStep_ = 0;
    // The QPointer turns null with the delete, so a second call does nothing.
    delete splash_.data();
}

void ProgramStart::ReleaseLock() {
    if (lockStep_) RemoveExitStep(lockStep_);
    lockStep_ = 0;
    lock_.Release();
}
