#pragma once
// A file dialog that answers from a script, for tests of what opens files
// through the channel's dialogs: it records every request and chooses
// `answer`, or is cancelled when `answer` is empty. Install puts it in place;
// the destructor takes it out again.
#include <string>
#include <vector>

#include "base/ixport.h"

namespace testsupport {

struct ScriptedFileDialog {
    std::string answer;
    std::vector<FileDialogRequest> requests;

    void Install() {
        SetFileDialogRunner([this](const FileDialogRequest& r, std::string& chosen) {
            requests.push_back(r);
            if (answer.empty()) return false;
            chosen = answer;
            return true;
        });
    }
    ScriptedFileDialog() = default;
    ScriptedFileDialog(const ScriptedFileDialog&) = delete;
    ScriptedFileDialog& operator=(const ScriptedFileDialog&) = delete;
    ~ScriptedFileDialog() { SetFileDialogRunner({}); }
};

} // namespace testsupport
