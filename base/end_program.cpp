#include "base/end_program.h"

#include <cstdlib>
#include <utility>

namespace {
std::function<void(int)>& Hook() {
    static std::function<void(int)> hook;
    return hook;
}
} // namespace

void SetEndProgramHook(std::function<void(int)> hook) { Hook() = std::move(hook); }

void EndProgram(int code) {
    // Taken out first: a hook that ends the program again does not loop.
    std::function<void(int)> hook = std::move(Hook());
    Hook() = nullptr;
    if (hook) hook(code);
    std::exit(code);
}
