/*
 * Reads an INI file into a flat list of section, key and value entries, changes entries in memory
 * and writes the list back. Load replaces the list, Get and Set search it from the front, and Save
 * prints a section header wherever the section changes from one entry to the next. Callers who
 * want to keep unknown keys therefore call Load, then Set, then Save. EscapeIniText and
 * UnescapeIniText let a text of several lines pass through the one-line values.
 */
#include "exchange/mail_ini.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/codepage.h"

namespace {

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// bytes beyond ASCII can be.
bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string Trim(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
    return std::string(s.substr(a, b - a));
}

} // namespace

// Comments, blank lines and lines without "=" are not held, so a later Save leaves them out. Keys
// before the first header get an empty section name.
bool MailIni::Load(const std::string& path) {
    entries_.clear();
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::string line, section;
    bool first = true;
    while (std::getline(f, line)) {
        // A UTF-8 byte order mark would otherwise stick to the first line and hide a section
        // header there.
        if (first && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
        first = false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string t = Trim(line);
        if (t.empty() || t[0] == ';' || t[0] == '#') continue;
        if (t.front() == '[' && t.back() == ']') {
            section = Trim(std::string_view(t).substr(1, t.size() - 2));
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        // Taken from the untrimmed line, so blanks around a value survive: "key = a" gives the
        // value " a". Only the key is trimmed.
        std::string value = line.substr(eq + 1);
        // A file written elsewhere may be in Windows-1252; ours is UTF-8.
        if (!IsValidUtf8(value)) value = AnsiToUtf8(value);
        entries_.push_back({section, Trim(std::string_view(line).substr(0, eq)), value});
    }
    return true;
}

bool MailIni::Get(std::string_view section, std::string_view key, std::string& value) const {
    for (const Entry& e : entries_)
        if (SameNoCase(e.section, section) && SameNoCase(e.key, key)) {
            value = e.value;
            return true;
        }
    return false;
}

// Changes the first match, the same entry Get returns, so a duplicate further down stays without
// effect.
void MailIni::Set(std::string_view section, std::string_view key, std::string_view value) {
    std::string v;
    for (char c : value)
        if (c != '\r' && c != '\n') v += c;
    for (Entry& e : entries_)
        if (SameNoCase(e.section, section) && SameNoCase(e.key, key)) {
            e.value = v;
            return;
        }
    // After the section's last key, so a section stays together.
    std::size_t at = entries_.size();
    // With sections A, A, B and a new key for A, at ends as 2 and the entry goes in before B. A
    // new section keeps at at the end of the list.
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (SameNoCase(entries_[i].section, section)) at = i + 1;
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), {std::string(section), std::string(key), v});
}

bool MailIni::Save(const std::string& path, std::string& error) const {
    std::string text, section;
    bool any = false;
    for (const Entry& e : entries_) {
        if (!any || e.section != section) {
            if (any) text += "\n";
            text += "[" + e.section + "]\n";
            section = e.section;
            any = true;
        }
        text += e.key + "=" + e.value + "\n";
    }
    // In the same folder as the target, so the rename stays within one file system and replaces
    // the old file in one step.
    const std::string tmp = path + ".tmp";
    ::unlink(tmp.c_str());
    // O_EXCL makes the open fail if the name exists again after the unlink, and mode 0600 holds
    // from the start, before any content is written.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "Kan inte skriva " + path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = true;
    std::size_t done = 0;
    // write may take only part of the text, so the loop goes on from done, and an interrupted call
    // is repeated.
    while (ok && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    if (ok && ::fsync(fd) != 0) ok = false;
    // close may change errno, so the reason of a failed write or fsync is kept for the message.
    const int savedErrno = errno;
    ::close(fd);
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        error = "Kan inte skriva " + path + ": " + std::strerror(ok ? errno : savedErrno);
        ::unlink(tmp.c_str());
        return false;
    }
    ::chmod(path.c_str(), 0600);
    return true;
}

std::string EscapeIniText(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c != '\r') out += c;
    }
    return out;
}

// Reads left to right and takes each pair once, so an escaped backslash followed by "n" stays a
// backslash and an "n". A backslash before another character, or at the end, is kept as it stands.
std::string UnescapeIniText(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char n = text[i + 1];
            if (n == 'n') {
                out += '\n';
                ++i;
                continue;
            }
            if (n == '\\') {
                out += '\\';
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

bool MakePrivateFolder(const std::string& folder) {
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return true;
    std::filesystem::path p(folder);
    // Parents are made first; comparing p with its parent stops the recursion at the root.
    if (p.has_parent_path() && p.parent_path() != p && !MakePrivateFolder(p.parent_path().string())) return false;
    // EEXIST counts as success, since the folder may have appeared after the check above.
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}
