#pragma once
// The message boxes of the program as Qt Widgets message boxes.
#include <string_view>

#include "base/messages.h"

class QtMessageBoxes : public MessageBoxes {
public:
    // A modal QMessageBox belonging to the active window: caption, buttons
    // and icon by kind. Returns the button pressed, 0 when there is no
    // QApplication to show it in.
    int Show(MessageBoxKind kind, std::string_view ansiText) override;
};

// Makes the message routine show its boxes with Qt (one instance for the
// whole run); call once the QApplication exists.
void InstallQtMessageBoxes();

// Lets long sorts process pending window events every tenth step.
void InstallQtSortEventHook();
