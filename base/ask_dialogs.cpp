/*
 * Both free functions pass a question on to the one installed dialog object and give a cancel-like
 * answer without it. ScriptedAskDialogs takes its answers from queues, so code that asks questions
 * can run without windows.
 */
#include "base/ask_dialogs.h"

namespace {
AskDialogs* installed = nullptr;
}

void SetAskDialogs(AskDialogs* dialogs) { installed = dialogs; }
AskDialogs* InstalledAskDialogs() { return installed; }

std::string GetDataDir(WindowHandle owner, std::string_view caption, std::string& dir) {
    // The old folder is read as the starting point before the assignment replaces it.
    dir = installed ? installed->ChooseFolder(owner, caption, dir) : std::string();
    return dir;
}

int AskNumber(WindowHandle owner, int defaultNumber, std::string_view prompt) {
    return installed ? installed->AskNumber(owner, defaultNumber, prompt.substr(0, 80)) : defaultNumber;
}

std::string ScriptedAskDialogs::ChooseFolder(WindowHandle, std::string_view caption, const std::string&) {
    // Logged before the queue is checked, so unanswered questions appear in the list too.
    askedCaptions.emplace_back(caption);
    if (folders.empty()) {
        ++unanswered;
        return {};
    }
    std::string r = folders.front();
    folders.pop_front();
    return r;
}

int ScriptedAskDialogs::AskNumber(WindowHandle, int defaultNumber, std::string_view prompt) {
    askedCaptions.emplace_back(prompt);
    if (numbers.empty()) {
        ++unanswered;
        return defaultNumber;
    }
    const NumberAnswer a = numbers.front();
    numbers.pop_front();
    // An answer with ok false still uses up its place in the queue.
    return a.ok ? a.number : defaultNumber;
}
