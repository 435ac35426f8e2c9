// GoogleTest main for window tests: an offscreen QApplication, and a home,
// configuration, runtime and documents folder of its own in a temporary
// folder, so that no test touches a real home.
#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

int main(int argc, char** argv) {
    testsupport::TempDir home;
    const auto h = home.path();
    std::filesystem::create_directories(h / ".config");
    std::filesystem::create_directories(h / "runtime");
    std::filesystem::create_directories(h / "Documents");
    std::filesystem::permissions(h / "runtime", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    setenv("HOME", h.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (h / ".config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (h / "runtime").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (h / "Documents").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QStandardPaths::setTestModeEnabled(false);

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
