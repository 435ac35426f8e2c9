#pragma once
// The import/export text channel: the one text file that exports write and
// the exchange import reads, at most one open at a time. Lines are written
// with CR LF; lines are read up to 1024 characters with CR LF or LF ends (a
// Ctrl-Z ends an old DOS file) and converted from the DOS code page when
// they hold its letters. The channel counts lines and records, shows
// progress lines in a counter window and ends with a summary on the message
// line. Texts are Windows-1252 bytes; paths are the file system's bytes
// (UTF-8), as the configuration keeps them, and are converted to
// Windows-1252 only where they are shown (PathForDisplay).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/shared_types.h"
#include "base/window_base.h"

constexpr std::size_t IxportLineMax = 1024;

// --- file dialogs (the program installs the Qt dialogs, base/ui/efile.h) ---
struct FileDialogRequest {
    WindowHandle owner;
    bool save = false;
    bool mustExist = false;
    std::string folder;       // initial folder (may be empty; file-system bytes)
    std::string name;         // initial file name (may be empty; file-system bytes)
    std::string filter;       // "description|pattern;pattern|description|pattern..." (Windows-1252)
    std::string title;        // Windows-1252
    std::string defaultExtension;
};
// Shows the dialog; true and the chosen path (file-system bytes) when the user confirmed.
using FileDialogRunner = std::function<bool(const FileDialogRequest&, std::string& chosen)>;
void SetFileDialogRunner(FileDialogRunner runner);

// The dialog request for a path and a filter, and the path after the dialog.
// A path without a "." names a folder. Both calls work on a request made by
// MakeFileDialogRequest; mode "C", "D" or "O" shows the dialog. A chosen
// path longer than a path field holds is refused with a message, never cut.
FileDialogRequest MakeFileDialogRequest(WindowHandle owner, bool save, bool mustExist, std::string_view path,
                                        std::string_view filter, std::string_view title,
                                        std::string_view defaultExtension);
bool ChooseOpenFile(WindowHandle owner, char mode, bool mustExist, TLongPathName& path, std::string_view filter,
                    std::string_view title, std::string_view defaultExtension);
bool ChooseSaveFile(WindowHandle owner, char mode, bool mustExist, TLongPathName& path, std::string_view filter,
                    std::string_view title, std::string_view defaultExtension);
bool SelectFileToOpen(WindowHandle owner, bool mustExist, TLongPathName& path, std::string_view filter,
                      std::string_view defaultExtension);
bool SelectFileToSave(WindowHandle owner, TLongPathName& path, std::string_view filter,
                      std::string_view defaultExtension);

// --- the channel ---
// The main window's caption, which heads every file the channel creates
// (the main window sets it).
void SetIxportCaption(std::string_view caption);
const std::string& IxportCaption();

// mode 'C' creates (empties) the file, 'O' opens it for reading. counterSize > 0
// opens a counter window with "avbryt". folder: where the dialog starts; set
// to the chosen file's folder.
bool OpenIxport(WindowHandle owner, char firstLineChar, char mode, int counterSize, std::string_view filterText,
                std::string_view defaultExtension, TLongPathName& folder, TLongPathName& path);
bool OpenIxportFile(WindowHandle owner, char firstLineChar, char mode, std::string_view path, int counterSize);
bool OpenIxportRead(WindowHandle owner, char firstLineChar, std::string_view path, int counterSize);
bool CreateIxportFile(WindowHandle owner, char firstLineChar, std::string_view path, int counterSize);
// Closes the file and puts the summary on the message line. False when the
// file could not be written or read to the end (reported on the message line
// and in a box instead of the summary).
bool CloseIxport(std::int32_t& added, std::int32_t& changed, std::int32_t& lines);

// False at the end of the file and after a read error (IxportLastResult
// then holds its number); the line is left as it was.
bool ReadIxportLine(std::string& line);
// The same line as the file holds it, without the code-page conversion (for
// a reader that decides on the file's code page itself).
bool ReadIxportRawLine(std::string& line);
bool WriteIxportLine(std::string_view line);
bool WriteIxportText(std::string_view text);
// Bytes exactly as given (binary data inside a text file): nothing converted,
// no line end added, and not counted as a line.
bool WriteIxportRaw(std::string_view bytes);
// count grows by the bytes written: the line and its CR LF.
bool WriteIxportLineCounted(std::string_view line, std::int32_t& count);
bool IxportEof();
std::int32_t IxportLineCount();
bool IxportOpen();
// The I/O error number of the last failed file operation (0 after success).
std::int32_t IxportLastResult();

// Field n (from 1) of a line split at the separator, cleaned.
void GetIxportField(std::string& field, std::string_view line, char separator, std::int32_t n);
std::string GetIxportField(std::string_view line, char separator, std::int32_t n);
// Control characters and character 255 become blanks; trailing blanks go
// (an all-blank text keeps one).
std::string CleanIxportField(std::string_view text);

void CountImportRecord(std::string_view name, std::int32_t added, std::int32_t changed);
void CountExportRecord(std::string_view name, std::int32_t written, std::int32_t n);

// The error number of a failed system call, as the message texts number them.
std::int32_t IoErrorNumber(int err, bool writing);
