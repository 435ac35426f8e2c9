#pragma once
// What must still happen when the program ends early through std::exit (the
// memory check at start ends with exit code 8 from inside the configuration
// or the club-data start): the splash window freed, the instance lock
// released. Steps run newest first, once; the program start adds them as it
// goes and takes each away once its normal end has done the same.
#include <functional>

using ExitStepId = int;

// Adds a step; the first call also registers the runner with std::atexit.
ExitStepId AddExitStep(std::function<void()> step);
// Takes a step away without running it.
void RemoveExitStep(ExitStepId id);
// Runs the steps still there, newest first, and forgets them.
void RunExitSteps();
// How many steps are waiting.
int PendingExitSteps();
