#include "shell/exit_cleanup.h"

#include <cstdlib>
#include <utility>
#include <vector>

namespace {

struct Step {
    ExitStepId id;
    std::function<void()> run;
};

std::vector<Step>& Steps() {
    // Never destroyed: the runner may be called after static destructors.
    static auto* steps = new std::vector<Step>();
    return *steps;
}

ExitStepId g_next = 1;
bool g_registered = false;

void RunAtExit() { RunExitSteps(); }

} // namespace

ExitStepId AddExitStep(std::function<void()> step) {
    if (!g_registered) {
        std::atexit(RunAtExit);
        g_registered = true;
    }
    const ExitStepId id = g_next++;
    Steps().push_back({id, std::move(step)});
    return id;
}

void RemoveExitStep(ExitStepId id) {
    auto& steps = Steps();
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
