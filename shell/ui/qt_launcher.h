#pragma once
// The launcher of the program: QProcess::startDetached for programs (always
// by absolute path), QDesktopServices::openUrl for web and mail addresses.
#include "shell/launcher.h"

class QtProgramLauncher : public ProgramLauncher {
public:
    int StartProgram(const std::string& absolutePath) override;
    bool OpenAddress(const std::string& address) override;
};

// Installs the Qt launcher for the whole run.
void InstallQtLauncher();
