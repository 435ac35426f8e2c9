#pragma once
// The club data of one data directory as one context: the file blocks of the
// club, member and season files, their flags, the current record of each
// kind with its state block and its ring of recently read records, and the
// saved list filters. The club's file layers (this context's operations, in
// club_data.cpp, member_file.cpp and competition_file.cpp) read every record
// into the current buffer of its kind and write it from there.
//
// File sets in the data directory (NN the club, SS the season, two digits):
//   MedlZelm    club records, record n = club n, no key
//   MedlNN      members, key 1: 30 characters with duplicates
//   AnmSSNN     competitions of season SS, key 1: 18 characters with duplicates
//   LagSSNN     team records of season SS, no key
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/shared_types.h"
#include "club/club_services.h"
#include "club/records.h"
#include "storage/isam.h"

// Limits of the data model.
constexpr int MaxClubs = 8;
constexpr int MaxMembers = 1599;       // its message names 1600
constexpr int MaxCompetitions = 199;   // its message names 200

// Base names of the file sets.
inline constexpr std::string_view InfoFileBase = "MedlZelm";

// A state block: element 1 the record now in the current buffer (0 none),
// element 2 the ring position 0..5, elements 3..7 the records of ring slots 1..5.
struct StateBlock {
    std::int32_t e[7] = {0, 0, 0, 0, 0, 0, 0};
    std::int32_t& operator[](int i) { return e[Index(i)]; }
    std::int32_t operator[](int i) const { return e[Index(i)]; }
    void Clear() { *this = StateBlock{}; }

private:
    static int Index(int i) {
        if (i < 1 || i > 7) throw std::out_of_range("state block element " + std::to_string(i));
        return i - 1;
    }
};

// Five copies of recently read records, slots 1..5.
template <typename R>
struct RecordRing {
    R slot[5];
    R& operator[](int i) { return slot[Index(i)]; }
    const R& operator[](int i) const { return slot[Index(i)]; }

private:
    static int Index(int i) {
        if (i < 1 || i > 5) throw std::out_of_range("ring slot " + std::to_string(i));
        return i - 1;
    }
};

// Whether record rec of the block is a live record: a rewrite must never
// land on a free slot, whose first bytes hold the engine's free chain.
template <typename R>
bool SlotIsLive(FileBlockPtr fb, std::int32_t rec) {
    if (rec < 1 || rec > FileLen(fb) - 1) return false;
    auto stored = std::make_unique<R>();
    GetRec(fb, rec, stored.get());
    return IsamSuccess && stored->DataStatus == 0;
}

// The live record a delete takes out: record rec, or the first on key path 1
// with FindRtn (rec is set to it). Null when there is none, with the status
// saying why (a free slot is not in the index and is not deleted again).
template <typename R>
std::unique_ptr<R> ReadRecordToDelete(FileBlockPtr fb, FixtRtnTypes mode, std::string_view key, std::int32_t& rec) {
    if (mode == FindRtn) {
        FindKey(fb, 1, rec, key.substr(0, std::min<std::size_t>(key.size(), MaxKeyLen)));
        if (!IsamSuccess) rec = 0;
    }
    const std::int32_t slotCount = FileLen(fb);
    if (rec < 1 || rec > slotCount - 1) {
        IsamSetError(IsamErrDeleteRecRef);
        return nullptr;
    }
    auto read = std::make_unique<R>();
    GetRec(fb, rec, read.get());
    if (!IsamSuccess) return nullptr;
    if (read->DataStatus != 0) {
        IsamSetError(IsamErrDeleteRecRef);
        return nullptr;
    }
    return read;
}

// The member list filters of the club record, set aside while a report runs.
struct ListFilterSet {
    IndexedArray<Bool8, 1, 5> categoryFilter;
    IndexedArray<Bool8, 1, 5> xfilter;
    Strng_3 persfilter;
    IndexedArray<std::int8_t, 1, 10> SortOrdn;
    Bool8 SortO;
};

// One item of the two eight-item club menus.
struct DatabaseMenuItem {
    std::string caption;  // Windows-1252
    bool enabled = false;
    bool checked = false;
};
using DatabaseMenu = std::array<DatabaseMenuItem, MaxClubs>;

// Whether the record file of the file set `set` (a path without extension)
// exists, also under another case or held by another process.
bool RecordFileOfSetPresent(std::string_view set);

// The last pair a navigation step returned on key path 1 of a block.
struct KeyPathPosition {
    std::int32_t ref = 0;
    IsamKeyStr key{""};
};
// Step 2 of the navigation form on key path 1 of a block: FindRtn, NextRtn
// (from pos, so that a tree changed under it is found again; fileEnd when
// there is no next key), SearchRtn and ClearRtn (rec 0); other verbs keep rec.
void StepKeyPath(FileBlockPtr fb, KeyPathPosition& pos, FixtRtnTypes mode, std::string_view key, std::int32_t& rec,
                 bool& fileEnd);
// Steps 1 to 3 of the navigation form: the step on the key (cut to the key
// length) from a cleared status, and whether it reached a record of the
// block (found) or its end. The record itself is not read.
void StepToRecord(FileBlockPtr fb, KeyPathPosition& pos, FixtRtnTypes mode, std::string_view key, std::int32_t& rec,
                  bool& found, bool& fileEnd);

class ClubData {
public:
    explicit ClubData(ClubServices& services);
    ~ClubData();
    ClubData(const ClubData&) = delete;
    ClubData& operator=(const ClubData&) = delete;

    ClubServices& services;

    // --- shared state ---
    // The data directory in use: this program's slot's at the start, stored
    // back at the end; the main window's folder command sets it. Every other
    // operation needs the buffers of AllocateRecordBuffers.
    std::string CurrentDataDir;
    KeyPathSpecs InfoKeys{}, MedlKeys{}, AnmKeys{}, LagKeys{};
    FileBlockPtr InfoFile = nullptr;
    FileBlockPtr MedlFile = nullptr;
    FileBlockPtr AnmFile = nullptr;
    FileBlockPtr LagFile = nullptr;
    bool InfoFilePresent = false;
    bool MedlFileOpen = false;
    bool SeasonFilesOpen = false;
    bool IsamStarted = false;
    int InfoFileLen = 0;
    int InfoUsedRecs = 0;
    StateBlock InfoState, MedlState, AnmState, LagState;

    // The record buffers, allocated by AllocateRecordBuffers.
    std::unique_ptr<InfoRec> CurInfo, InfoSaved;
    std::unique_ptr<MedlRec> CurMedl;
    std::unique_ptr<AnmRec> CurAnm;
    std::unique_ptr<LagRec> CurLag;
    std::unique_ptr<RecordRing<MedlRec>> MedlCache;
    std::unique_ptr<RecordRing<AnmRec>> AnmCache;
    std::unique_ptr<RecordRing<LagRec>> LagCache;

    ListFilterSet SavedListFilter{};

    // --- names ---
    int CurrentClub() const { return InfoState[1]; }
    // The data directory joined with a base name.
    std::string FileSetName(std::string_view base) const;
    std::string ClubDigits() const;    // NN of the current club
    std::string SeasonDigits() const;  // SS of CurInfo->anmval
    // Whether the record file of a set exists (also under another case).
    bool RecordFilePresent(std::string_view base) const;

    // --- new records into the current buffers ---
    void NewInfoRec();   // and no club is selected
    void NewMedlRec();   // and no member is current
    void NewAnmRec();    // and no competition is current; also NewLagRec
    void NewLagRec();    // the team state keeps its number

    // --- start and end ---
    // False when memory ran short (Exit(8) was called).
    bool AllocateRecordBuffers();
    void OpenInfoFile();
    void ReopenLastDatabase();
    void CloseDatabaseFiles();
    void ConfirmFilesClosed();
    void FreeRecordBuffers();
    // The start and the end in the main window's order.
    bool StartClubData();
    void EndClubData();

    // --- club file ---
    void ReadInfoRec(FixtRtnTypes mode, std::string_view key, std::int32_t& n, bool& found, bool& fileEnd);
    void WriteInfoRec(bool add, std::int32_t& n);
    void RemoveDatabase(int n, bool confirm);
    void DeleteClubFiles();
    void DeleteFileSet(std::string_view prefix);
    void FillDatabaseMenus(DatabaseMenu& selectMenu, DatabaseMenu& deleteMenu);

    // --- member and season files ---
    void SwitchDatabase(int n);
    void OpenMemberFile();
    void CreateMemberFile();
    void OpenSeasonFiles(bool create);
    void CloseSeasonFiles();

    // --- rings and filters ---
    void CacheMedlRec(std::int32_t n);
    void CacheAnmRec(std::int32_t n);
    void CacheLagRec(std::int32_t n);
    void SaveListFilter(int mode);
    void RestoreListFilter();

    // --- member file (member_file.cpp) ---
    IsamKeyStr MemberKey();
    void FindMember(FixtRtnTypes mode, std::string_view key, std::int32_t& rec, bool& found, bool& fileEnd);
    void AddMember(bool add, std::int32_t& rec);
    void PutMember(std::int32_t rec);
    void DeleteMember(FixtRtnTypes mode, std::string_view key, std::int32_t rec, bool freeRecord);
    void DeleteAllMembers(void* owner);
    bool MemberPassesFilter(bool apply) const;

    // --- competition and team files (competition_file.cpp) ---
    void FindCompetition(FixtRtnTypes mode, std::string_view key, std::int32_t& rec, bool& found, bool& fileEnd);
    void AddCompetition(bool add, std::int32_t& rec);
    void PutCompetition(std::int32_t rec);
    void DeleteCompetition(FixtRtnTypes mode, std::string_view key, std::int32_t rec, bool freeRecord);
    bool HasEntries() const;
    void ReadTeamRecord(FixtRtnTypes mode, std::string_view key, std::int32_t& rec, bool& found, bool& fileEnd);
    void PutTeamRecord(bool add, std::int32_t& rec);
    void DeleteTeamRecord(FixtRtnTypes mode, std::string_view key, std::int32_t rec, bool freeRecord);
    void RecountTeamTotals();
    // The entry fee of a row whose own fees are 0.
    double DefaultEntryFee(const persanmRec& row) const;
    void AddEntryTotals(int sign);
    // The same for entry row i (1..200) alone.
    void AddEntryTotalsOf(int i, int sign);
    void AddMemberEntryStats(int sign, std::uint8_t late, double fee);
    void RecountAndSortEntries(int sign);

    // --- the member of an entry (member_lookup.cpp) ---
    // The member an entry names: record `prec` when its names match the
    // entry's (upper-cased), else the member at the entry's name key when its
    // names match. True with the member in CurMedl and its number in rec;
    // false with CurMedl cleared (NewMedlRec): the caller writes its own
    // placeholder.
    bool FindEntryMember(const persanmRec& entry, std::int32_t& rec);
    // The two steps on their own: the search by name key, whatever its
    // names (true when a live member was reached), and the name test.
    bool SearchEntryMember(const persanmRec& entry, std::int32_t& rec);
    static bool NamesMatch(const MedlRec& medl, const persanmRec& entry);

private:
    using KeyPosition = KeyPathPosition;
    // Step 4 of storing a competition: a team record with rows stored (a new
    // one linked), an emptied one unlinked in the buffer and named in
    // toFree. FreeTeamStep frees it once the competition is stored without
    // the link (stored), or links it again in the buffer; it returns ok
    // and the status of the first failure.
    bool StoreTeamStep(std::int32_t& toFree);
    bool FreeTeamStep(std::int32_t toFree, bool stored, bool ok);
    KeyPosition medlPos_, anmPos_;
    // One entry row's fee (its own, else the default) added to the
    // competition's sums; the fee is returned.
    double AddRowFee(const persanmRec& row, int sign);

    // Message line := text, shown under the code.
    bool Message(int code, std::string_view text);
    void RefreshInfoCounts();
    // Rewrites club n from CurInfo, only when CurInfo and stored club n are
    // both live records. The club file must be open.
    bool PutInfoChecked(std::int32_t n);
    void CloseBlockQuiet(FileBlockPtr& fb);
    // Closes the member file and the season's files when it is open.
    void CloseMemberFile();
    bool BuffersReady() const { return CurInfo && CurMedl && CurAnm && CurLag; }
    void ReportOpenFailure(std::string_view set);

    // A member taken out for a change (key and fee count out, record kept)
    // and what it was, so that the change counts for both steps or neither.
    std::int32_t changeRec_ = 0;
    // The sets DeleteClubFiles deleted and those it could not.
    std::string deletedSets_, failedSets_;
    std::unique_ptr<MedlRec> changeOld_;
    // A competition whose key was taken out for a change.
    std::int32_t changeAnmRec_ = 0;
};

// The one club data context of the program (nullptr until installed).
ClubData* InstalledClubData();
void InstallClubData(ClubData* club);
