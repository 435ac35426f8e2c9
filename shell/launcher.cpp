/*
 * Passes requests to start a program or open an address to the installed launcher, and checks and
 * finds program files by itself. The launcher pointer is borrowed: it must stay valid until
 * another one or null is set.
 */
#include "shell/launcher.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {
ProgramLauncher* g_launcher = nullptr;

bool IsDir(const std::string& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
} // namespace

void SetProgramLauncher(ProgramLauncher* launcher) { g_launcher = launcher; }
ProgramLauncher* InstalledProgramLauncher() { return g_launcher; }

int StartProgram(const std::string& absolutePath) {
    return g_launcher ? g_launcher->StartProgram(absolutePath) : StartOutOfResources;
}

bool OpenAddress(const std::string& address) { return g_launcher && g_launcher->OpenAddress(address); }

int CheckProgramFile(const std::string& path) {
    if (path.empty() || path[0] != '/') return StartPathNotFound;
    const auto slash = path.rfind('/');
    // For "/prog" the slash is at 0 and the substr would be empty, so the root is named outright.
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    if (!IsDir(folder)) return StartPathNotFound;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return StartFileNotFound;
    if (!S_ISREG(st.st_mode) || access(path.c_str(), X_OK) != 0) return StartBadProgram;
    return StartSucceeded;
}

std::string FindProgramOnPath(std::span<const std::string_view> names, std::string_view searchPath) {
    // Names outrank folders: the first name found in the last folder wins over the second name in
    // the first folder.
    for (std::string_view name : names) {
        std::size_t pos = 0;
        // With "/bin:/usr/bin" (13 characters) pos goes 0, 5, 14 and the loop ends.
        while (pos <= searchPath.size()) {
            auto end = searchPath.find(':', pos);
            if (end == std::string_view::npos) end = searchPath.size();
            std::string dir(searchPath.substr(pos, end - pos));
            pos = end + 1;
            // Empty and relative entries are skipped, so the result never depends on the current
            // directory.
            if (dir.empty() || dir[0] != '/') continue;
            while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
            const std::string candidate = (dir == "/" ? "" : dir) + "/" + std::string(name);
            if (CheckProgramFile(candidate) == StartSucceeded) return candidate;
        }
    }
    return {};
}
