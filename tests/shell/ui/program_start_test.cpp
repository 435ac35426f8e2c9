// The program start's pieces as main() uses them: a second copy is refused
// through the message-box seam and creates nothing; a first copy holds the
// lock, shows its splash and frees it, and a memory shortage while the
// splash is up ends with exit code 8, the splash freed and the lock free.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/codepage.h"
#include "base/messages.h"
#include "club/program_services.h"
#include "shell/exit_cleanup.h"
#include "shell/ui/program_start.h"
#include "shell/ui/splash.h"
#include "club/club_data.h"

namespace {

namespace fs = std::filesystem;

class OkBoxes : public MessageBoxes {
public:
    int Show(MessageBoxKind kind, std::string_view text) override {
        shown.emplace_back(std::string(MessageBoxCaption(kind)) + ": " + std::string(text));
        return MsgButtonOk;
    }
    std::vector<std::string> shown;
};

TEST(ProgramStart, ASecondCopyIsRefusedAndCreatesNothing) {
    InstanceLock other(InstanceLockName);
    other.Acquire();
    ASSERT_TRUE(other.Held());
    const auto runtime = fs::path(std::getenv("XDG_RUNTIME_DIR"));
    const auto config = fs::path(std::getenv("XDG_CONFIG_HOME"));
    const int before = static_cast<int>(std::distance(fs::directory_iterator(runtime), fs::directory_iterator()));

    OkBoxes boxes;
    SetMessageBoxes(&boxes);
    {
        ProgramStart start;
        EXPECT_FALSE(start.TakeInstanceLock());
        EXPECT_EQ(start.splash(), nullptr);
        EXPECT_EQ(PendingExitSteps(), 0);
    }
    SetMessageBoxes(nullptr);
    EXPECT_EQ(boxes.shown, std::vector<std::string>{"info: " + Ansi("medlzelm körs redan")});
    EXPECT_TRUE(fs::is_empty(config));
    EXPECT_EQ(std::distance(fs::directory_iterator(runtime), fs::directory_iterator()), before);
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
    EXPECT_TRUE(other.Held());
}

TEST(ProgramStart, AFirstCopyHoldsTheLockUntilItsEnd) {
    ProgramStart start;
    ASSERT_TRUE(start.TakeInstanceLock());
    EXPECT_TRUE(start.lock().Held());
    start.ShowSplash();
    ASSERT_NE(start.splash(), nullptr);
    EXPECT_TRUE(start.splash()->isVisible());
    EXPECT_EQ(PendingExitSteps(), 2);
    start.FreeSplash();
    EXPECT_EQ(start.splash(), nullptr);
    EXPECT_EQ(PendingExitSteps(), 1);
    InstanceLock second(InstanceLockName);
    second.Acquire();
    EXPECT_FALSE(second.IsFirstInstance());
    start.ReleaseLock();
    EXPECT_EQ(PendingExitSteps(), 0);
    second.Acquire();
    EXPECT_TRUE(second.IsFirstInstance());
}

TEST(ProgramStart, AClickOnTheSplashOnlyHidesIt) {
    ProgramStart start;
    start.ShowSplash();
    start.splash()->close();
    EXPECT_NE(start.splash(), nullptr);  // still there for the start to free
    start.FreeSplash();
    EXPECT_EQ(start.splash(), nullptr);
}

class ShortOfMemory : public ProgramClubServices {
public:
    bool MemoryAvailable(std::int64_t) override { return false; }
    std::string StoredDataDir() override { return {}; }
};

void StartShortOfMemory() {
    // Added first, so it runs last: the lock must be free by then.
    AddExitStep([] {
        InstanceLock next(InstanceLockName);
        next.Acquire();
        std::fprintf(stderr, "next copy first=%d\n", next.IsFirstInstance() ? 1 : 0);
    });
    ProgramStart start;
    if (!start.TakeInstanceLock()) std::exit(3);
    start.ShowSplash();
    QObject::connect(start.splash(), &QObject::destroyed, [] { std::fprintf(stderr, "splash freed\n"); });
    ShortOfMemory services;
    ClubData club(services);
    club.AllocateRecordBuffers();
    std::fprintf(stderr, "went on after the shortage\n");
    std::exit(0);
}

TEST(ProgramStart, AMemoryShortageEndsWithEight) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(StartShortOfMemory(), ::testing::ExitedWithCode(8), "splash freed\n(.|\n)*next copy first=1");
}

} // namespace
