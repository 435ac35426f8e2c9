// A real process rebuilding the indexes of the generator's club is killed
// with SIGKILL at random moments; then a fresh process opens the club, which
// finishes or undoes the rebuild it finds cut off (now and then that process
// is killed too, and another one opens it). Each round checks that the club
// holds the same members (their records' contents, wherever their slots now
// are), the same competitions and team records, and that every entry row
// still leads to the same member; the next round rebuilds from there.
//
// KLUBB_REBUILD_CRASH_SECONDS (default 20) and KLUBB_REBUILD_CRASH_ROUNDS
// (default 1000) bound the run.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "base/messages.h"
#include "club/file_care.h"
#include "storage/file_layer.h"
#include "tests/club/club_generator.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class NoSyncLayer : public PosixFileLayer {
public:
    int Flush(int) override { return 0; }
    int SyncFolder(const std::string&) override { return 0; }
};

long EnvNumber(const char* name, long fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    const long n = std::atol(v);
    return n > 0 ? n : fallback;
}

// The club data of the folder in this process, with the in-memory services.
struct Opened {
    explicit Opened(const std::string& folder) {
        svc.dataDir = folder;
        svc.startIsam = [] { return InitIsam(0, 64) >= 8; };
        svc.exitIsam = [] { ::ExitIsam(); };
        svc.msgText = [](int n) { return MsgText(n); };
        club = std::make_unique<ClubData>(svc);
    }
    ~Opened() {
        if (club->CurInfo) club->EndClubData();
        club.reset();
        IsamCloseAtProgramEnd();
    }
    LocalClubServices svc;
    std::unique_ptr<ClubData> club;
};

struct Child {
    pid_t pid = 0;
    std::string out;
};

Child Spawn(const std::string& driver, const char* mode, const std::string& folder, const std::string& out) {
    Child r;
    r.out = out;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    char* args[] = {const_cast<char*>(driver.c_str()), const_cast<char*>(mode), const_cast<char*>(folder.c_str()),
                    nullptr};
    if (posix_spawn(&r.pid, driver.c_str(), &actions, nullptr, args, environ) != 0) r.pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return r;
}

// Waits for the process; true when it ended by itself, with its exit code.
bool Wait(const Child& r, int& code) {
    int status = 0;
    if (::waitpid(r.pid, &status, 0) != r.pid) return false;
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return WIFEXITED(status);
}

// Runs the driver to its end; its exit code, -1 when it did not end by itself.
int RunToEnd(const std::string& driver, const char* mode, const std::string& folder, const std::string& out) {
    const Child r = Spawn(driver, mode, folder, out);
    int code = -1;
    if (r.pid == 0 || !Wait(r, code)) return -1;
    return code;
}

TEST(RebuildProcessCrash, KilledAtRandomTheClubKeepsEveryMemberAndEntry) {
    testsupport::TempDir dir;
    const std::string data = dir.file("data");
    fs::create_directory(data);
    const std::string out = dir.file("driver.out");
    const std::string driver = std::string(KLUBB_TEST_BIN_DIR) + "/club_rebuild_crash_driver";
    ASSERT_TRUE(fs::exists(driver)) << driver;
    NoSyncLayer fast;
    SetFileLayer(&fast);

    // A few hundred members with holes, three seasons of competitions with
    // entries and team entries.
    clubgen::Digest before;
    std::size_t members = 0;
    {
        Opened o(data);
        ASSERT_TRUE(o.club->AllocateRecordBuffers());
        o.club->CurrentDataDir = data;
        clubgen::Generate(*o.club, {.seed = 15, .members = 300, .seasons = 3, .competitions = 8, .maxEntries = 60,
                                    .holes = 25});
        before = clubgen::TakeDigest(*o.club);
        members = before.members.size();
        ASSERT_EQ(UsedRecs(o.club->MedlFile), static_cast<int>(members));
        ASSERT_EQ(clubgen::CheckSums(*o.club), "");
    }

    auto check = [&](int round) {
        SCOPED_TRACE("round " + std::to_string(round) + ", the opening said: " + testsupport::ReadFileBytes(out));
        Opened o(data);
        ASSERT_TRUE(o.club->AllocateRecordBuffers());
        o.club->OpenInfoFile();
        EXPECT_TRUE(o.svc.TextsShown(201).empty()) << o.svc.TextsShown(201)[0];
        EXPECT_FALSE(fs::exists(data + "/" + std::string(RebuildJournalName)));
        EXPECT_EQ(StaleTempFiles(data), std::vector<std::string>{});
        o.club->SwitchDatabase(1);
        ASSERT_TRUE(o.club->MedlFileOpen);
        EXPECT_EQ(UsedRecs(o.club->MedlFile), static_cast<int>(members));
        EXPECT_TRUE(clubgen::TakeDigest(*o.club) == before);
        EXPECT_EQ(clubgen::CheckSums(*o.club), "");
        EXPECT_EQ(clubgen::CheckCategories(*o.club), "");
    };

    // One rebuild to its end: how long one takes here.
    const auto t0 = Clock::now();
    ASSERT_EQ(RunToEnd(driver, "rebuild", data, out), 0) << testsupport::ReadFileBytes(out);
    const auto full = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0).count();
    check(0);
    if (HasFailure()) return;

    const unsigned seed = static_cast<unsigned>(std::random_device{}());
    std::mt19937 rng(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    const auto maxTime = std::chrono::seconds(EnvNumber("KLUBB_REBUILD_CRASH_SECONDS", 20));
    const long maxRounds = EnvNumber("KLUBB_REBUILD_CRASH_ROUNDS", 1000);
    auto delay = [&](long long us) {
        return std::chrono::microseconds(std::uniform_int_distribution<long long>(0, us)(rng));
    };

    int rounds = 0, killed = 0, undone = 0, finished = 0, openingsKilled = 0;
    const auto start = Clock::now();
    for (; rounds < maxRounds && Clock::now() - start < maxTime; ++rounds) {
        const Child r = Spawn(driver, "rebuild", data, out);
        ASSERT_NE(r.pid, 0);
        std::this_thread::sleep_for(delay(full * 13 / 10));
        ::kill(r.pid, SIGKILL);
        int code = 0;
        if (!Wait(r, code)) ++killed;
        else ASSERT_EQ(code, 0) << "round " << rounds << ": " << testsupport::ReadFileBytes(out);

        // Now and then the opening that finishes it is cut off too.
        if (rng() % 4 == 0) {
            const Child o = Spawn(driver, "open", data, out);
            ASSERT_NE(o.pid, 0);
            std::this_thread::sleep_for(delay(full / 2));
            ::kill(o.pid, SIGKILL);
            if (!Wait(o, code)) ++openingsKilled;
        }
        ASSERT_EQ(RunToEnd(driver, "open", data, out), 0) << "round " << rounds << ": " << testsupport::ReadFileBytes(out);
        const std::string said = testsupport::ReadFileBytes(out);
        if (said.find(Ansi("är ångrat")) != std::string::npos) ++undone;
        if (said.find(Ansi("är slutfört")) != std::string::npos) ++finished;
        check(rounds + 1);
        if (HasFailure()) break;
    }
    SetFileLayer(nullptr);
    std::printf("%d rounds (a rebuild takes %lld ms here): %d rebuilds killed, %d openings killed; "
                "the last opening undid %d and finished %d\n",
                rounds, static_cast<long long>(full / 1000), killed, openingsKilled, undone, finished);
    EXPECT_GT(killed, 0) << "no rebuild was ever cut off";
}

} // namespace
