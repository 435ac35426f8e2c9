#pragma once
// The small modal dialogs that plain code asks for: the folder chooser and the
// number question. The program installs the Qt dialogs (base/ui/kit.h:
// InstallKit); tests install ScriptedAskDialogs. With none installed the
// folder chooser counts as cancelled and AskNumber gives the default.
#include <deque>
#include <string>
#include <string_view>

#include "base/window_base.h"

class AskDialogs {
public:
    virtual ~AskDialogs() = default;
    // The folder confirmed with OK, or empty on Cancel.
    virtual std::string ChooseFolder(WindowHandle owner, std::string_view caption, const std::string& start) = 0;
    virtual int AskNumber(WindowHandle owner, int defaultNumber, std::string_view prompt) = 0;
};

void SetAskDialogs(AskDialogs* dialogs);  // not owned; nullptr removes them
AskDialogs* InstalledAskDialogs();

// Shows the folder chooser starting at dir (a path in the file system's own
// encoding; a folder that does not exist leaves the chooser at its own
// start). On OK dir becomes the chosen folder, otherwise empty; the result is
// the new dir. The caption is Windows-1252.
std::string GetDataDir(WindowHandle owner, std::string_view caption, std::string& dir);

// Asks for a number: the prompt (Windows-1252, at most 80 characters; empty
// keeps "Ange ett tal:") and an edit of 5 characters showing the default.
// OK gives the number typed (0 when it is no number), Cancel the default.
int AskNumber(WindowHandle owner, int defaultNumber, std::string_view prompt);

// Answers scripted in order, for tests; a question with no answer left
// counts in `unanswered` and is cancelled.
class ScriptedAskDialogs : public AskDialogs {
public:
    std::string ChooseFolder(WindowHandle owner, std::string_view caption, const std::string& start) override;
    int AskNumber(WindowHandle owner, int defaultNumber, std::string_view prompt) override;

    std::deque<std::string> folders;  // "" answers Cancel
    struct NumberAnswer {
        bool ok;
        int number;
    };
    std::deque<NumberAnswer> numbers;
    std::deque<std::string> askedCaptions;  // captions and prompts asked, in order
    int unanswered = 0;
};
