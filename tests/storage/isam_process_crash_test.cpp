// A real process is killed with SIGKILL at random moments while it makes a
// fixed sequence of engine calls; the block it leaves must open, pass the
// validator and hold exactly the logged calls, or those and the one that was
// in flight. Each round goes on from where the last one ended.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "storage/isam.h"
#include "tests/storage/crash_sequence.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

constexpr int MaxRounds = 200;
constexpr auto MaxTime = std::chrono::seconds(60);

// The last complete line of the log, -1 when there is none.
long LastLogged(const std::string& path) {
    const std::string text = testsupport::ReadFileBytes(path);
    const std::size_t end = text.rfind('\n');
    if (end == std::string::npos) return -1;
    const std::size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
    return std::stol(text.substr(start == std::string::npos || end == 0 ? 0 : start + 1));
}

TEST(ProcessCrash, KilledAtRandomTheBlockHoldsTheLoggedCalls) {
    testsupport::TempDir dir;
    const std::string block = dir.file("P");
    const std::string logPath = dir.file("calls.log");
    const std::string driver = std::string(KLUBB_TEST_BIN_DIR) + "/storage_crash_driver";
    ASSERT_TRUE(std::filesystem::exists(driver)) << driver;

    ASSERT_GT(InitIsam(0, 50), 0);
    KeyPathSpecs specs{};
    specs.forPath(1) = {crashseq::KeyLen, 1};
    CreateFileBlock(block, crashseq::RecLen, 1, specs);
    ASSERT_TRUE(IsamSuccess);

    const unsigned seed = static_cast<unsigned>(std::random_device{}());
    std::mt19937 rng(seed);
    int maxDelayMs = 45;  // grows while the driver makes no call before it is killed (a slow machine)
    SCOPED_TRACE("seed " + std::to_string(seed));

    long done = 0;  // calls that are in the block
    int inFlightKept = 0, repairs = 0, rounds = 0;
    const auto start = std::chrono::steady_clock::now();
    for (; rounds < MaxRounds && std::chrono::steady_clock::now() - start < MaxTime; ++rounds) {
        std::filesystem::remove(logPath);
        const std::string first = std::to_string(done);
        char* args[] = {const_cast<char*>(driver.c_str()), const_cast<char*>(block.c_str()),
                        const_cast<char*>(logPath.c_str()), const_cast<char*>(first.c_str()), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, driver.c_str(), nullptr, nullptr, args, environ), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(2, maxDelayMs)(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the driver ended by itself with " << WEXITSTATUS(status);

        const long last = LastLogged(logPath);
        const long logged = last < 0 ? done : last + 1;  // calls known to have returned
        ASSERT_GE(logged, done);
        maxDelayMs = logged == done ? std::min(maxDelayMs + 25, 2000) : 45;

        if (testsupport::ReadFileBytes(block + ".DIA").size() > 1) ++repairs;
        FileBlockPtr fb = nullptr;
        OpenFileBlock(fb, block);
        ASSERT_TRUE(IsamSuccess) << "round " << rounds << ": open failed with " << IsamError;
        EXPECT_EQ(testsupport::ReadFileBytes(block + ".DIA").size(), 1u);
        std::vector<std::string> faults = crashsupport::ValidateBlock(fb);
        const crashsupport::BlockState state = crashsupport::ReadState(fb, faults);
        for (const std::string& f : faults) ADD_FAILURE() << "round " << rounds << ": " << f;
        CloseFileBlock(fb);

        crashseq::Model model;
        for (long i = 0; i < logged; ++i) model.Apply(crashseq::CallAt(i));
        if (state == model.State()) {
            done = logged;
        } else {
            model.Apply(crashseq::CallAt(logged));
            ASSERT_EQ(state, model.State()) << "round " << rounds << ": neither " << logged << " nor "
                                            << logged + 1 << " calls";
            done = logged + 1;
            ++inFlightKept;
        }
        if (HasFailure()) break;
    }
    IsamCloseAtProgramEnd();
    std::printf("%d rounds, %ld calls in the block, %d repairs at open, %d in-flight calls kept\n", rounds, done,
                repairs, inFlightKept);
    EXPECT_GT(done, 0) << "the driver never got to make a call";
}

}  // namespace
