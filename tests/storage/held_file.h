#pragma once
// Another process holding a file with flock(1) for as long as the object
// lives. It waits until the lock is really held (no guessed sleep), so the
// tests that use it do not depend on how busy the machine is.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace heldfile {

class HeldByAnotherProcess {
public:
    explicit HeldByAnotherProcess(std::string path)
        : path_(std::move(path)), held_(path_ + ".held"), release_(path_ + ".release") {
        std::filesystem::remove(held_);
        std::filesystem::remove(release_);
        // The holder gives up by itself after about 30 s, should the test die.
        const std::string cmd = "flock -n '" + path_ + "' -c 'touch \"" + held_ +
                                "\"; i=0; while [ ! -e \"" + release_ +
                                "\" ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done' &";
        if (std::system(cmd.c_str()) != 0) return;
        for (int i = 0; i < 2000 && !std::filesystem::exists(held_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        held_ok_ = std::filesystem::exists(held_);
    }
    HeldByAnotherProcess(const HeldByAnotherProcess&) = delete;
    HeldByAnotherProcess& operator=(const HeldByAnotherProcess&) = delete;
    ~HeldByAnotherProcess() {
        std::ofstream(release_).put('\n');
        // Returns once the holder has let go.
        if (held_ok_) {
            const int rc = std::system(("flock '" + path_ + "' true").c_str());
            static_cast<void>(rc);
        }
        std::filesystem::remove(held_);
        std::filesystem::remove(release_);
    }
    bool held() const { return held_ok_; }

private:
    std::string path_, held_, release_;
    bool held_ok_ = false;
};

}  // namespace heldfile
