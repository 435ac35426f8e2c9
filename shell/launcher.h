#pragma once
// Starting other programs and opening addresses, behind one seam: the program
// installs the Qt launcher (shell/ui/qt_launcher.h), tests a scripted one.
// Programs are always started by absolute path: the current folder is the
// data folder and may be shared, so nothing is ever looked up there.
#include <span>
#include <string>
#include <string_view>

// Start results with the numbering the failure texts use: 32 and above is a
// started program; below 32 a failure.
constexpr int StartOutOfResources = 0;
constexpr int StartFileNotFound = 2;
constexpr int StartPathNotFound = 3;
constexpr int StartBadProgram = 11;
constexpr int StartSucceeded = 33;

class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    // Starts the program at an absolute path, detached; a start result.
    virtual int StartProgram(const std::string& absolutePath) = 0;
    // Opens a web or mail address with the desktop's handler; false on failure.
    virtual bool OpenAddress(const std::string& address) = 0;
};

// Not owned; nullptr removes it. Without a launcher nothing starts
// (StartOutOfResources) and no address opens.
void SetProgramLauncher(ProgramLauncher* launcher);
ProgramLauncher* InstalledProgramLauncher();
int StartProgram(const std::string& absolutePath);
bool OpenAddress(const std::string& address);

// What stands in the way of starting the file at `path`: StartPathNotFound
// when its folder is missing or the path is not absolute, StartFileNotFound
// when the file is, StartBadProgram when it is no executable file, else
// StartSucceeded.
int CheckProgramFile(const std::string& path);

// The first of `names` that is an executable file in an absolute folder of
// `searchPath` (a PATH value; empty and relative entries are skipped, so the
// current folder never counts). Empty when none is found.
std::string FindProgramOnPath(std::span<const std::string_view> names, std::string_view searchPath);
