#pragma once
// Swedish for the texts Qt itself shows: the standard buttons of dialog
// button boxes and message boxes, and the file, print and font dialogs.
//
// Qt 6 ships Swedish only as its old single catalogue (qt_sv.qm, loaded at
// program start). That catalogue predates the standard-button texts (they
// are looked up under "QPlatformTheme" since Qt 5) and lacks many labels the
// widget-based file and print dialogs show now ("Look in:", "Open", "Save",
// "Cancel"), so those stayed English. A small catalogue of our own fills
// exactly those gaps and answers nothing else.
#include <QDialogButtonBox>
#include <QString>

// The Swedish word on a standard button ("Avbryt" for Cancel, "Ja" for Yes);
// the same words on message boxes, button boxes and our own buttons.
// Empty for a button the program never shows.
QString SwedishButtonText(QDialogButtonBox::StandardButton button);

// Installs Qt's Swedish catalogue (when installed) and ours over it for the
// rest of the run (once; later calls do nothing). InstallKit calls it.
void InstallSwedishQtTexts();
