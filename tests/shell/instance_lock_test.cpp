// The single-instance lock: a second copy is refused (its box shown through
// the message-box seam) while the first holds the lock, and starts once the
// first has ended; where the lock file lies; lock files that cannot be used
// let the program run. The exit steps run newest first and once, also when
// the program ends early.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/codepage.h"
#include "base/end_program.h"
#include "base/messages.h"
#include "shell/exit_cleanup.h"
#include "shell/instance_lock.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the life of the scope (unset: nullopt).
class EnvScope {
public:
    // The old value is copied into a string before the change, because setenv and unsetenv may
    // invalidate the pointer getenv returned. A variable that was not set leaves old_ empty. The
    // name is kept as a bare pointer, so it must outlive the scope; the tests pass literals.
    EnvScope(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    // An empty old_ means the variable did not exist, so it is removed again rather than set to
    // "". Nested scopes unwind inner first, which brings back the value the fixture had set.
    ~EnvScope() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

class RecordingBoxes : public MessageBoxes {
public:
    // Answers at once, so no test waits for a click. The text is copied because the view need not
    // outlive the call.
    int Show(MessageBoxKind kind, std::string_view text) override {
        kinds.push_back(kind);
        texts.emplace_back(text);
        return MsgButtonOk;
    }
    std::vector<MessageBoxKind> kinds;
    std::vector<std::string> texts;
};

class InstanceLockTest : public ::testing::Test {
protected:
    InstanceLockTest() : runtimeEnv("XDG_RUNTIME_DIR", runtime.str()), tmpEnv("TMPDIR", tmp.str()) {
        // Owner-only access is set explicitly, since LockFilePath passes over a runtime folder
        // that the group may enter and the tests would then look in the wrong place.
        fs::permissions(runtime.path(), fs::perms::owner_all, fs::perm_options::replace);
    }
    testsupport::TempDir runtime, tmp;
    // Declared after the folders on purpose: members are built in order, so the paths exist when
    // the variables are set, and the variables are restored before the folder objects are
    // destroyed.
    EnvScope runtimeEnv, tmpEnv;
};

TEST_F(InstanceLockTest, ASecondCopyIsRefusedWithItsBoxAndTheFirstIsUndisturbed) {
    InstanceLock first(InstanceLockName);
    first.Acquire();
    ASSERT_TRUE(first.IsFirstInstance());
    ASSERT_TRUE(first.Held());

    RecordingBoxes boxes;
    SetMessageBoxes(&boxes);
    // Both locks live in one process, so the exclusion has to work between objects too. A classic
    // fcntl record lock belongs to the whole process and would let this second one through.
    InstanceLock second(InstanceLockName);
    second.Acquire();
    EXPECT_FALSE(second.IsFirstInstance());
    EXPECT_FALSE(second.Held());
    EXPECT_TRUE(RefuseSecondInstance(second));
    EXPECT_FALSE(RefuseSecondInstance(first));
    // The seam holds a pointer to a local object, so it is cleared before the first ASSERT that
    // could leave the test early.
    SetMessageBoxes(nullptr);
    // Two calls to RefuseSecondInstance gave one box: the call for the first copy returned false
    // without showing anything.
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.kinds[0], MessageBoxKind::Info);
    EXPECT_STREQ(MessageBoxCaption(boxes.kinds[0]), "info");
    EXPECT_EQ(boxes.texts[0], Ansi("medlzelm körs redan"));
    EXPECT_TRUE(first.Held());

    // Once the first lets go, the next copy is the first.
    first.Release();
    InstanceLock third(InstanceLockName);
    third.Acquire();
    EXPECT_TRUE(third.IsFirstInstance());
    // Only the lock file itself was made.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(runtime.path())) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"KanvoW64.MEDL.lock"});
    EXPECT_EQ(fs::status(runtime.path() / names[0]).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// Two pipes fix the order: the child reports on `ready` once it has tried the lock, then stays
// alive on `release` until the parent has been refused.
TEST_F(InstanceLockTest, TheLockGoesWithTheProcessThatHeldIt) {
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InstanceLock lock(InstanceLockName);
        lock.Acquire();
        char b = lock.IsFirstInstance() ? 'y' : 'n';
        [[maybe_unused]] ssize_t n = write(ready[1], &b, 1);
        n = read(release[0], &b, 1);
        _exit(0);  // ends without letting go: the kernel does it
    }
    char b = 0;
    ASSERT_EQ(read(ready[0], &b, 1), 1);
    ASSERT_EQ(b, 'y');
    InstanceLock mine(InstanceLockName);
    mine.Acquire();
    EXPECT_FALSE(mine.IsFirstInstance());
    ASSERT_EQ(write(release[1], "x", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // waitpid comes first because the child's descriptors are certainly closed once it has been
    // reaped. The same object is used again, so Acquire must be able to succeed after an earlier
    // refusal.
    mine.Acquire();
    EXPECT_TRUE(mine.IsFirstInstance());
    EXPECT_TRUE(mine.Held());
    for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
}

TEST_F(InstanceLockTest, WhereTheLockFileLies) {
    const std::string uid = std::to_string(getuid());
    // The fallback name carries the user id, so users sharing the temporary folder get separate
    // files: user 1000 gets KanvoW64.MEDL.1000.lock.
    const std::string inTmp = (tmp.path() / ("KanvoW64.MEDL." + uid + ".lock")).string();
    const std::string inRuntime = (runtime.path() / "KanvoW64.MEDL.lock").string();
    EXPECT_EQ(InstanceLock::LockFilePath("MEDL"), inRuntime);
    {
        // A runtime folder others may enter is not private.
        fs::permissions(runtime.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
                        fs::perm_options::replace);
        EXPECT_EQ(InstanceLock::LockFilePath("MEDL"), inTmp);
        fs::permissions(runtime.path(), fs::perms::owner_all, fs::perm_options::replace);
    }
    {
        EnvScope unset("XDG_RUNTIME_DIR", std::nullopt);
        EXPECT_EQ(InstanceLock::LockFilePath("MEDL"), inTmp);
        InstanceLock a("MEDL"), b("MEDL");
        a.Acquire();
        b.Acquire();
        EXPECT_TRUE(a.IsFirstInstance());
        EXPECT_FALSE(b.IsFirstInstance());
        EXPECT_TRUE(fs::is_regular_file(inTmp));
    }
    {
        // A relative path would name a different folder for each working directory, so it counts
        // as unusable.
        EnvScope relative("XDG_RUNTIME_DIR", "runtime");
        EXPECT_EQ(InstanceLock::LockFilePath("MEDL"), inTmp);
    }
    {
        EnvScope missing("XDG_RUNTIME_DIR", (runtime.path() / "nowhere").string());
        EXPECT_EQ(InstanceLock::LockFilePath("MEDL"), inTmp);
    }
}

TEST_F(InstanceLockTest, ALockFileThatCannotBeUsedLetsTheProgramRun) {
    EnvScope unset("XDG_RUNTIME_DIR", std::nullopt);
    const std::string path = InstanceLock::LockFilePath("MEDL");
    const std::string target = (tmp.path() / "target").string();
    struct Case {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        // A link planted in the shared folder is never followed.
        {"a symbolic link", [&] { fs::create_symlink(target, path); }},
        {"a folder", [&] { fs::create_directory(path); }},
        {"a fifo", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
    };
    // Both copies count as first although neither blocks the other: IsFirstInstance tells whether
    // the program may run, Held whether a lock is really owned.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        InstanceLock a("MEDL"), b("MEDL");
        a.Acquire();
        b.Acquire();
        EXPECT_TRUE(a.IsFirstInstance());
        EXPECT_TRUE(b.IsFirstInstance());
        EXPECT_FALSE(a.Held());
        // Opening the dangling link with creation allowed would have made the target, so its
        // absence shows the link was not followed.
        EXPECT_FALSE(fs::exists(target));
        // Clears the path for the next case, whose make step needs the name to be free.
        fs::remove_all(path);
    }
}

TEST(ExitSteps, RunNewestFirstOnceAndRemovedOnesNever) {
    std::vector<int> order;
    AddExitStep([&] { order.push_back(1); });
    const ExitStepId two = AddExitStep([&] { order.push_back(2); });
    AddExitStep([&] { order.push_back(3); });
    RemoveExitStep(two);
    EXPECT_EQ(PendingExitSteps(), 2);
    // The steps refer to the local `order`, so they must run before the test returns. The second
    // call finds an empty list and adds nothing, leaving 3, 1.
    RunExitSteps();
    RunExitSteps();
    EXPECT_EQ(order, (std::vector<int>{3, 1}));
    EXPECT_EQ(PendingExitSteps(), 0);
}

TEST(ExitSteps, RunWhenTheProgramEndsEarly) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(out[0]);
        const int fd = out[1];
        AddExitStep([fd] { [[maybe_unused]] ssize_t n = write(fd, "lock ", 5); });
        AddExitStep([fd] { [[maybe_unused]] ssize_t n = write(fd, "splash ", 7); });
        EndProgram(8);
    }
    // The parent's copy of the write end must go, or the read loop below would never see the end
    // of the data after the child has exited.
    close(out[1]);
    std::string got;
    char buf[64];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 8);
    EXPECT_EQ(got, "splash lock ");
}

} // namespace
