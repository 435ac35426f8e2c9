/*
 * Keeps a stack of clean-up steps for an early end of the program. AddExitStep pushes a step and
 * returns its number, RemoveExitStep drops it by that number, and the hook set at the first add
 * empties the stack through RunExitSteps.
 */
#include "shell/exit_cleanup.h"

#include <utility>
#include <vector>

#include "base/end_program.h"

namespace {

struct Step {
    ExitStepId id;
    std::function<void()> run;
};

std::vector<Step>& Steps() {
    static std::vector<Step> steps;
    return steps;
}

ExitStepId g_next = 1;
bool g_hooked = false;

} // namespace

ExitStepId AddExitStep(std::function<void()> step) {
    if (!g_hooked) {
        SetEndProgramHook([](int) { RunExitSteps(); });
        g_hooked = true;
    }
    const ExitStepId id = g_next++;
    Steps().push_back({id, std::move(step)});
    return id;
}

void RemoveExitStep(ExitStepId id) {
    auto& steps = Steps();
    // Numbers are handed out in rising order, so one whose step has already run matches nothing
    // here and the call changes nothing.
    for (auto it = steps.begin(); it != steps.end(); ++it)
        if (it->id == id) {
            steps.erase(it);
            return;
        }
}

void RunExitSteps() {
    auto& steps = Steps();
    while (!steps.empty()) {
        // Taken out before it runs: a step that ends the program again, or
        // adds a step, never runs twice.
        Step s = std::move(steps.back());
        steps.pop_back();
        if (s.run) s.run();
    }
}

int PendingExitSteps() { return static_cast<int>(Steps().size()); }
