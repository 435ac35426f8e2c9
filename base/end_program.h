#pragma once
// Ending the program before its main code returns (the memory checks at
// start end it with exit code 8). The program start installs a hook that
// frees what must not outlive the run (the splash window, the instance
// lock) while the window system is still whole; then std::exit ends it.
#include <functional>

// Runs the hook (once), then std::exit(code).
[[noreturn]] void EndProgram(int code);
// Installs the hook (empty: none).
void SetEndProgramHook(std::function<void(int)> hook);
