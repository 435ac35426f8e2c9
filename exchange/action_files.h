#pragma once
// The batch file chooser ("välj filer"): the user gathers files of one folder
// into a list of chosen files, and the caller gets them one by one in an
// order it defines by the first tag line of each file. The order list pairs
// a two-digit code with a tag ("01*Bas02*Personer..."); a chosen file's line
// is its code, its tag padded with "." to 12 and its name, and the list is
// kept sorted by that line. Codes named in the once-only list (each followed
// by "*", e.g. "01*"), and always 99 (a file without a known tag), may occur
// only once.
//
// ActionFilesChooser holds the state, checks and messages of the window; the
// Qt view (exchange/ui/action_files_dialog.h) only shows it. Paths and file
// names are the file system's bytes; tags and messages are Windows-1252.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/shared_types.h"
#include "base/window_base.h"

// One line of the chosen list. The file name is kept beside the line, so a
// tag with blanks in it never changes which file is meant.
struct ChosenFile {
    std::string code;  // two characters
    std::string tag;   // Windows-1252
    std::string name;  // file-system bytes
    std::string line;  // code, blank, tag padded with "." to 12, blank, name
};

// Whether a text is valid UTF-8 holding at least one character beyond ASCII
// (a file saved by a Linux editor, which the DOS code-page test would misread).
bool IsUtf8Text(std::string_view text);
// A line of an exchange file as Windows-1252: from UTF-8 when the file is
// UTF-8, else through the DOS code-page test.
std::string ExchangeLineText(std::string_view raw, bool utf8File);

class ActionFilesChooser {
public:
    struct Filter {
        std::string text;                   // as the filter box shows it (Windows-1252)
        std::vector<std::string> patterns;  // "*.txt", "*.*"
    };

    // filter: "description|pattern;pattern|..." of the caller, which comes
    // before "Alla filer (*.*)". An empty folder, or one that does not
    // exist, gives the current folder.
    ActionFilesChooser(std::string_view caption, std::string_view notallowed, std::string_view sorter,
                       std::string_view filter, std::string_view folder);

    const std::string& caption() const { return caption_; }

    // --- filters ---
    const std::vector<Filter>& filters() const { return filters_; }
    int filterIndex() const { return filterIndex_; }
    void SetFilter(int index);
    // Whether a file name matches a pattern ("*" and "?"; ASCII case ignored).
    static bool Matches(std::string_view name, std::string_view pattern);

    // --- folder ---
    // The folder the tree shows.
    const std::string& folder() const { return folder_; }
    // Shows another folder: the chosen list is emptied (a batch is of one
    // folder). False, and nothing changes, when it is no folder.
    bool SetFolder(const std::string& folder);
    // The Enter key in the folder edit: the text when it names a folder,
    // else the folder shown; the folder used is returned for the edit.
    std::string EnterFolderText(const std::string& text);

    // --- the file list: plain files of the folder matching the filter ---
    const std::vector<std::string>& files() const { return files_; }
    void Refresh();

    // --- the chosen list ---
    ChosenFile ChosenFileLine(const std::string& name) const;
    // Adds the files at the indexes of the file list (from the last to the
    // first), refusing a second file of a once-only code with a beep and
    // "endast en förekomst tillåten". The index of the file list to select
    // afterwards (near the first selected).
    int AddChosenFiles(std::vector<int> selected);
    // Takes out the chosen lines at the indexes; the index to select after.
    int DeleteChosenFiles(std::vector<int> selected);
    void ClearChosen() { chosen_.clear(); }
    const std::vector<ChosenFile>& chosen() const { return chosen_; }

    // ">" has files to add from; "<" and "<<" have chosen lines.
    bool IncludeEnabled() const { return !files_.empty(); }
    bool ExcludeEnabled() const { return !chosen_.empty(); }

    // The status bar's text (Windows-1252).
    const std::string& status() const { return status_; }
    void SetStatus(std::string_view text) { status_ = std::string(text); }

    // A list index near `index`: -1 gives 0, beyond the last gives the last
    // (-1 when the list is empty).
    static int NearIndex(int index, int count);

private:
    std::string Join(const std::string& name) const;

    std::string caption_, notallowed_, sorter_;
    std::vector<Filter> filters_;
    int filterIndex_ = 0;
    std::string folder_;
    std::vector<std::string> files_;
    std::vector<ChosenFile> chosen_;
    std::string status_;
};

// The caller's procedure, once per chosen file: (owner, file name, folder,
// file number 1..n, n).
using ActionFileProc =
    std::function<void(WindowHandle owner, const std::string& name, const std::string& folder, int number, int count)>;

// Shows the chooser modally; true when the user confirmed with OK. The
// program installs the Qt window (InstallActionFilesDialog); without one the
// chooser counts as cancelled.
using ActionFilesRunner = std::function<bool(WindowHandle owner, ActionFilesChooser& chooser)>;
void SetActionFilesRunner(ActionFilesRunner runner);

// Shows the chooser starting in `folder` and, on OK, calls the callback for
// each chosen file in list order; folder becomes the folder chosen last.
// False when cancelled (the callback is not called).
bool SelectActionFiles(WindowHandle owner, std::string_view caption, std::string_view notallowed,
                       std::string_view sorter, std::string_view filter, TLongPathName& folder,
                       const ActionFileProc& callback);
