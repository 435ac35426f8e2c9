#pragma once
// The giro register's entry: the main window's "plusgiro", "postgiro" and
// "bankgiro" commands call ShowGiroRegister(kind, mainWindow).
#include "base/shared_types.h"

class QWidget;

// Opens the giro file of the kind in the data directory in use, shows the
// giro register of the kind modally over owner (its caption heads printed
// lists) and closes the file. A file that can be neither opened nor created:
// "fel med girofilerna" on the message line, no window.
void ShowGiroRegister(Tgirotyp kind, QWidget* owner);
