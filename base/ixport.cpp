/*
 * Imports and exports text files through one process-wide channel that holds the descriptor, the
 * read buffer, the counts and the first error. An open call resets the channel, opens the file,
 * starts a stopwatch and may open a counter window. Lines then pass through HasByte and Fill when
 * reading and through WriteBytes when writing; failures are recorded in the channel as well as
 * returned. CloseIxport reads the stopwatch, reports the first failure or the line count, and
 * hands back the totals. The file dialogs only prepare a request and take the answer; an installed
 * runner shows them.
 */
#include "base/ixport.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <utility>

#include "base/codepage.h"
#include "base/config.h"
#include "base/counter.h"
#include "base/datetext.h"
#include "base/messages.h"
#include "base/text.h"

namespace {

FileDialogRunner& Runner() {
    static FileDialogRunner runner;
    return runner;
}

// Has to be set before a file is created, since the first line is written during the opening.
std::string& Caption() {
    static std::string caption;
    return caption;
}

// Closing sets fd to -1 but leaves the counts and the last result, so they can still be asked for
// until the next opening.
struct Channel {
    int fd = -1;
    // The direction of the open file: WriteBytes refuses when it is true, the reading functions
    // when it is false.
    bool reading = false;
    bool counter = false;
    bool writeFailed = false;
    bool readFailed = false;
    std::int32_t lines = 0;
    // Records added in an import, or records written in an export.
    std::int32_t firstTotal = 0;
    std::int32_t secondTotal = 0;
    // Overwritten by later operations, successes included; failure is the one that lasts until
    // closing.
    std::int32_t lastResult = 0;
    std::int32_t failure = 0;   // the first read or write error, reported at closing
    std::string path;           // file-system bytes
    std::filesystem::path savedDir;
    // Read buffer.
    std::string buf;
    // Bytes before pos are already consumed; pos never passes the end of buf.
    std::size_t pos = 0;
    // Once set, Fill does not touch the file again, whether the cause was the real end, an error
    // or a DOS end mark.
    bool atEnd = false;
};

Channel& C() {
    static Channel channel;
    return channel;
}

std::filesystem::path Local(std::string_view path) { return std::filesystem::path(std::string(path)); }

// A path as messages and the counter window show it.
std::string Shown(std::string_view path) { return PathForDisplay(path); }

// Changes A to Z only, so the bytes of other letters stay intact, but their case must then match
// exactly.
std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The extension of the file name, with its dot, in lower case ("" when none).
std::string ExtensionOf(std::string_view path) {
    // Only the name part is searched: a dot in a folder, as in a.b/file, must not count as an
    // extension.
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos) return "";
    return LowerAscii(name.substr(dot));
}

// The listed extensions must be in lower case and carry their dot, because that is the form
// ExtensionOf returns.
bool HasExtension(std::string_view path, std::initializer_list<const char*> list) {
    const std::string ext = ExtensionOf(path);
    for (const char* e : list)
        if (ext == e) return true;
    return false;
}

// A file copied from Windows may differ from its name in case only.
std::filesystem::path CaseInsensitiveMatch(const std::filesystem::path& p) {
    std::error_code ec;
    const std::filesystem::path dir = p.has_parent_path() ? p.parent_path() : std::filesystem::path(".");
    const std::string want = LowerAscii(p.filename().string());
    // A folder that cannot be opened gives an empty loop and so an empty result. When several
    // names differ in case only, the first one the folder lists wins.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (LowerAscii(entry.path().filename().string()) == want) return entry.path();
    }
    return {};
}

// Modes C and c create, and anything else reads. On failure fd stays as it was and lastResult
// tells why.
bool OpenTheFile(char mode) {
    Channel& c = C();
    const std::filesystem::path p = Local(c.path);
    int fd = -1;
    if (mode == 'C' || mode == 'c') {
        // An existing file loses its contents here, before anything is written.
        fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        c.reading = false;
    } else {
        fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
        // The slower search runs only when the exact name does not exist; other errors, such as a
        // denied access, are reported as they are. The search can change errno, so it is put back
        // when nothing matches.
        if (fd < 0 && errno == ENOENT) {
            const std::filesystem::path other = CaseInsensitiveMatch(p);
            if (!other.empty()) fd = ::open(other.c_str(), O_RDONLY | O_CLOEXEC);
            else errno = ENOENT;
        }
        c.reading = true;
    }
    if (fd < 0) {
        c.lastResult = IoErrorNumber(errno, !c.reading);
        return false;
    }
    struct stat st {};
    if (c.reading && (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))) {
        // A folder opens for reading but has no lines to give.
        ::close(fd);
        c.lastResult = IoErrorNumber(EISDIR, false);
        return false;
    }
    c.fd = fd;
    c.lastResult = 0;
    return true;
}

// Must run before OpenTheFile, or bytes and errors of the previous file would show up in the new
// one. The path and the counter flag are left alone.
void ResetChannel() {
    Channel& c = C();
    c.lines = 0;
    c.firstTotal = 0;
    c.secondTotal = 0;
    c.writeFailed = false;
    c.readFailed = false;
    c.failure = 0;
    c.buf.clear();
    c.pos = 0;
    c.atEnd = false;
    std::error_code ec;
    // Empty when the current folder cannot be determined; CloseIxport then leaves the folder as it
    // is.
    c.savedDir = std::filesystem::current_path(ec);
}

bool WriteBytes(std::string_view bytes) {
    Channel& c = C();
    if (c.fd < 0 || c.reading) {
        c.lastResult = 105;  // "Filen ej öppen för skrivning"
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write may take only part of the bytes, so the loop goes on from where it stopped.
        // After an error, an earlier part may already be in the file.
        const ssize_t n = ::write(c.fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            c.lastResult = IoErrorNumber(errno, true);
            // Later errors are often just consequences, so only the first one is kept for the
            // closing message.
            if (!c.writeFailed) c.failure = c.lastResult;
            c.writeFailed = true;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    c.lastResult = 0;
    return true;
}

// Goes through WriteIxportLine, so it counts as a line of the export; a failure is remembered in
// the channel and reported at closing.
void WriteFirstLine(char firstLineChar) {
    std::string line(1, firstLineChar);
    line += ' ';
    line += Caption();
    WriteIxportLine(line);
}

// Reads more of the file into the buffer; false at the end or on an error.
bool Fill() {
    Channel& c = C();
    if (c.atEnd || c.fd < 0 || !c.reading) return false;
    // Dropping what is consumed keeps the buffer at one chunk, however large the file is.
    if (c.pos > 0) {
        c.buf.erase(0, c.pos);
        c.pos = 0;
    }
    char chunk[8192];
    for (;;) {
        const ssize_t n = ::read(c.fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            c.lastResult = IoErrorNumber(errno, false);
            if (!c.readFailed && !c.writeFailed) c.failure = c.lastResult;
            // Separates an error from the normal end, since both set atEnd and return false.
            c.readFailed = true;
            c.atEnd = true;
            return false;
        }
        if (n == 0) {
            c.atEnd = true;
            return false;
        }
        c.buf.append(chunk, static_cast<std::size_t>(n));
        return true;
    }
}

// Whether a byte of the buffer is left, reading more when needed.
bool HasByte() {
    Channel& c = C();
    while (c.pos >= c.buf.size()) {
        if (!Fill()) return false;
    }
    return true;
}

} // namespace

// --- file dialogs ---

void SetFileDialogRunner(FileDialogRunner runner) { Runner() = std::move(runner); }

FileDialogRequest MakeFileDialogRequest(WindowHandle owner, bool save, bool mustExist, std::string_view path,
                                        std::string_view filter, std::string_view title,
                                        std::string_view defaultExtension) {
    FileDialogRequest r;
    r.owner = owner;
    r.save = save;
    r.mustExist = mustExist;
    std::string p(path);
    std::error_code ec;
    // A path without any dot is taken for a folder even if it does not exist: /data/export gives
    // that folder and no name, while /data/out.txt gives the folder /data/ and the name out.txt. A
    // path with a dot is a folder only if the disk says so.
    if (!p.empty() && p.back() != '/' &&
        (p.find('.') == std::string::npos || std::filesystem::is_directory(Local(p), ec)))
        p += '/';
    const std::size_t slash = p.find_last_of('/');
    if (slash == std::string::npos) {
        r.name = p;
    } else {
        r.folder = p.substr(0, slash + 1);
        r.name = p.substr(slash + 1);
    }
    r.filter = std::string(filter);
    const std::string ext = r.name.empty() ? std::string() : ExtensionOf(r.name);
    if (!r.filter.empty() && !ext.empty()) {
        // The extension as the file has it: the dialog matches without regard to case.
        const std::size_t dot = r.name.find_last_of('.');
        // The current file stays visible in the dialog even when the caller's filter leaves its
        // type out: report.TXT adds ;*.TXT.
        r.filter += ";*" + Shown(r.name.substr(dot));
    }
    r.title = std::string(title);
    r.defaultExtension = std::string(defaultExtension.substr(0, 12));
    return r;
}

// The save flag picks the dialog; mode is only checked, and an unknown one leaves path unchanged.
static bool RunFileDialog(WindowHandle owner, bool save, char mode, bool mustExist, TLongPathName& path,
                          std::string_view filter, std::string_view title, std::string_view defaultExtension) {
    const FileDialogRequest r =
        MakeFileDialogRequest(owner, save, mustExist, path.view(), filter, title, defaultExtension);
    if (mode != 'C' && mode != 'D' && mode != 'O') return false;
    std::string chosen;
    // Without an installed runner the dialog counts as cancelled.
    const bool ok = Runner() && Runner()(r, chosen);
    if (!ok) {
        // After a cancel the path is still normalized, so a bare folder comes back with its final
        // slash.
        path.assign(r.folder + r.name);
        return false;
    }
    if (!path.assign(chosen)) {
        // A cut path would name another file.
        ShowPathTooLong(chosen);
        return false;
    }
    return true;
}

bool ChooseOpenFile(WindowHandle owner, char mode, bool mustExist, TLongPathName& path, std::string_view filter,
                    std::string_view title, std::string_view defaultExtension) {
    return RunFileDialog(owner, false, mode, mustExist, path, filter, title, defaultExtension);
}

bool ChooseSaveFile(WindowHandle owner, char mode, bool mustExist, TLongPathName& path, std::string_view filter,
                    std::string_view title, std::string_view defaultExtension) {
    return RunFileDialog(owner, true, mode, mustExist, path, filter, title, defaultExtension);
}

bool SelectFileToOpen(WindowHandle owner, bool mustExist, TLongPathName& path, std::string_view filter,
                      std::string_view defaultExtension) {
    return ChooseOpenFile(owner, 'O', mustExist, path, filter, Ansi("Välj filnamn"), defaultExtension);
}

bool SelectFileToSave(WindowHandle owner, TLongPathName& path, std::string_view filter,
                      std::string_view defaultExtension) {
    return ChooseSaveFile(owner, 'C', false, path, filter, "Spara fil som...", defaultExtension);
}

// --- the channel ---

void SetIxportCaption(std::string_view caption) { Caption() = std::string(caption); }
const std::string& IxportCaption() { return Caption(); }

// The folder is both input and output: the dialog starts there, and a choice replaces it with the
// folder of the chosen file. The result tells whether a file is open, so a cancel and a failed
// opening both give false.
bool OpenIxport(WindowHandle owner, char firstLineChar, char mode, int counterSize, std::string_view filterText,
                std::string_view defaultExtension, TLongPathName& folder, TLongPathName& path) {
    Channel& c = C();
    if (c.fd >= 0) {  // one file at a time: a file left open is closed first
        ::close(c.fd);
        c.fd = -1;
    }
    ResetChannel();
    const std::string_view ft = filterText.substr(0, 64);
    std::string filter;
    // The filter *.csv stands alone and gives "import/export (*.csv) |*.csv", while ;*.csv with
    // its leading semicolon is added to the standard list.
    if (!ft.empty() && ft.front() != ';') filter = "import/export (" + std::string(ft) + ") |" + std::string(ft);
    else filter = "import/export|*.txt;*.exp;*.ixp;*.imp;*.vpx;*.txx;*.exx" + std::string(ft);

    path = folder;
    bool chosen = false;
    if (mode == 'C') chosen = SelectFileToSave(owner, path, filter, defaultExtension);
    else if (mode == 'O') chosen = SelectFileToOpen(owner, true, path, filter, defaultExtension);
    if (chosen) {
        c.path = std::string(path.view());
        std::string dir = c.path;
        const std::size_t slash = dir.find_last_of('/');
        // Stored without its final slash, so a file directly under the root gives an empty folder.
        dir = slash == std::string::npos ? std::string() : dir.substr(0, slash);
        folder.assign(dir);
        if (!OpenTheFile(mode))
            ShowMessagePlain(1, Ansi("Kan ej öppna/skapa ixportfilen ") + "\"" + Shown(c.path) + "\"");
    }
    // Runs even when nothing was opened; the matching pop is in CloseIxport.
    StartStopwatch();
    if (counterSize > 0 && c.fd >= 0) {
        OpenCounterCancel(owner, counterSize, Shown(c.path).substr(0, 255));
        // Tells CloseIxport that there is a window to close, and the Count functions that there is
        // one to update.
        c.counter = true;
    }
    // These formats prescribe how a file begins, so a caption line in front would spoil them.
    if (mode == 'C' && c.fd >= 0 && !HasExtension(c.path, {".xml", ".css", ".xsl", ".htm", ".html", ".pdf"}))
        WriteFirstLine(firstLineChar);
    return c.fd >= 0;
}

// Opens a known path without a dialog and leaves the outcome in MessageLine, whether it succeeds
// or fails.
bool OpenIxportFile(WindowHandle owner, char firstLineChar, char mode, std::string_view path, int counterSize) {
    Channel& c = C();
    if (c.fd >= 0) {
        ::close(c.fd);
        c.fd = -1;
    }
    ResetChannel();
    StartStopwatch();
    // The stopwatch is already running here, as after any other failed opening.
    if (path.empty()) return false;
    c.path = std::string(path);
    if (OpenTheFile(mode)) {
        MessageLine = "IxportFile " + Shown(c.path) + Ansi(" öppen..");
    } else {
        MessageLine = Ansi("Kan ej öppna IxportFile: ") + "\"" + Shown(c.path) + "\" " + MsgText(c.lastResult);
    }
    // The line carries the path: its letters are Windows-1252, never code page 850.
    ShowMessageLinePlain(1);
    if (counterSize > 0 && c.fd >= 0) {
        OpenCounterCancel(owner, counterSize, Shown(c.path).substr(0, 255));
        c.counter = true;
    }
    if (mode == 'C' && c.fd >= 0 && !HasExtension(c.path, {".xml", ".css", ".xsl", ".htm"}))
        WriteFirstLine(firstLineChar);
    return c.fd >= 0;
}

bool OpenIxportRead(WindowHandle owner, char firstLineChar, std::string_view path, int counterSize) {
    return OpenIxportFile(owner, firstLineChar, 'O', path, counterSize);
}

bool CreateIxportFile(WindowHandle owner, char firstLineChar, std::string_view path, int counterSize) {
    return OpenIxportFile(owner, firstLineChar, 'C', path, counterSize);
}

bool CloseIxport(std::int32_t& added, std::int32_t& changed, std::int32_t& lines) {
    Channel& c = C();
    bool ok = true;
    if (c.fd >= 0) {
        // The system may report a delayed write error only now, so for an export a failed close
        // means the file may be incomplete. For an import nothing is lost.
        if (::close(c.fd) != 0 && !c.reading) {
            c.lastResult = IoErrorNumber(errno, true);
            if (!c.writeFailed) c.failure = c.lastResult;
            c.writeFailed = true;
        }
        c.fd = -1;
    }
    if (c.counter) {
        CloseCounter();
        c.counter = false;
    }
    // Read before the branch so the stopwatch is popped on failure too. 125 seconds show as
    // 002:05.
    const std::string time = StopwatchText(4);
    if (c.writeFailed || c.readFailed) {
        ok = false;
        MessageLine = Ansi(c.writeFailed ? "Kan ej skriva ixportfilen " : "Kan ej läsa ixportfilen ") + "\"" +
                      Shown(c.path) + "\" " + MsgText(c.failure);
        ShowMessagePlain(401, MessageLine.view());
    } else {
        MessageLine = "Import/export av " + BlankPadInt(c.lines, 4) + " rader " + time;
        ShowMessageLine(1);
    }
    added = c.firstTotal;
    changed = c.secondTotal;
    lines = c.lines;
    c.buf.clear();
    c.pos = 0;
    std::error_code ec;
    if (!c.savedDir.empty()) std::filesystem::current_path(c.savedDir, ec);
    return ok;
}

// Converts from the DOS code page; ReadIxportRawLine gives the bytes as they stand. The caller's
// line is untouched when nothing was read.
bool ReadIxportLine(std::string& line) {
    std::string raw;
    if (!ReadIxportRawLine(raw)) return false;
    line = DosToAnsi(raw);
    return true;
}

bool ReadIxportRawLine(std::string& line) {
    Channel& c = C();
    if (c.fd < 0 || !c.reading) {
        c.lastResult = 104;  // "Filen ej öppen för läsning"
        return false;
    }
    // The DOS end mark ends the file even if bytes follow. Jumping to the end of the buffer makes
    // further calls fail as well.
    if (!HasByte() || c.buf[c.pos] == '\x1A') {
        c.atEnd = true;
        c.pos = c.buf.size();
        return false;
    }
    std::string out;
    for (;;) {
        if (!HasByte()) {
            if (c.readFailed) return false;  // half a line is no line
            break;  // the last line without a line end
        }
        const char ch = c.buf[c.pos];
        if (ch == '\x1A') break;  // end of an old DOS file; the mark stays for IxportEof
        ++c.pos;
        if (ch == '\n') break;
        // The rest of an overlong line is still consumed but dropped, so the next call starts at a
        // true line start.
        if (out.size() <= IxportLineMax) out += ch;  // one more, to see a CR before the LF
    }
    // Has to come before the cut: a line of exactly IxportLineMax characters plus its CR then
    // keeps all its text.
    if (!out.empty() && out.back() == '\r') out.pop_back();
    if (out.size() > IxportLineMax) out.resize(IxportLineMax);
    line = std::move(out);
    ++c.lines;
    c.lastResult = 0;
    return true;
}

bool WriteIxportLine(std::string_view line) {
    std::string bytes(line);
    bytes += "\r\n";
    if (!WriteBytes(bytes)) return false;
    ++C().lines;
    return true;
}

// Adds no line end, yet counts as one line; WriteIxportRaw counts none.
bool WriteIxportText(std::string_view text) {
    if (!WriteBytes(text)) return false;
    ++C().lines;
    return true;
}

bool WriteIxportRaw(std::string_view bytes) { return WriteBytes(bytes); }

bool WriteIxportLineCounted(std::string_view line, std::int32_t& count) {
    if (!WriteIxportLine(line)) return false;
    // Counts bytes in the file with CR and LF: "abc" adds 5. A failed write adds nothing.
    count += static_cast<std::int32_t>(line.size()) + 2;
    return true;
}

// May read from the file to find out, but consumes nothing. It is also true after a read error and
// when no file is open for reading, so a loop on it ends.
bool IxportEof() {
    Channel& c = C();
    if (c.fd < 0 || !c.reading) return true;
    return !HasByte() || c.buf[c.pos] == '\x1A';
}

std::int32_t IxportLineCount() { return C().lines; }
bool IxportOpen() { return C().fd >= 0; }
std::int32_t IxportLastResult() { return C().lastResult; }

std::string CleanIxportField(std::string_view text) {
    std::string s(text);
    for (char& ch : s) {
        // Where char is signed, letters above 127 would be negative and pass for control
        // characters.
        const auto u = static_cast<unsigned char>(ch);
        if (u < 32 || u == 255) ch = ' ';
    }
    return TrimTrailingBlanks(s);
}

// The field is cleared first, so line must not be a view into it. For A;B;C and n = 2, b becomes 2
// and c becomes 4, and the one character between them is B.
void GetIxportField(std::string& field, std::string_view line, char separator, std::int32_t n) {
    field.clear();
    if (n < 1) return;
    std::size_t b = 0;  // 1-based position of separator n - 1 (0 for the first field)
    // Acts as a separator just past the end, so the last field needs no case of its own.
    std::size_t c = line.size() + 1;
    std::int32_t seen = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != separator) continue;
        ++seen;
        if (seen == n - 1) b = i + 1;
        if (seen == n) {
            c = i + 1;
            break;
        }
    }
    // Fewer than n - 1 separators means the field does not exist; it stays empty, just like a
    // blank one.
    if (seen < n - 1 || b >= c) return;
    const std::string_view raw = line.substr(b, c - b - 1);
    if (!raw.empty()) field = CleanIxportField(raw);
}

std::string GetIxportField(std::string_view line, char separator, std::int32_t n) {
    std::string f;
    GetIxportField(f, line, separator, n);
    return f;
}

void CountImportRecord(std::string_view name, std::int32_t added, std::int32_t changed) {
    Channel& c = C();
    // The totals grow without a counter window too, because CloseIxport returns them.
    c.firstTotal += added;
    c.secondTotal += changed;
    if (!c.counter) return;
    SetCounterLine(2, "Add: " + ZeroPadInt(c.firstTotal, 4) + " Mod: " + ZeroPadInt(c.secondTotal, 4));
    std::string third(name);
    // A record that was neither added nor changed exactly once is marked as faulty in the window.
    if (added != 1 && changed != 1) third += "..felaktig!!";
    SetCounterLine(3, third);
}

void CountExportRecord(std::string_view name, std::int32_t written, std::int32_t n) {
    Channel& c = C();
    // Shares the total with added imports, so CloseIxport returns the exported records as added; n
    // is only shown.
    c.firstTotal += written;
    if (!c.counter) return;
    SetCounterLine(2, "Export: " + BlankPadInt(c.firstTotal, 4) + " [" + BlankPadInt(n, 4) + "]");
    SetCounterLine(3, name);
}

// Several system errors share a number: a folder or a read-only disk gives 5, like a denied
// access. What is not listed falls back on the direction, so a full disk while writing gives 101.
std::int32_t IoErrorNumber(int err, bool writing) {
    switch (err) {
    case 0: return 0;
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return 5;
    case EBADF: return 6;
    case ENOMEM: return 8;
    default: return writing ? 101 : 100;
    }
}
