#pragma once
// The label register's entry: the main window's "etikettregister" command
// calls ShowEtikettRegister(mainWindow).
class QWidget;

// Opens the label file of the data directory in use, shows the label
// register modally over owner (its caption heads printed lists) and closes
// the file. A file that can be neither opened nor created: "fel med
// Etikettfilerna" on the message line, no window.
void ShowEtikettRegister(QWidget* owner);
