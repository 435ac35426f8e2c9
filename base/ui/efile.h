#pragma once
// The file dialogs of the import/export channel on QFileDialog. The filters
// come as "description|pattern;pattern|..."; patterns match without regard
// to case, since a file copied from Windows may be named "LISTA.TXT".
#include <QFileDialog>
#include <QStringList>
#include <memory>
#include <string_view>

#include "base/ixport.h"

// "import/export|*.txt;*.exp" -> {"import/export (*.txt *.exp)"}.
QStringList QtNameFilters(std::string_view filter);
// The dialog for a request, ready to run.
std::unique_ptr<QFileDialog> MakeFileDialog(const FileDialogRequest& request);
// Installs the dialogs as the channel's file dialogs (runs them through RunDialog).
void InstallFileDialogs();
