#pragma once
// What must still happen when the program ends early (the memory checks at
// start end it with exit code 8 through EndProgram, from inside the
// configuration or the club-data start): the splash window freed, the
// instance lock released. The steps run newest first, once, from
// EndProgram's hook, before std::exit, while the window system is still
// whole (Qt's own statics are gone by the time atexit handlers run). The
// program start adds them as it goes and takes each away once its normal
// end has done the same.
#include <functional>

using ExitStepId = int;

// Adds a step; the first call installs the steps as EndProgram's hook.
ExitStepId AddExitStep(std::function<void()> step);
// Takes a step away without running it.
void RemoveExitStep(ExitStepId id);
// Runs the steps still there, newest first, and forgets them.
void RunExitSteps();
// How many steps are waiting.
int PendingExitSteps();
