/*
 * Gathers files of one folder into a sorted list and hands them one by one to a callback.
 * SelectActionFiles builds an ActionFilesChooser, lets the installed runner drive it, and walks
 * the chosen list once the runner returns true. Inside the chooser, Refresh turns folder and
 * filter into the file list, and AddChosenFiles turns indexes of that list into chosen lines
 * through ChosenFileLine. Indexes refer to the lists as they stand at the call, so a selection
 * taken before a change of folder or filter no longer fits.
 */
#include "exchange/action_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/beep.h"
#include "base/codepage.h"
#include "base/text.h"

namespace {

// A local static is built at first use, so a runner can be installed during start-up in whatever
// order the program's files initialise. It is empty until then, which SelectActionFiles tests for.
ActionFilesRunner& Runner() {
    static ActionFilesRunner runner;
    return runner;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Glob match with "*" and "?", ASCII case ignored.
bool Glob(std::string_view name, std::string_view pattern) {
    // star is the place of the last "*" and mark the name position where its match ends. On a
    // mismatch that "*" takes one more character and matching restarts behind it. "a.b.txt"
    // against "*.txt" first tries ".b" at 1, falls back, and succeeds with ".txt" at 3.
    std::size_t n = 0, p = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || AsciiLower(pattern[p]) == AsciiLower(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// Empty pieces are kept: "a||b" gives "a", "" and "b", and an empty text gives one empty piece.
// The filter parsing counts on this to keep descriptions and patterns paired.
std::vector<std::string> Split(std::string_view text, char sep) {
    std::vector<std::string> out;
    std::size_t at = 0;
    for (;;) {
        const std::size_t next = text.find(sep, at);
        out.emplace_back(text.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
        if (next == std::string_view::npos) break;
        at = next + 1;
    }
    return out;
}

bool IsFolder(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path.empty() ? std::string(".") : path, ec);
}

// A file that never reaches a tag line is read no further than this.
constexpr std::size_t TagScanLimit = 1 << 20;

} // namespace

bool IsUtf8Text(std::string_view text) {
    bool beyondAscii = false;
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        // DecodeUtf8 moves i past the character it read; the loop has no step of its own for this
        // case.
        char32_t c = 0;
        if (!DecodeUtf8(text, i, c)) return false;
        beyondAscii = true;
    }
    return beyondAscii;
}

std::string ExchangeLineText(std::string_view raw, bool utf8File) {
    if (!utf8File) return DosToAnsi(raw);
    if (raw.substr(0, 3) == "\xEF\xBB\xBF") raw.remove_prefix(3);  // the byte-order mark some editors write
    return Utf8ToAnsi(raw);
}

// --- the chooser ---

ActionFilesChooser::ActionFilesChooser(std::string_view caption, std::string_view notallowed,
                                       std::string_view sorter, std::string_view filter, std::string_view folder)
    : caption_(caption), notallowed_(notallowed.substr(0, 255)), sorter_(sorter.substr(0, 255)) {
    auto addFilters = [this](std::string_view text) {
        const std::vector<std::string> parts = Split(text, '|');
        // Pieces go in pairs, and an odd last one is dropped: "Text|*.txt;*.asc|Rest" gives one
        // filter with two patterns.
        for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
            Filter f;
            f.text = parts[i];
            for (const std::string& p : Split(parts[i + 1], ';'))
                if (!p.empty()) f.patterns.push_back(p);
            filters_.push_back(std::move(f));
        }
    };
    if (!filter.empty()) addFilters(filter.substr(0, 255));
    // Added whatever the caller passed, so filters_ is never empty and the initial filterIndex_ of
    // 0 is valid.
    addFilters("Alla filer (*.*)|*.*");
    folder_ = std::string(folder);
    if (folder_.empty() || !IsFolder(folder_)) {
        // The tree then shows the current folder.
        std::error_code ec;
        // If even this fails, folder_ stays empty, which Refresh and Join both take as the current
        // folder.
        folder_ = std::filesystem::current_path(ec).string();
    }
    Refresh();
}

bool ActionFilesChooser::Matches(std::string_view name, std::string_view pattern) {
    // "*.*" means every file, also one without an extension.
    if (pattern == "*.*" || pattern == "*") return true;
    return Glob(name, pattern);
}

void ActionFilesChooser::SetFilter(int index) {
    // Refresh indexes filters_ without a check, so a bad index must be stopped here. The chosen
    // list survives a change of filter.
    if (index < 0 || index >= static_cast<int>(filters_.size())) return;
    filterIndex_ = index;
    Refresh();
}

bool ActionFilesChooser::SetFolder(const std::string& folder) {
    if (!IsFolder(folder)) return false;
    folder_ = folder;
    chosen_.clear();
    Refresh();
    return true;
}

std::string ActionFilesChooser::EnterFolderText(const std::string& text) {
    if (!text.empty() && SetFolder(text)) return folder_;
    // Rereads the folder already shown, which also empties the chosen list.
    SetFolder(folder_);
    return folder_;
}

std::string ActionFilesChooser::Join(const std::string& name) const {
    if (folder_.empty()) return name;
    return folder_.back() == '/' ? folder_ + name : folder_ + "/" + name;
}

void ActionFilesChooser::Refresh() {
    files_.clear();
    std::error_code ec;
    const std::string dir = folder_.empty() ? std::string(".") : folder_;
    const std::vector<std::string>* patterns =
        filters_.empty() ? nullptr : &filters_[static_cast<std::size_t>(filterIndex_)].patterns;
    // The error_code forms do not throw: a folder that can't be read gives an empty list, and an
    // error on the way ends the listing with the names found so far.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        // An error code of its own, so that one unreadable entry is skipped without ending the
        // outer loop.
        std::error_code fe;
        if (!it->is_regular_file(fe)) continue;
        const std::string name = it->path().filename().string();
        // A filter whose pattern part is empty, such as "Text|", has a pattern list without
        // entries and therefore lists nothing.
        bool ok = !patterns;
        if (patterns)
            for (const std::string& p : *patterns) ok = ok || Matches(name, p);
        if (ok) files_.push_back(name);
    }
    std::sort(files_.begin(), files_.end());
}

ChosenFile ActionFilesChooser::ChosenFileLine(const std::string& name) const {
    ChosenFile c;
    // These values stand when there is no order list, the file can't be opened or no line begins
    // with "*".
    c.code = "99";
    c.tag = Ansi("ingen importfil, ta bort");
    c.name = name;
    if (!sorter_.empty()) {
        std::ifstream in(Join(name), std::ios::binary);
        std::string raw, seen;
        while (seen.size() < TagScanLimit && std::getline(in, raw)) {
            if (!raw.empty() && raw.back() == '\r') raw.pop_back();
            seen += raw;
            if (raw.empty() || raw.front() != '*') continue;
            // The lines read so far tell whether the file is UTF-8.
            const std::string line = ExchangeLineText(raw, IsUtf8Text(seen));
            // The tag ends at the first blank, or at the first "=" when the line has no blank;
            // with neither it is the whole line.
            std::size_t end = line.find(' ');
            if (end == std::string::npos) end = line.find('=');
            const std::string tag = line.substr(0, end);
            c.tag = tag;
            // With the order list "01*Bas02*Personer", the tag "*Personer" is found at 8 and its
            // code "02" is taken from 6. An unknown tag keeps code 99 but is still shown in the
            // line.
            const std::size_t p = UpCaseStr(sorter_).find(UpCaseStr(tag));
            // p is 0-based: the code stands in the two characters before it.
            if (!tag.empty() && p != std::string::npos && p >= 2) c.code = sorter_.substr(p - 2, 2);
            break;
        }
    }
    c.line = c.code + " " + PadRight(c.tag, '.', 12) + " " + name;
    return c;
}

int ActionFilesChooser::AddChosenFiles(std::vector<int> selected) {
    status_.clear();
    std::sort(selected.begin(), selected.end());
    // Without duplicates a file is added once per call, and front() is the lowest index for the
    // return value.
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    const std::string once = notallowed_ + "99*";
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        if (*it < 0 || *it >= static_cast<int>(files_.size())) continue;
        ChosenFile line = ChosenFileLine(files_[static_cast<std::size_t>(*it)]);
        const bool taken = std::any_of(chosen_.begin(), chosen_.end(),
                                       [&](const ChosenFile& c) { return c.code == line.code; });
        // Only the code is compared. When two selected files share a once-only code, the one later
        // in the file list gets in, because the loop runs backwards; the refused one does not stop
        // the others.
        if (taken && once.find(line.code + "*") != std::string::npos) {
            ErrorBeep();
            status_ = Ansi("endast en förekomst tillåten");
            continue;
        }
        // Sorted by the line's text, the name deciding between equal lines.
        const auto at = std::upper_bound(chosen_.begin(), chosen_.end(), line, [](const ChosenFile& a, const ChosenFile& b) {
            return a.line != b.line ? a.line < b.line : a.name < b.name;
        });
        chosen_.insert(at, std::move(line));
    }
    return NearIndex(selected.empty() ? -1 : selected.front(), static_cast<int>(files_.size()));
}

int ActionFilesChooser::DeleteChosenFiles(std::vector<int> selected) {
    std::sort(selected.begin(), selected.end());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    // Erasing from the back keeps the remaining indexes right: taking out 1 and then 3 would
    // remove the line that stood at 4.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
        if (*it >= 0 && *it < static_cast<int>(chosen_.size())) chosen_.erase(chosen_.begin() + *it);
    return NearIndex(selected.empty() ? -1 : selected.front(), static_cast<int>(chosen_.size()));
}

int ActionFilesChooser::NearIndex(int index, int count) {
    // Must come first: std::clamp is undefined when its upper bound lies below the lower one.
    if (count <= 0) return -1;
    return std::clamp(index, 0, count - 1);
}

// --- running it ---

void SetActionFilesRunner(ActionFilesRunner runner) { Runner() = std::move(runner); }

bool SelectActionFiles(WindowHandle owner, std::string_view caption, std::string_view notallowed,
                       std::string_view sorter, std::string_view filter, TLongPathName& folder,
                       const ActionFileProc& callback) {
    ActionFilesChooser chooser(caption.substr(0, 64), notallowed, sorter, filter, folder.view());
    // Without a runner or on cancel, the caller's folder keeps its value.
    if (!Runner() || !Runner()(owner, chooser)) return false;
    folder.assign(chooser.folder());
    // The list is copied first: a callback may open windows of its own.
    const std::vector<ChosenFile> files = chooser.chosen();
    const int n = static_cast<int>(files.size());
    for (int i = 0; i < n; ++i) callback(owner, files[static_cast<std::size_t>(i)].name, chooser.folder(), i + 1, n);
    return true;
}
