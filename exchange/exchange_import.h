#pragma once
// The import of tagged exchange files (the main window's "importera"): a
// batch of files chosen in the batch file chooser, which hands them over in
// section order, each read through the text channel record by record into
// the club data of the data directory. "*Bas" creates a club, "*Personer"
// adds members, "*AnmVal" switches the season, "*Tävling" adds or rewrites a
// competition, and the "*Laganm" and "*MedlAnm" records after it fill its
// team rows or its individual entries. A log list of what was read is
// printed after the last file.
//
// A file is taken as UTF-8 when it is valid UTF-8 holding letters beyond
// ASCII, else line by line through the DOS code-page test. Entries of a
// competition are written once the competition's records end (at the next
// section of another kind, or the end of the file), not after each entry.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/window_base.h"
#include "club/club_data.h"
#include "exchange/import_lists.h"

// The section table: tag as the reader knows it, data lines per record.
enum ImportSection : int {
    SectionBas = 0,
    SectionPersoner = 1,
    SectionTavling = 2,
    SectionLaganm = 3,
    SectionMedlanm = 4,
    SectionAnmVal = 5,
    SectionCount = 6,
};
std::string_view ImportSectionTag(int section);
int ImportSectionLines(int section);
// The first section whose tag, upper-cased, occurs anywhere in the
// upper-cased tag line; -1 when none does.
int SectionOfTagLine(std::string_view line);

// --- field values ---
// A whole number read as far as its digits go (leading blanks and a sign
// allowed; no digits give 0), held at the limits of long long.
long long ImportInt(std::string_view field);
// An amount with "." as the decimal point, as far as the number goes.
double ImportAmount(std::string_view field);
// The giro form kind of a token ("BG" 4, "BN" 3, "PG" 2, "PN" 1, else 0).
int GiroModeOfToken(std::string_view token);
// The badge code of a badge field: 1..9 for a text of the table (case
// ignored; an empty field counts as two blanks), else 0.
int BadgeOfField(std::string_view field);

// One batch of the import on a club data context.
class ExchangeImport {
public:
    explicit ExchangeImport(ClubData& club) : club_(club) {}

    // One file of the batch (the chooser's callback): number 1..count.
    void ImportFile(WindowHandle owner, const std::string& name, const std::string& folder, int number, int count);

    // Every line logged so far (Windows-1252), also those of earlier log lists.
    const std::vector<std::string>& log() const { return log_; }
    // The summary of the last file read.
    std::int32_t added() const { return added_; }
    std::int32_t modified() const { return modified_; }
    std::int32_t lines() const { return lines_; }

private:
    void Log(std::string_view text);
    void EndLogList();
    void ReadFile();
    bool StartSection(int section);
    void ImportRecord(int section);

    void ImportBasRecord();
    void ImportPersonRecord();
    void ImportAnmValRecord();
    void ImportTavlingRecord();
    void ImportLaganmRecord();
    void ImportMedlanmRecord();

    // A stored competition's old entries leave at its first entry record.
    void BeginEntries();
    // Writes the competition whose entries were read, when it changed.
    void FlushCompetition();
    // Whether the entry records have a competition to go to (logged when not).
    bool EntriesHaveCompetition(std::string_view what);
    // A limit or a failed store: the message line, a box for code 201, the log.
    void Report(int code, std::string_view text);
    std::string Field(int line, int n) const;

    ClubData& club_;
    std::vector<std::string> log_;
    bool logOpen_ = false;

    // The file being read.
    std::string buffer_[14];
    bool utf8_ = false;
    bool stop_ = false;
    bool cancelled_ = false;
    bool sectionActive_ = false;

    // The competition the entry records go to; it lives on from file to
    // file of a batch (the entries may come in a file of their own).
    std::int32_t compRec_ = 0;
    bool compStored_ = false;
    std::unique_ptr<AnmRec> storedAnm_;  // the competition as stored before this import
    bool replacePending_ = false;
    bool compDirty_ = false;
    std::set<std::int32_t> claimed_;  // competitions added or rewritten by this batch
    int teamRows_ = 0;
    int entries_ = 0;

    std::int32_t added_ = 0, modified_ = 0, lines_ = 0;
};

// The chooser's callback on the installed club data; a batch begins with
// file number 1.
void ImportFileWorker(WindowHandle owner, const std::string& name, const std::string& folder, int number,
                      int count);

// The "importera" command: the chooser starting in the configuration's last
// import/export folder (which the chosen folder becomes), then the import of
// each chosen file. False when the chooser was cancelled or no club data is
// installed. The main window recomputes its menus afterwards: a "*Bas"
// record selects a new club, an "*AnmVal" record another season.
bool StartImport(WindowHandle owner);
bool StartImport(ClubData& club, WindowHandle owner);
