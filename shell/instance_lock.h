#pragma once
// One copy of the program per user: an exclusive flock on a lock file, held
// from the start to the end of the run. The kernel releases it when the
// process ends, however it ends, so a crashed copy never blocks the next.
//
// The file lies in XDG_RUNTIME_DIR when that is a private folder of this
// user (absolute, owned by the user, no access for others); otherwise it is
// a per-user file in the temporary folder. Either is opened without
// following links, closed on exec (a started editor does not inherit the
// lock), created with mode 0600 and checked to be a regular file of this
// user. A file that cannot be opened or locked for any reason other than
// being held by another copy lets the program run as the first copy.
#include <string>
#include <string_view>

class InstanceLock {
public:
    // name: the lock's name ("MEDL").
    explicit InstanceLock(std::string_view name);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Tries once to take the lock and sets the first-instance flag: false
    // exactly when another copy holds it.
    void Acquire();
    // The flag of Acquire (true before it).
    bool IsFirstInstance() const { return first_; }
    // Whether this process holds the lock now.
    bool Held() const { return fd_ >= 0; }
    // Lets the lock go (the next copy may start). Safe to call twice.
    void Release();

    // The lock file chosen for this user and environment.
    static std::string LockFilePath(std::string_view name);

private:
    std::string name_;
    int fd_ = -1;
    bool first_ = true;
};

// The name of the program's lock.
inline constexpr std::string_view InstanceLockName = "MEDL";

// The box refusing a second copy: "medlzelm körs redan" in a box captioned
// "info" with one OK button, through the message routine's boxes. True when
// this copy was refused: the caller then ends with exit code 0 and creates
// nothing.
bool RefuseSecondInstance(const InstanceLock& lock);
