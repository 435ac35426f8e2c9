// The club data context: names of the file sets, start and end, the club
// file, the selection of clubs and seasons, the rings and the list filters.
#include "club/club_data.h"
#include "club/file_care.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/codepage.h"
#include "base/text.h"
#include "club/convert.h"
#include "club/defaults.h"
#include "storage/file_layer.h"
#include "storage/file_names.h"
#include "storage/isam_status.h"

namespace {

// The pointer does not own the club. The destructor clears it when it still points at the dying
// object, so InstalledClubData never returns a club already destroyed that way.
ClubData* g_installed = nullptr;

// The number of a key text ("03" gives 3); 0 when it is no number.
int NumberOf(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    // Nine digits at most give 999999999, which fits an int; longer text counts as no number. The
    // 0 is refused by ReadInfoRec, since club numbers begin at 1.
    if (s.empty() || s.size() > 9) return 0;
    int n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

// Clears the raw bytes, so it suits only plain records without members that manage memory.
template <typename R>
void ZeroRecord(R& r) { std::memset(static_cast<void*>(&r), 0, sizeof r); }

// The ring operation shared by the three record kinds.
template <typename R>
void CacheInto(StateBlock& state, RecordRing<R>& ring, const R& current, std::int32_t n) {
    // state[2] is the slot filled last and state[3] to state[7] are the record numbers held in
    // slots 1 to 5. A number already held is refreshed in its own slot, so the ring never keeps a
    // stale second copy of it.
    int chosen = 0;
    for (int s = 1; s <= 5; ++s)
        if (state[2 + s] == n) chosen = s;
    // A new number takes the slot after the last one, and 5 is followed by 1, so the oldest
    // filling is overwritten. The number -1 stands for no stored record and takes a new slot even
    // if another -1 is there.
    if (chosen == 0 || n == -1) {
        int pos = state[2] + 1;
        if (pos > 5) pos = 1;
        state[2] = pos;
        chosen = pos;
    }
    state[2 + chosen] = n;
    ring[chosen] = current;
}

} // namespace

ClubData* InstalledClubData() { return g_installed; }
void InstallClubData(ClubData* club) { g_installed = club; }

ClubData::ClubData(ClubServices& s) : services(s) {}

// A caller that wants the club record saved must run CloseDatabaseFiles or EndClubData first.
ClubData::~ClubData() {
    // Whatever is still open is closed; nothing is written back here.
    CloseBlockQuiet(AnmFile);
    CloseBlockQuiet(LagFile);
    CloseBlockQuiet(MedlFile);
    CloseBlockQuiet(InfoFile);
    if (g_installed == this) g_installed = nullptr;
}

// Closes a file without disturbing the engine's status, so the result of the step before the close
// is still there for the caller. Null is accepted, and the pointer is null afterwards, so a second
// call does nothing.
void ClubData::CloseBlockQuiet(FileBlockPtr& fb) {
    if (!fb) return;
    const IsamStatusSnapshot keep = IsamStatusSnapshot::Take();
    CloseFileBlock(fb);
    fb = nullptr;
    keep.Restore();
}

// The text must be set before the line is shown. The result is the user's answer where the code
// asks a question, as in RemoveDatabase.
bool ClubData::Message(int code, std::string_view text) {
    services.SetMessageLine(text);
    return services.ShowMessageLine(code);
}

// --- names ---

std::string ClubData::FileSetName(std::string_view base) const {
    // Without a data folder the name stays relative. The folders "data" and "data/" both turn
    // "Medl01" into "data/Medl01".
    if (CurrentDataDir.empty()) return std::string(base);
    std::string r = CurrentDataDir;
    if (r.back() != '/') r += '/';
    r += base;
    return r;
}

// Two digits keep the set names regular: season 2 of club 3 has the competitions in "Anm0203",
// season first and club last.
std::string ClubData::ClubDigits() const { return ZeroPadInt(InfoState[1], 2); }

std::string ClubData::SeasonDigits() const { return ZeroPadInt(CurInfo ? CurInfo->anmval : 0, 2); }

bool RecordFileOfSetPresent(std::string_view set) {
    // Asked of the file layer, which also finds a name spelt in another case
    // (a data folder copied from another system). A file that another
    // process holds is there all the same.
    const std::string name = ForceExtension(set, ExtData);
    int handle = -1;
    const int err = CurrentFileLayer().Open(name, handle);
    if (err == 0) {
        // The file was opened only to see whether it is there, so the handle is given back at
        // once.
        CurrentFileLayer().Close(handle);
        return true;
    }
    // Any other error counts as present. OpenSeasonFiles creates a set only when this says absent,
    // so a doubtful answer must not lead to a new file over existing data.
    return err != WinFileNotFound && err != WinPathNotFound;
}

bool ClubData::RecordFilePresent(std::string_view base) const { return RecordFileOfSetPresent(FileSetName(base)); }

// --- new records ---

void ClubData::NewInfoRec() {
    ::NewInfoRec(*CurInfo);
    // Number 0 means that the blank record belongs to no stored club, so CloseDatabaseFiles has no
    // slot to write it to.
    InfoState[1] = 0;
}

void ClubData::NewMedlRec() {
    ::NewMedlRec(*CurMedl);
    MedlState[1] = 0;
}

void ClubData::NewAnmRec() {
    ::NewAnmRec(*CurAnm, *CurInfo, services.Now().year);
    // The entry record is blanked along with the competition it belongs to.
    AnmState[1] = 0;
    NewLagRec();
}

void ClubData::NewLagRec() { ::NewLagRec(*CurLag); }

// --- start and end ---

bool ClubData::AllocateRecordBuffers() {
    CurrentDataDir = services.StoredDataDir();

    IsamStarted = services.StartIsam();
    // A failed start is told but does not stop the allocation. IsamStarted stays false, and
    // FreeRecordBuffers then leaves the engine alone.
    if (!IsamStarted) Message(201, services.MsgText(IsamError));

    // Tells which record kind found no room and asks the program to exit. It returns false so that
    // each caller can pass the failure on in one statement.
    auto shortage = [&](std::string_view what, bool withSize) {
        std::string text = "Minnet slut vid allokering av \"" + std::string(what) + "\"";
        if (withSize)
            text += " " + BlankPadInt(static_cast<long long>(sizeof(AnmRec)), 5) + " x3 " +
                    BlankPadReal2(static_cast<double>(services.AvailPhysMem()), 5);
        Message(201, text);
        services.Exit(8);
        return false;
    };
    // The record kind being allocated, so that a failed allocation names it.
    const char* kind = "AnmRec";
    try {
        // Six records are asked for: the current one and the five slots of its ring.
        if (!services.MemoryAvailable(6 * static_cast<std::int64_t>(sizeof(AnmRec)))) return shortage(kind, true);
        CurAnm = std::make_unique<AnmRec>();
        AnmCache = std::make_unique<RecordRing<AnmRec>>();
        kind = "MedlRec";
        if (!services.MemoryAvailable(6 * static_cast<std::int64_t>(sizeof(MedlRec)))) return shortage(kind, false);
        CurMedl = std::make_unique<MedlRec>();
        MedlCache = std::make_unique<RecordRing<MedlRec>>();
        kind = "InfoRec";
        // Two records here, the current club and its saved copy, because clubs have no ring.
        if (!services.MemoryAvailable(2 * static_cast<std::int64_t>(sizeof(InfoRec)))) return shortage(kind, false);
        CurInfo = std::make_unique<InfoRec>();
        InfoSaved = std::make_unique<InfoRec>();
        kind = "LagRec";
        if (!services.MemoryAvailable(6 * static_cast<std::int64_t>(sizeof(LagRec)))) return shortage(kind, false);
        CurLag = std::make_unique<LagRec>();
        LagCache = std::make_unique<RecordRing<LagRec>>();
    } catch (const std::bad_alloc&) {
        return shortage(kind, std::string_view(kind) == "AnmRec");
    }

    // All key specifications start at zero. Only members and competitions get a key path, matching
    // the key count 1 given when their files are created; clubs and entries are created with 0
    // keys and reached by record number.
    std::memset(&InfoKeys, 0, sizeof InfoKeys);
    std::memset(&MedlKeys, 0, sizeof MedlKeys);
    std::memset(&AnmKeys, 0, sizeof AnmKeys);
    std::memset(&LagKeys, 0, sizeof LagKeys);
    MedlKeys.forPath(1) = {30, 1};
    AnmKeys.forPath(1) = {18, 1};

    // Cleared states mean no current record and no record number in any ring slot.
    InfoState.Clear();
    MedlState.Clear();
    AnmState.Clear();
    LagState.Clear();
    return true;
}

// Drops the records without saving them. CloseDatabaseFiles writes from CurInfo, so it has to run
// before this, as EndClubData does.
void ClubData::FreeRecordBuffers() {
    MedlCache.reset();
    AnmCache.reset();
    LagCache.reset();
    CurLag.reset();
    InfoSaved.reset();
    CurInfo.reset();
    CurMedl.reset();
    CurAnm.reset();
    if (IsamStarted) {
        // The engine closes whatever is still open; no handle outlives it.
        services.ExitIsam();
        // With null pointers the destructor finds nothing to close and does not touch handles of a
        // stopped engine.
        InfoFile = MedlFile = AnmFile = LagFile = nullptr;
        MedlFileOpen = false;
        SeasonFilesOpen = false;
    }
    // A second call then does not stop the engine again.
    IsamStarted = false;
    services.StoreDataDir(CurrentDataDir);
}

// The order matters: the buffers must exist before the club file is looked at, and OpenInfoFile
// sets the presence flag and the length that ReopenLastDatabase tests.
bool ClubData::StartClubData() {
    if (!AllocateRecordBuffers()) return false;
    OpenInfoFile();
    ReopenLastDatabase();
    // Each ring gets the current record under -1, which matches no stored record number.
    CacheAnmRec(-1);
    CacheMedlRec(-1);
    CacheLagRec(-1);
    *InfoSaved = *CurInfo;
    return true;
}

void ClubData::EndClubData() {
    // After a failed allocation there is no club record to save, so only the freeing is done.
    if (BuffersReady()) {
        CloseDatabaseFiles();
        ConfirmFilesClosed();
    }
    FreeRecordBuffers();
}

// The club file must be open here. The length includes record 0, which holds no club, so the
// highest club number is InfoFileLen - 1.
void ClubData::RefreshInfoCounts() {
    InfoFileLen = FileLen(InfoFile);
    InfoUsedRecs = UsedRecs(InfoFile);
}

void ClubData::OpenInfoFile() {
    // A rebuild cut off here is finished (or undone) before the data are used.
    FinishInterruptedRebuild(*this);
    // Only a look at the file: the counts are taken and it is closed again, and later methods open
    // it for each use. The flag remembers that it was found.
    InfoFilePresent = false;
    OpenFileBlock(InfoFile, FileSetName(InfoFileBase), static_cast<int>(InfoRecLen));
    if (IsamSuccess) {
        RefreshInfoCounts();
        CloseBlockQuiet(InfoFile);
        InfoFilePresent = true;
        Message(31, Ansi("Filerna öppna...."));
    } else {
        InfoFile = nullptr;
        InfoFileLen = 0;
        InfoUsedRecs = 0;
        Message(7, "Datafiler saknas/ ej i aktuellt bibliotek");
    }
    // No club is selected after this; SwitchDatabase has to choose one.
    if (CurInfo) NewInfoRec();
}

void ClubData::ConfirmFilesClosed() {
    if (InfoFilePresent) {
        Message(33, Ansi("Filerna stängda.."));
        // Clearing the flag keeps the message from coming twice. It also makes SwitchDatabase and
        // OpenMemberFile do nothing until OpenInfoFile has found the club file again.
        InfoFilePresent = false;
    }
}

// --- club file ---

bool ClubData::PutInfoChecked(std::int32_t n) {
    // A deleted club slot carries the engine's free-chain mark: writing it
    // over a live club, or a live club over a free slot, would break both.
    if (CurInfo->DataStatus != 0) return false;
    // With a file length of 4 the clubs are 1 to 3.
    if (n < 1 || n > FileLen(InfoFile) - 1) return false;
    // The slot is read into its own buffer, because CurInfo holds the changes about to be written.
    auto stored = std::make_unique<InfoRec>();
    GetRec(InfoFile, n, stored.get());
    if (!IsamSuccess) return false;
    if (stored->DataStatus != 0) {
        // The read itself succeeded, so the error is set by hand; otherwise a caller looking at
        // the engine's status would take the refusal for a success.
        IsamSetError(IsamErrPutRecRef);
        return false;
    }
    // The file holds the text in the OEM code page. CurInfo is converted in place for the write
    // and converted back whether or not the write succeeded, so the rest of the program never sees
    // OEM text.
    InfoRecToOem(*CurInfo);
    PutRec(InfoFile, n, CurInfo.get());
    InfoRecFromOem(*CurInfo);
    return IsamSuccess;
}

// Finds a club by number and makes it current. Find and search take the number from the key, next
// takes the one after the current club, and RcRtn uses n as passed in. On failure n comes back as
// 0 and InfoState[1] is unchanged.
void ClubData::ReadInfoRec(FixtRtnTypes mode, std::string_view key, std::int32_t& n, bool& found, bool& fileEnd) {
    found = false;
    fileEnd = true;
    OpenFileBlock(InfoFile, FileSetName(InfoFileBase), static_cast<int>(InfoRecLen));
    if (!IsamSuccess) {
        InfoFile = nullptr;
        n = 0;
        return;
    }
    const std::int32_t last = FileLen(InfoFile) - 1;
    switch (mode) {
        case FindRtn:
        case SearchRtn: n = NumberOf(key); break;
        case NextRtn: n = InfoState[1] + 1; break;
        // Number 0 is out of range, so nothing is read and the caller gets not found.
        case ClearRtn: n = 0; break;
        default: break;
    }
    found = n >= 1 && n <= last;
    if (found) {
        // A failed read leaves the current club record as it was.
        auto read = std::make_unique<InfoRec>();
        GetRec(InfoFile, n, read.get());
        found = IsamSuccess;
        if (found) {
            *CurInfo = *read;
            *InfoSaved = *read;
            InfoRecFromOem(*CurInfo);
            // A deleted club is loaded but not found, and does not become the selected number. Its
            // nonzero DataStatus makes PutInfoChecked refuse to write it.
            found = CurInfo->DataStatus == 0;
            if (found) InfoState[1] = n;
        }
    }
    fileEnd = !found;
    // The caller should see how the read went, not how the close went.
    const IsamStatusSnapshot keep = IsamStatusSnapshot::Take();
    RefreshInfoCounts();
    CloseFileBlock(InfoFile);
    InfoFile = nullptr;
    keep.Restore();
    if (!found) n = 0;
}

void ClubData::WriteInfoRec(bool add, std::int32_t& n) {
    OpenFileBlock(InfoFile, FileSetName(InfoFileBase), static_cast<int>(InfoRecLen));
    if (!IsamSuccess) {
        InfoFile = nullptr;
        return;
    }
    bool ok = true;
    if (add) {
        InfoRecToOem(*CurInfo);
        // Zero marks the slot as live.
        CurInfo->DataStatus = 0;
        std::int32_t added = 0;
        AddRec(InfoFile, added, CurInfo.get());
        ok = IsamSuccess;
        if (ok) {
            n = added;
            // The record number is known only after AddRec, so the record is written a second time
            // with its own number in it: club 7 gets "07".
            CurInfo->Lnr = ZeroPadInt(n, 2);
            PutRec(InfoFile, n, CurInfo.get());
            ok = IsamSuccess;
        }
        InfoRecFromOem(*CurInfo);
    } else {
        ok = PutInfoChecked(n);
        // PutInfoChecked can refuse before it asks the engine anything. The error set here lets
        // callers see that refusal in the status too.
        if (!ok && IsamSuccess) IsamSetError(IsamErrPutRecRef);
    }
    const IsamStatusSnapshot keep = IsamStatusSnapshot::Take();
    RefreshInfoCounts();
    CloseFileBlock(InfoFile);
    InfoFile = nullptr;
    keep.Restore();
    if (ok) {
        // The club just written becomes the current one, also after an add.
        InfoState[1] = n;
        *InfoSaved = *CurInfo;
    }
}

void ClubData::FillDatabaseMenus(DatabaseMenu& selectMenu, DatabaseMenu& deleteMenu) {
    const int c0 = InfoState[1];
    int c = c0;
    // Both menus show the same entries. Index 0 is club 1, so the check mark compares i + 1 with
    // the selected club.
    auto setBoth = [&](int i, std::string caption, bool enabled) {
        for (DatabaseMenu* m : {&selectMenu, &deleteMenu}) {
            (*m)[static_cast<std::size_t>(i)].caption = caption;
            (*m)[static_cast<std::size_t>(i)].enabled = enabled;
            (*m)[static_cast<std::size_t>(i)].checked = (i + 1 == c0);
        }
    };
    if (!InfoFilePresent) {
        for (int i = 0; i < MaxClubs; ++i) setBoth(i, "vakant", false);
        return;
    }
    OpenFileBlock(InfoFile, FileSetName(InfoFileBase), static_cast<int>(InfoRecLen));
    if (!IsamSuccess) {
        InfoFile = nullptr;
        for (int i = 0; i < MaxClubs; ++i) setBoth(i, "vakant", false);
        return;
    }
    RefreshInfoCounts();
    // The current club is saved first, so that the menu shows a name changed since it was last
    // stored.
    if (c != 0 && CurInfo->DataStatus == 0) PutInfoChecked(c);

    // The captions are read into a buffer of their own, so that the current
    // club record is never replaced by another club's.
    auto rec = std::make_unique<InfoRec>();
    for (int i = 0; i < MaxClubs; ++i) {
        // With InfoFileLen 4, indexes 0 to 2 have a record and the others are vacant.
        if (i + 1 <= InfoFileLen - 1) {
            GetRec(InfoFile, i + 1, rec.get());
            if (!IsamSuccess) {
                setBoth(i, "vakant", false);
            } else {
                InfoRecFromOem(*rec);
                if (rec->DataStatus != 0)
                    setBoth(i, "raderad", false);
                else
                    setBoth(i, rec->Klubb.str(), true);
            }
        } else {
            setBoth(i, "vakant", false);
        }
    }
    // The selected club is read again. If its slot has been deleted the selection falls to 0; if
    // the read fails, both the record and the selection stay.
    if (c != 0) {
        GetRec(InfoFile, c, rec.get());
        if (IsamSuccess) {
            InfoRecFromOem(*rec);
            if (rec->DataStatus != 0)
                c = 0;
            else
                *CurInfo = *rec;
        }
    }
    CloseBlockQuiet(InfoFile);
    InfoState[1] = c;
}

void ClubData::RemoveDatabase(int n, bool confirm) {
    // Refused while a member file is open, since its files are about to be deleted.
    if (!InfoFilePresent || MedlFileOpen || n < 1 || n > InfoFileLen - 1 || !confirm) return;
    // Set before anything is deleted, because DeleteFileSet takes the club digits of the file
    // names from here.
    InfoState[1] = n;
    std::int32_t r = n;
    bool found = false, fileEnd = true;
    ReadInfoRec(RcRtn, "", r, found, fileEnd);
    if (!found) {
        InfoState[1] = 0;
        return;
    }
    // A refusal leaves the files alone and club n selected, with its record in CurInfo.
    if (!Message(101, "ZLDataBas: " + CurInfo->Klubb.str() + " raderas ")) return;
    // The files go before the club's slot is freed, while InfoState[1] still names them.
    DeleteClubFiles();
    OpenFileBlock(InfoFile, FileSetName(InfoFileBase), static_cast<int>(InfoRecLen));
    if (IsamSuccess) {
        DeleteRec(InfoFile, n);
        const IsamStatusSnapshot keep = IsamStatusSnapshot::Take();
        RefreshInfoCounts();
        CloseFileBlock(InfoFile);
        keep.Restore();
    }
    InfoFile = nullptr;
    InfoState[1] = 0;
}

// The prefix comes without the club number: "Anm02" for club 3 deletes the set "Anm0203". The
// outcome is gathered for the closing message of DeleteClubFiles.
void ClubData::DeleteFileSet(std::string_view prefix) {
    const std::string set = std::string(prefix) + ClubDigits();
    DeleteFileBlock(FileSetName(set));
    if (IsamSuccess) {
        deletedSets_ += "\"" + set + "\" ";
        if (deletedSets_.size() > 160) deletedSets_.resize(160);
    } else {
        const std::string text = "Filerna \"" + set + "\" kunde inta raderas!";
        failedSets_ += text + " ";
        Message(1, text);
    }
}

void ClubData::DeleteClubFiles() {
    deletedSets_.clear();
    failedSets_.clear();
    DeleteFileSet("Medl");
    for (int s = 1; s <= MaxSeasons; ++s) {
        const std::string ss = ZeroPadInt(s, 2);
        // Every season number is tried, since the club record does not say here which seasons have
        // files.
        if (RecordFilePresent("Anm" + ss + ClubDigits())) DeleteFileSet("Anm" + ss);
        if (RecordFilePresent("Lag" + ss + ClubDigits())) DeleteFileSet("Lag" + ss);
    }
    // A set that could not be deleted is named first: the list of the
    // deleted ones must not hide it.
    std::string text = failedSets_ + deletedSets_;
    if (text.size() > 160) text.resize(160);
    Message(1, text);
}

// --- member and season files ---

void ClubData::SwitchDatabase(int n) {
    if (!InfoFilePresent) {
        services.SetRememberedClub(0);
        return;
    }
    // Closing writes the old club's record from CurInfo, so it must happen before ReadInfoRec
    // replaces that record.
    if (MedlFileOpen) CloseDatabaseFiles();
    std::int32_t r = n;
    bool found = false, fileEnd = true;
    ReadInfoRec(RcRtn, "", r, found, fileEnd);
    // Either n or 0. With 0, OpenMemberFile returns at once and no club is open.
    InfoState[1] = r;
    if (r == 0) services.SetRememberedClub(0);  // gone or deleted: not asked for again
    OpenMemberFile();
}

void ClubData::ReopenLastDatabase() {
    const int n = services.RememberedClub();
    if (n > 0 && n <= InfoFileLen && InfoFilePresent)
        SwitchDatabase(n);
    else
        services.SetRememberedClub(0);
}

// Closes the season files along with the members. Unlike CloseDatabaseFiles it does not save the
// club record.
void ClubData::CloseMemberFile() {
    if (!MedlFileOpen) return;
    CloseSeasonFiles();
    CloseBlockQuiet(MedlFile);
    MedlFileOpen = false;
}

void ClubData::OpenMemberFile() {
    if (!InfoFilePresent || InfoState[1] == 0) return;
    // A member file still open is closed first: opened a second time, the
    // first handle would never be closed.
    CloseMemberFile();
    if (RebuildHoldsClub(CurrentDataDir, InfoState[1])) {
        // Its sets may stand aside: the club is not opened on a part of them.
        Message(1, Ansi("Klubben öppnas ej: ett indexbygge är ej avslutat (filetmp i databiblioteket)."));
        NewMedlRec();
        return;
    }
    OpenFileBlock(MedlFile, FileSetName("Medl" + ClubDigits()), static_cast<int>(MedlRecLen));
    MedlFileOpen = IsamSuccess;
    if (!MedlFileOpen) MedlFile = nullptr;
    // Only a club whose member file opened is remembered for the next start.
    services.SetRememberedClub(MedlFileOpen ? InfoState[1] : 0);
    // Missing season files are not created here; the season is then deselected.
    if (MedlFileOpen) OpenSeasonFiles(false);
    NewMedlRec();
}

void ClubData::CreateMemberFile() {
    if (!InfoFilePresent || InfoState[1] == 0) return;
    // The sets below are deleted and created anew, so none of them may be open.
    CloseMemberFile();
    // A new club must not inherit the competitions of an earlier club of the
    // same number, whose entries point at other members.
    for (int s = 1; s <= MaxSeasons; ++s) {
        const std::string ss = ZeroPadInt(s, 2);
        for (const char* kind : {"Anm", "Lag"}) {
            const std::string set = kind + ss + ClubDigits();
            if (!RecordFilePresent(set)) continue;
            DeleteFileBlock(FileSetName(set));
            // The creation stops at the first set that cannot be deleted, before a member file
            // exists that could be joined with old competitions.
            if (!IsamSuccess) {
                const IsamStatusSnapshot keep = IsamStatusSnapshot::Take();
                Message(201, "Filerna \"" + set + "\" kunde inta raderas! " + services.MsgText(keep.error));
                keep.Restore();
                return;
            }
        }
    }
    CreateFileBlock(FileSetName("Medl" + ClubDigits()), static_cast<int>(sizeof(MedlRec)), 1, MedlKeys);
    if (!IsamSuccess) return;
    OpenMemberFile();
}

// Saves the engine's status around the message, because the caller's caller may still want the
// reason of the failed open.
void ClubData::ReportOpenFailure(std::string_view set) {
    const IsamStatusSnapshot keep = IsamStatusSnapshot::Take();
    Message(201, "Filerna \"" + std::string(set) + "\" kan ej " + Ansi("öppnas") + "! " + services.MsgText(keep.error));
    keep.Restore();
}

void ClubData::OpenSeasonFiles(bool create) {
    if (CurInfo->anmval <= 0) return;
    if (SeasonFilesOpen) CloseSeasonFiles();
    // A season belongs to a selected club: without one its files would be
    // made under club number 00, which no club owns.
    if (CurInfo->anmval > MaxSeasons || InfoState[1] < 1 || !MedlFileOpen) {
        // A season number without open files would mislead later calls, so it is reset.
        CurInfo->anmval = 0;
        return;
    }
    const std::string anmSet = "Anm" + SeasonDigits() + ClubDigits();
    const std::string lagSet = "Lag" + SeasonDigits() + ClubDigits();

    // Opens a set, or creates it when asked and only when its record file is
    // absent: a set that exists but does not open (held elsewhere, a failed
    // repair) is reported and never created anew over its data.
    auto openSet = [&](FileBlockPtr& fb, const std::string& set, int recLen, int keys, const KeyPathSpecs& specs,
                       bool clearStats) {
        OpenFileBlock(fb, FileSetName(set), recLen);
        if (IsamSuccess) return true;
        fb = nullptr;
        if (RecordFilePresent(set)) {
            ReportOpenFailure(set);
            return false;
        }
        if (!create) return false;
        // A new competition file starts with empty statistics for its season, in categories 0 to
        // MaxFeeCategories. The entry file passes false, so it does not clear them.
        if (clearStats)
            for (int c = 0; c <= MaxFeeCategories; ++c)
                ZeroRecord(CurInfo->CategoryAnm[CurInfo->anmval][c]);
        CreateFileBlock(FileSetName(set), recLen, keys, specs);
        if (!IsamSuccess) return false;
        // The set is opened in a separate step after its creation, which fills in no handle.
        OpenFileBlock(fb, FileSetName(set), recLen);
        if (!IsamSuccess) {
            fb = nullptr;
            return false;
        }
        return true;
    };

    SeasonFilesOpen = openSet(AnmFile, anmSet, static_cast<int>(sizeof(AnmRec)), 1, AnmKeys, true);
    if (SeasonFilesOpen) {
        SeasonFilesOpen = openSet(LagFile, lagSet, static_cast<int>(sizeof(LagRec)), 0, LagKeys, false);
        // Competitions and entries are open together or not at all. The quiet close keeps the
        // error of the entry file.
        if (!SeasonFilesOpen) CloseBlockQuiet(AnmFile);
    }
    NewAnmRec();
    NewLagRec();
    // After this a nonzero season number means that its files are open.
    if (!SeasonFilesOpen) CurInfo->anmval = 0;
}

void ClubData::CloseSeasonFiles() {
    if (!SeasonFilesOpen) return;
    CloseFileBlock(AnmFile);
    AnmFile = nullptr;
    // The second file is closed even when closing the first failed, and the first failure is the
    // one reported.
    const IsamStatusSnapshot first = IsamStatusSnapshot::Take();
    CloseFileBlock(LagFile);
    LagFile = nullptr;
    if (!first.success) first.Restore();
    SeasonFilesOpen = false;
}

// Saves the club record, then closes members and season. Without an open member file nothing is
// saved. InfoState[1] is kept, so the club remains selected.
void ClubData::CloseDatabaseFiles() {
    if (!MedlFileOpen) return;
    OpenFileBlock(InfoFile, FileSetName(InfoFileBase), static_cast<int>(InfoRecLen));
    if (IsamSuccess) {
        const int c = InfoState[1];
        // No selected club or a deleted one is passed over silently; only a refused or failed
        // write is told. The files are closed in either case.
        if (c != 0 && CurInfo->DataStatus == 0 && !PutInfoChecked(c)) {
            const IsamStatusSnapshot keep = IsamStatusSnapshot::Take();
            Message(201, "Klubbposten kunde ej sparas! " + services.MsgText(keep.error));
            keep.Restore();
        }
        // Keeps a failed save visible after the club file is closed.
        const IsamStatusSnapshot keep = IsamStatusSnapshot::Take();
        RefreshInfoCounts();
        CloseFileBlock(InfoFile);
        keep.Restore();
    } else {
        const IsamStatusSnapshot keep = IsamStatusSnapshot::Take();
        Message(201, "Klubbposten kunde ej sparas! " + services.MsgText(keep.error));
        keep.Restore();
    }
    InfoFile = nullptr;
    CloseBlockQuiet(MedlFile);
    MedlFileOpen = false;
    CloseSeasonFiles();
}

// --- rings and filters ---

void ClubData::CacheMedlRec(std::int32_t n) { CacheInto(MedlState, *MedlCache, *CurMedl, n); }
void ClubData::CacheAnmRec(std::int32_t n) { CacheInto(AnmState, *AnmCache, *CurAnm, n); }
void ClubData::CacheLagRec(std::int32_t n) { CacheInto(LagState, *LagCache, *CurLag, n); }

// Puts the club's filters and sorting aside and sets neutral ones for a list. There is one place
// to keep them, so a second call before RestoreListFilter would replace the user's choice with the
// neutral values.
void ClubData::SaveListFilter(int mode) {
    InfoRec& info = *CurInfo;
    for (int c = 1; c <= MaxFeeCategories; ++c) SavedListFilter.categoryFilter[c] = info.Category[c].filter;
    SavedListFilter.xfilter = info.xfilter;
    SavedListFilter.persfilter = info.persfilter;
    SavedListFilter.SortOrdn = info.SortOrdn;
    SavedListFilter.SortO = info.SortO;

    info.SortO = true;
    info.persfilter.clear();
    for (int c = 1; c <= MaxFeeCategories; ++c) info.Category[c].filter = false;
    for (int k = 1; k <= 5; ++k) info.xfilter[k] = false;
    // Modes 1 and 2 also clear the sort order; other modes keep the club's own.
    if (mode == 1 || mode == 2)
        for (int k = 1; k <= 10; ++k) info.SortOrdn[k] = 0;
}

// Must run before the club record is next written, because the neutral values stand in CurInfo
// itself and would be stored with it.
void ClubData::RestoreListFilter() {
    InfoRec& info = *CurInfo;
    for (int c = 1; c <= MaxFeeCategories; ++c) info.Category[c].filter = SavedListFilter.categoryFilter[c];
    info.xfilter = SavedListFilter.xfilter;
    info.persfilter = SavedListFilter.persfilter;
    info.SortOrdn = SavedListFilter.SortOrdn;
    info.SortO = SavedListFilter.SortO;
}
