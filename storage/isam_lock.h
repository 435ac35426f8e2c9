#pragma once
// The engine's mode and its byte-range lock service. Single-user mode (0)
// locks nothing; network mode (2) locks byte ranges with the operating
// system's lock, retrying for a while. No engine operation of this program
// asks for a lock: every file is held for exclusive use instead.
#include <cstdint>
#include <functional>

#include "storage/file_layer.h"

constexpr int IsamModeSingle = 0;
constexpr int IsamModeNetwork = 2;

struct IsamLockService {
    bool (*lock)(IsamFileRec& f, std::int64_t first, std::int64_t count) = nullptr;
    bool (*unlock)(IsamFileRec& f, std::int64_t first, std::int64_t count) = nullptr;
    bool (*exit)() = nullptr;
    int workstationLimit = 0;
};

// Installs the lock service of a mode; false (nothing changed) for a mode
// other than 0 and 2.
bool SelectIsamLockService(int mode);
// Calls the installed exit routine and returns to single-user mode.
bool LeaveIsamLockService();
int CurrentIsamMode();
const IsamLockService& CurrentLockService();

// The network mode's retry: 64 is added to a waiting total before each
// attempt; after a failed attempt with the total below 768 it sleeps 64 ms.
constexpr int LockRetryStep = 64;
constexpr int LockRetryLimit = 768;

// The sleep between lock attempts (milliseconds); replaceable in tests. An
// empty function brings back the real sleep.
void SetLockSleep(std::function<void(int ms)> sleep);
