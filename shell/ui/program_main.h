#pragma once
// The program's start and end, as main() runs them: the Qt services of the
// lower layers, the single-instance check with its refusal box, the splash,
// the application title, the main window and the message loop; then the
// main window's end while the engine and the configuration are live, the
// engine's final clean-up and, last, the instance lock.
#include <functional>

class TMainForm;

// Points where a test looks in or answers for the user.
struct ProgramHooks {
    // After the Qt services are installed, before the instance check (a
    // test installs its message boxes here).
    std::function<void()> servicesInstalled;
    // The main window is shown and the message loop about to start.
    std::function<void(TMainForm&)> windowShown;
};

// The exit code: 0 for a normal end and a refused second copy (8 ends the
// process from inside on a memory shortage at start). Creates the
// QApplication unless one exists.
int ProgramMain(int argc, char** argv, const ProgramHooks& hooks = {});
