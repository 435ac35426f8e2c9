#pragma once
// File care of the club data: a backup of the club file and the selected
// club's files into a folder the user picks, the rebuild of the member file
// and of every season's competition file with fresh indexes, and a new empty
// club file. Each command closes the club data first and selects the club
// again at the end.
//
// The folder chooser and the free-memory figure come through FileCareServices,
// the counter window and the messages through the club data's own services,
// so that the commands run in tests without any window.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/isam.h"

class ClubData;

class FileCareServices {
public:
    virtual ~FileCareServices() = default;
    // The folder confirmed in the folder chooser, or empty on Cancel. The
    // caption is Windows-1252; start is where the chooser opens.
    virtual std::string ChooseFolder(void* owner, std::string_view caption, const std::string& start) = 0;
    // The free virtual memory in bytes.
    virtual std::int64_t AvailVirtualMem() = 0;
};

// The program's services: the installed folder chooser (base/ask_dialogs.h)
// and the system's memory figure.
class PlainFileCareServices : public FileCareServices {
public:
    std::string ChooseFolder(void* owner, std::string_view caption, const std::string& start) override;
    std::int64_t AvailVirtualMem() override;
};

// --- the three commands ---

// "skapa nya": an empty club file (replacing one that is there), then the
// club file is counted again. The caller has asked and closed the club data.
void CreateClubFile(ClubData& club);

// "säkerhetskopiera": copies the club file and the current club's member file
// and current season files into the chosen folder.
void BackupDatabase(ClubData& club, FileCareServices& services, void* owner);

// "indexbygg": rebuilds the current club's member file and each season's
// competition file with fresh indexes, renumbering the entries' member
// references to the rebuilt member file.
void RebuildIndexes(ClubData& club, FileCareServices& services, void* owner);

// --- pieces, open to tests ---

// The files a backup copies, in order: the record and index files of the
// club file and the member file, then, with a season open, those of the
// season's competition and team files and the four save files.
std::vector<std::string> BackupFileList(int club, int season, bool seasonOpen);

// The files of an earlier rebuild's moved-aside set that are still in the
// folder (any spelling of filetmp.DAT, filetmp.IX, filetmp.DIA).
std::vector<std::string> StaleTempFiles(const std::string& folder);

// Whether two names denote one folder (also through links or other spellings).
bool SameFolder(const std::string& a, const std::string& b);

// Message line := text (cut to 160 characters), shown under the code.
void Say(ClubData& club, int code, std::string_view text);
// The same for a text that carries a path made fit with PathForDisplay: shown
// without the DOS code-page test.
void SayPlain(ClubData& club, int code, std::string_view text);

// The end of each command: club c (0: none) selected again in the club file
// and its member file opened.
void SelectClubAgain(ClubData& club, int c);

// A file of a folder as it stands there: `leaf` itself, else the one entry
// whose name matches it ignoring ASCII case; empty when there is none or the
// match is ambiguous. The result is the full name.
std::string FindInFolder(const std::string& folder, std::string_view leaf);

// Renames a file, never replacing an existing one: 0 or a Windows error
// number (80 when the target exists, 32 when another process holds the
// file). The file is held while it is renamed.
int RenameNoReplace(const std::string& from, const std::string& to);
// For tests: act as if the file system refused renameat2 with RENAME_NOREPLACE.
void SetRenameNoReplaceUnsupported(bool unsupported);

// Copies a file through the engine's file layer into a new file (replacing
// one of that name), in blocks of 32767 bytes; progress gets the bytes copied
// after each block. 0 or a Windows error number; a copy that failed part-way
// is deleted. opened tells whether the source could be opened at all.
int CopyWholeFile(const std::string& source, const std::string& target, std::vector<char>& buffer,
                  const std::function<void(std::int64_t)>& progress, bool& opened);

// --- the rebuild's journal ---

// What an index rebuild has done, kept in the data folder while it runs, so
// that a rebuild cut off by a crash, a power cut or a kill is finished or
// undone at the next start. It is written whole under another name and
// renamed into place, so that it always holds either the last state or the
// one before, and it is written before the files it speaks of change.
struct RebuildJournal {
    enum Step : std::int32_t {
        MembersMoving = 1,      // the member set is being moved aside and rebuilt
        SeasonMoving = 2,       // season `season`'s competition set is being moved aside and rebuilt
        SeasonCopying = 3,      // a copy of season `season`'s set is being made under the moved-aside names
        SeasonRenumbering = 4,  // the copy is whole; the set itself is being renumbered in place
        Done = 5,               // set `season` (0: the members) is finished; what stands aside is its old set
    };
    std::int32_t club = 0;
    std::int16_t selected = 0;       // the season selected before the rebuild
    std::int32_t step = 0;
    std::int32_t season = 0;         // 0: the member set
    bool hadSave = false;            // the set being replaced had a save file
    std::vector<std::int32_t> table; // old member record -> new one, once the members are done
    friend bool operator==(const RebuildJournal&, const RebuildJournal&) = default;
};
inline constexpr std::string_view RebuildJournalName = "filetmp.JRN";
enum class JournalState { Absent, Valid, Damaged };
bool WriteRebuildJournal(const std::string& folder, const RebuildJournal& journal);
JournalState ReadRebuildJournal(const std::string& folder, RebuildJournal& journal);
bool DeleteRebuildJournal(const std::string& folder);

// Run where a data folder is taken into use (OpenInfoFile), before any club
// is opened: a rebuild that was cut off is finished from its journal (the
// set it was working on put back and rebuilt again, the later seasons
// renumbered), or undone when the members were not finished yet, and the
// user is told which. Moved-aside files that no journal explains are never
// deleted: they are named.
void FinishInterruptedRebuild(ClubData& club);

// Whether club c must not be opened: a rebuild of it is unfinished, or
// moved-aside files that no journal explains (so maybe its members) lie in
// the folder.
bool RebuildHoldsClub(const std::string& folder, int c);

// The moved-aside set of the rebuild: the files of the set being rebuilt,
// renamed to filetmp.DAT, filetmp.IX and filetmp.DIA of the data folder and
// opened there as the block `filetmp` while its records are copied.
class TempFileSet {
public:
    explicit TempFileSet(ClubData& club);
    ~TempFileSet();  // closes the block; never deletes anything
    TempFileSet(const TempFileSet&) = delete;
    TempFileSet& operator=(const TempFileSet&) = delete;

    // Moves the set `name` (a base name such as "Medl01") aside and opens it;
    // a set whose record length is not recLen does not open.
    // False when its record file is not there (no message) or when a rename
    // or the open failed (message 518 + name + 519; whatever was renamed is
    // renamed back).
    bool MoveToTempFileSet(std::string_view name, int recLen);
    // Closes the moved-aside set and deletes it, once `name` is rebuilt.
    bool DropTempFileSet(std::string_view name);
    // Gives up the rebuild of `name`: deletes the new set of that name and
    // renames the moved-aside files back to the names they had. False (with
    // a message) when they could not all be put back.
    bool PutBack(std::string_view name);
    // Whether files of the set still stand under the moved-aside names.
    bool HoldsMovedFiles() const { return !original_[0].empty() || !original_[1].empty() || !original_[2].empty(); }
    // Whether the set moved aside had a save file.
    bool hadSave() const { return hadSave_; }

    FileBlockPtr block = nullptr;  // open while moved aside
    std::int32_t last = 0;         // its last record number
    std::int32_t counter = 0;      // records copied

private:
    void Close();
    ClubData& club_;
    std::string original_[3];  // data, index, save file as they were named; empty: not moved
    bool hadSave_ = false;
};

// The backup's copy routine on its own.
class BackupCopier {
public:
    // progress: shows counter line 2 (may be empty).
    BackupCopier(std::function<void(std::string_view)> progress, std::string dataDir, std::string targetDir);
    // Copies one file of the data folder into the target folder, found as
    // the engine finds it. A file that is not there is skipped; any other
    // failure marks the copy as failed (and removes the partial copy). False
    // once a copy failed.
    bool CopyDataFile(std::string_view name);

    bool failed() const { return failed_; }
    int lastError() const { return lastError_; }  // Windows error number of the failure
    const std::vector<std::string>& copied() const { return copied_; }

private:
    bool Fail(int err);
    void Show(std::string_view text);

    std::function<void(std::string_view)> progress_;
    std::string dataDir_, targetDir_;
    std::vector<char> buffer_;
    bool failed_ = false;
    int lastError_ = 0;
    std::vector<std::string> copied_;
};
