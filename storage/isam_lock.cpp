/*
 * Routes byte-range locking through a set of function pointers that follows the chosen mode.
 * SelectIsamLockService installs the set and records the mode, LeaveIsamLockService runs its exit
 * routine and restores the single-user set, and in network mode each lock goes to the current file
 * layer. All of this state is process-wide.
 */
#include "storage/isam_lock.h"

#include <chrono>
#include <thread>

#include "storage/isam_status.h"

namespace {

std::function<void(int)> sleeper;

void Sleep(int ms) {
    if (sleeper) {
        sleeper(ms);
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

bool SingleLock(IsamFileRec&, std::int64_t, std::int64_t) { return true; }
bool SingleExit() { return true; }

bool NetLock(IsamFileRec& f, std::int64_t first, std::int64_t count) {
    int waited = 0;
    // Step 64 and limit 768 give at most 12 attempts with 11 sleeps, 704 ms in all; no sleep
    // follows the last failure.
    for (;;) {
        waited += LockRetryStep;
        const int err = CurrentFileLayer().LockRange(f.handle, first, count, true);
        if (err == 0) return true;
        if (waited >= LockRetryLimit) {
            IsamSetDosError(err);
            return false;
        }
        Sleep(LockRetryStep);
    }
}

bool NetUnlock(IsamFileRec& f, std::int64_t first, std::int64_t count) {
    const int err = CurrentFileLayer().LockRange(f.handle, first, count, false);
    if (err == 0) return true;
    IsamSetDosError(err);
    return false;
}

// A network is always present: the files are reached through the file system.
bool NetworkPresent() { return true; }

const IsamLockService singleService{SingleLock, SingleLock, SingleExit, 0};
const IsamLockService networkService{NetLock, NetUnlock, SingleExit, 50};

int mode = IsamModeSingle;
// A copy, so a reference from CurrentLockService shows the new functions after a mode switch.
IsamLockService service = singleService;

} // namespace

bool SelectIsamLockService(int newMode) {
    if (newMode == IsamModeSingle) {
        service = singleService;
    } else if (newMode == IsamModeNetwork && NetworkPresent()) {
        service = networkService;
    } else {
        return false;
    }
    mode = newMode;
    return true;
}

bool LeaveIsamLockService() {
    const bool ok = service.exit ? service.exit() : true;
    // The reset happens even when the exit routine fails; the result only reports it.
    service = singleService;
    mode = IsamModeSingle;
    return ok;
}

int CurrentIsamMode() { return mode; }
const IsamLockService& CurrentLockService() { return service; }

void SetLockSleep(std::function<void(int ms)> sleep) { sleeper = std::move(sleep); }
