/*
 * Forwards the error beep to one installed Beeper, which the caller keeps alive.
 */
#include "base/beep.h"

namespace {
Beeper* installed = nullptr;
}

void SetBeeper(Beeper* beeper) { installed = beeper; }
Beeper* InstalledBeeper() { return installed; }

void ErrorBeep() {
    if (installed) installed->Beep();
}
