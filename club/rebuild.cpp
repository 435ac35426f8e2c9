// The index rebuild: each file set of the current club is moved aside,
// created anew and every record of the old set is added again, the member
// references of the entries renumbered to the rebuilt member file. A set
// whose rebuild fails part-way is put back under its own names and the
// rebuild stops there, so no data are lost and no later set is renumbered
// against a member file that was not rebuilt.
#include <memory>
#include <numeric>
#include <set>

#include "base/codepage.h"
#include "base/text.h"
#include "club/club_data.h"
#include "club/convert.h"
#include "club/file_care.h"
#include "storage/file_block.h"
#include "storage/isam.h"
#include "storage/file_layer.h"
#include "storage/file_names.h"
#include "storage/isam_status.h"

namespace {

constexpr std::string_view TempBase = "filetmp";

std::string Leaf(const std::string& name) {
    const auto slash = name.find_last_of('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

void CloseQuiet(FileBlockPtr& fb) {
    if (!fb) return;
    const IsamStatusSnapshot keep = IsamStatusSnapshot::Take();
    CloseFileBlock(fb);
    fb = nullptr;
    keep.Restore();
}

// The message of a failed rebuild step: 518 + name + 519, and the engine's
// reason when there is one.
void RebuildFailed(ClubData& club, std::string_view name) {
    std::string text = club.services.MsgText(518) + std::string(name) + club.services.MsgText(519);
    if (!IsamSuccess && IsamError != 0) text += club.services.MsgText(IsamError);
    Say(club, 201, text);
}

// Renumbers the member references of every entry row (empty rows between
// entries do not end it). References beyond the table name no member of the
// old file and are kept. True when a row changed.
bool RenumberEntries(AnmRec& anm, const std::vector<std::int32_t>& table) {
    bool changed = false;
    for (int j = 1; j <= MaxEntries; ++j) {
        persanmRec& row = anm.persAnm[j];
        const std::int32_t p = row.prec;
        if (p < 1 || static_cast<std::size_t>(p) >= table.size()) continue;
        if (table[static_cast<std::size_t>(p)] != p) {
            row.prec = static_cast<std::int16_t>(table[static_cast<std::size_t>(p)]);
            changed = true;
        }
    }
    return changed;
}

bool IsIdentity(const std::vector<std::int32_t>& table) {
    for (std::size_t k = 0; k < table.size(); ++k)
        if (table[k] != static_cast<std::int32_t>(k)) return false;
    return true;
}

class Rebuild {
public:
    Rebuild(ClubData& club, int c) : club_(club), c_(c), nn_(ZeroPadInt(c, 2)) {}

    std::vector<std::int32_t> table;  // old member record number -> new one
    std::string summary;              // the last "indexerar" line
    bool failed = false;

    bool Members();
    bool Season(int s, std::int16_t selected);
    void FollowMembers(int stoppedAt);

private:
    bool ReadClub() {
        std::int32_t n = c_;
        bool found = false, fileEnd = false;
        club_.ReadInfoRec(RcRtn, "", n, found, fileEnd);
        return found;
    }
    bool WriteClub() {
        std::int32_t n = c_;
        club_.WriteInfoRec(false, n);
        return IsamSuccess;
    }
    void Announce(const std::string& name, std::int32_t last) {
        summary = club_.services.MsgText(520) + name + ".Dat" + " Recs:" + ZeroPadInt(last, 4);
        Say(club_, 1, summary);
    }
    bool Abandon(TempFileSet& tmp, const std::string& name) {
        failed = true;
        RebuildFailed(club_, name);
        leftAsItWas_ = tmp.PutBack(name);
        return false;
    }
    bool RenumberInPlace(const std::string& anm);

    ClubData& club_;
    bool leftAsItWas_ = false;  // the season that stopped the rebuild stands as it was
    int c_;
    std::string nn_;
};

bool Rebuild::Members() {
    const std::string name = "Medl" + nn_;
    TempFileSet tmp(club_);
    if (!tmp.MoveToTempFileSet(name, static_cast<int>(MedlRecLen))) {
        failed = true;
        return false;
    }
    table.resize(std::max<std::size_t>(1601, static_cast<std::size_t>(tmp.last) + 1));
    std::iota(table.begin(), table.end(), 0);

    CreateFileBlock(club_.FileSetName(name), static_cast<int>(MedlRecLen), 1, club_.MedlKeys);
    if (IsamSuccess) OpenFileBlock(club_.MedlFile, club_.FileSetName(name), static_cast<int>(MedlRecLen));
    if (!IsamSuccess) {
        club_.MedlFile = nullptr;
        return Abandon(tmp, name);
    }
    club_.MedlFileOpen = true;
    auto fail = [&] {
        CloseQuiet(club_.MedlFile);
        club_.MedlFileOpen = false;
        return Abandon(tmp, name);
    };
    if (!ReadClub()) return fail();
    for (int i = 0; i <= MaxFeeCategories; ++i) {
        club_.CurInfo->Category[i].Count = 0;
        club_.CurInfo->Category[i].sumavg = 0.0;
    }
    Announce(name, tmp.last);

    auto old = std::make_unique<MedlRec>();
    for (std::int32_t k = 1; k <= tmp.last; ++k) {
        GetRec(tmp.block, k, old.get());
        if (!IsamSuccess) return fail();
        if (old->DataStatus != 0) continue;
        *club_.CurMedl = *old;
        MedlRecFromOem(*club_.CurMedl);
        // A member that cannot be stored (the member limit included) stops
        // the rebuild: dropping the old set would lose it.
        std::int32_t fresh = 0;
        club_.AddMember(true, fresh);
        if (!IsamSuccess || fresh < 1) return fail();
        table[static_cast<std::size_t>(k)] = fresh;
        ++tmp.counter;
        club_.services.SetCounterLine(2, "Rec:" + BlankPadInt(fresh, 4) + " " + std::string(club_.CurMedl->Lnr.view()));
    }
    if (!WriteClub()) return fail();
    CloseFileBlock(club_.MedlFile);
    club_.MedlFile = nullptr;
    club_.MedlFileOpen = false;
    if (!IsamSuccess) return Abandon(tmp, name);
    tmp.DropTempFileSet(name);
    return true;
}

bool Rebuild::RenumberInPlace(const std::string& anm) {
    FileBlockPtr fb = nullptr;
    OpenFileBlock(fb, club_.FileSetName(anm), static_cast<int>(AnmRecLen));
    if (!IsamSuccess) return false;
    auto rec = std::make_unique<AnmRec>();
    const std::int32_t last = FileLen(fb) - 1;
    bool ok = IsamSuccess;
    for (std::int32_t k = 1; ok && k <= last; ++k) {
        GetRec(fb, k, rec.get());
        ok = IsamSuccess;
        if (ok && rec->DataStatus == 0 && RenumberEntries(*rec, table)) {
            PutRec(fb, k, rec.get());
            ok = IsamSuccess;
        }
    }
    CloseQuiet(fb);
    return ok;
}

bool Rebuild::Season(int s, std::int16_t selected) {
    const std::string ss = ZeroPadInt(s, 2);
    const std::string anm = "Anm" + ss + nn_;
    const std::string lag = "Lag" + ss + nn_;
    leftAsItWas_ = false;
    if (!club_.RecordFilePresent(anm)) return true;

    // Without its team file every team link would look dangling and be
    // dropped: such a season keeps its files, and only its member
    // references follow the rebuilt member file.
    OpenFileBlock(club_.LagFile, club_.FileSetName(lag), static_cast<int>(LagRecLen));
    if (!IsamSuccess) {
        club_.LagFile = nullptr;
        std::string text = "Filen \"" + lag + Ansi("\" kan ej öppnas: \"") + anm + "\" indexeras ej";
        if (!IsIdentity(table)) {
            if (RenumberInPlace(anm)) {
                text += Ansi(", medlemsnumren är uppdaterade.");
            } else {
                failed = true;
                Say(club_, 201, text + Ansi(", medlemsnumren kunde ej uppdateras!"));
                return false;
            }
        }
        Say(club_, 201, text);
        return true;
    }

    TempFileSet tmp(club_);
    if (!tmp.MoveToTempFileSet(anm, static_cast<int>(AnmRecLen))) {
        CloseQuiet(club_.LagFile);
        failed = true;
        leftAsItWas_ = !tmp.HoldsMovedFiles();
        return false;
    }
    CreateFileBlock(club_.FileSetName(anm), static_cast<int>(AnmRecLen), 1, club_.AnmKeys);
    if (IsamSuccess) OpenFileBlock(club_.AnmFile, club_.FileSetName(anm), static_cast<int>(AnmRecLen));
    if (!IsamSuccess) {
        club_.AnmFile = nullptr;
        CloseQuiet(club_.LagFile);
        return Abandon(tmp, anm);
    }
    club_.SeasonFilesOpen = true;
    auto fail = [&] {
        CloseQuiet(club_.AnmFile);
        CloseQuiet(club_.LagFile);
        club_.SeasonFilesOpen = false;
        return Abandon(tmp, anm);
    };
    if (!ReadClub()) return fail();
    club_.CurInfo->anmval = static_cast<std::int16_t>(s);
    Announce(anm, tmp.last);

    const std::int32_t teamLast = FileLen(club_.LagFile) - 1;
    std::set<std::int32_t> emptyTeams;  // team records without rows in use
    auto old = std::make_unique<AnmRec>();
    for (std::int32_t k = 1; k <= tmp.last; ++k) {
        GetRec(tmp.block, k, old.get());
        if (!IsamSuccess) return fail();
        if (old->DataStatus != 0) continue;
        AnmRec& cur = *club_.CurAnm;
        cur = *old;
        AnmRecFromOem(cur);

        // The team link as a read of the competition checks it.
        const std::int32_t link = cur.laganm;
        if (link < 1) {
            club_.NewLagRec();
        } else {
            std::int32_t rec = link;
            bool found = false, fileEnd = false;
            club_.ReadTeamRecord(RcRtn, "", rec, found, fileEnd);
            if (!found) {
                // A team record that is there but cannot be read is no reason to drop the link.
                if (!IsamSuccess && link <= teamLast) return fail();
                club_.NewLagRec();
                cur.laganm = 0;
            } else if (club_.CurLag->L[0].antal == 0) {
                // Freed once the season is rebuilt: a set put back still
                // links it, and must not find its slot given to another.
                emptyTeams.insert(link);
                club_.NewLagRec();
                cur.laganm = 0;
            }
        }
        RenumberEntries(cur, table);

        std::int32_t fresh = 0;
        club_.AddCompetition(true, fresh);
        if (!IsamSuccess || fresh < 1) return fail();
        ++tmp.counter;
        club_.services.SetCounterLine(2, "Rec:" + BlankPadInt(fresh, 4) + " " + std::string(cur.Dag.view()) + " " +
                                             std::string(cur.tDatum.view()));
    }
    // The season selected before the rebuild stays selected.
    club_.CurInfo->anmval = selected;
    if (!WriteClub()) return fail();
    CloseFileBlock(club_.AnmFile);
    club_.AnmFile = nullptr;
    const bool closed = IsamSuccess;
    if (closed) {
        // No competition links them any more; one that cannot be freed
        // only keeps its slot.
        for (const std::int32_t t : emptyTeams) club_.DeleteTeamRecord(RcRtn, "", t, true);
        ClearIsamStatus();
    }
    CloseQuiet(club_.LagFile);
    club_.SeasonFilesOpen = false;
    if (!closed) return Abandon(tmp, anm);
    tmp.DropTempFileSet(anm);
    return true;
}

// The rebuild stopped at season `stoppedAt` after the member file was
// rebuilt: the seasons it leaves as they were still get the new member
// numbers, or their entries would point at other members. A season left
// half-way (renumbered in part, or not put back) is not touched again.
void Rebuild::FollowMembers(int stoppedAt) {
    if (IsIdentity(table)) return;
    for (int s = leftAsItWas_ ? stoppedAt : stoppedAt + 1; s <= MaxSeasons; ++s) {
        const std::string anm = "Anm" + ZeroPadInt(s, 2) + nn_;
        if (!club_.RecordFilePresent(anm)) continue;
        if (!RenumberInPlace(anm))
            Say(club_, 201, "\"" + anm + Ansi("\": medlemsnumren kunde ej uppdateras!"));
    }
}

} // namespace

// --- the moved-aside set ---

TempFileSet::TempFileSet(ClubData& club) : club_(club) {}

TempFileSet::~TempFileSet() { Close(); }

void TempFileSet::Close() { CloseQuiet(block); }

bool TempFileSet::MoveToTempFileSet(std::string_view name, int recLen) {
    IsamSetError(IsamErrFileNotFound);  // the engine flag: failure until the set is open
    const BlockFileNames from = BlockNames(std::string(name));
    const BlockFileNames to = BlockNames(club_.FileSetName(TempBase));
    const std::string data = FindInFolder(club_.CurrentDataDir, from.data);
    if (data.empty()) return false;
    club_.services.SetCounterLine(2, std::string(name));

    const std::string sources[3] = {data, FindInFolder(club_.CurrentDataDir, from.index),
                                    FindInFolder(club_.CurrentDataDir, from.save)};
    const std::string targets[3] = {to.data, to.index, to.save};
    bool ok = true;
    for (int i = 0; i < 3 && ok; ++i) {
        // A set without its save file is fine (the engine makes a fresh one);
        // without its index it cannot be opened, and the rename below reports it.
        if (i == 2 && sources[i].empty()) break;
        const std::string src = sources[i].empty() ? club_.FileSetName(Leaf(i == 1 ? from.index : from.data)) : sources[i];
        const int err = RenameNoReplace(src, targets[i]);
        if (err) {
            IsamSetError(IsamErrOs);
            IsamSetDosError(err);
            ok = false;
        } else {
            original_[i] = src;
        }
    }
    CurrentFileLayer().SyncFolder(to.data);
    if (!ok) {
        const IsamStatusSnapshot keep = IsamStatusSnapshot::Take();
        Say(club_, 201, club_.services.MsgText(518) + std::string(name) + club_.services.MsgText(519));
        PutBack(name);
        keep.Restore();
        return false;
    }
    complete_ = true;
    OpenFileBlock(block, club_.FileSetName(TempBase), recLen);
    if (!IsamSuccess) {
        block = nullptr;
        const IsamStatusSnapshot keep = IsamStatusSnapshot::Take();
        RebuildFailed(club_, name);
        PutBack(name);
        keep.Restore();
        return false;
    }
    last = FileLen(block) - 1;
    counter = 0;
    return true;
}

bool TempFileSet::DropTempFileSet(std::string_view name) {
    Close();
    DeleteFileBlock(club_.FileSetName(TempBase));
    for (std::string& o : original_) o.clear();
    complete_ = false;
    if (!StaleTempFiles(club_.CurrentDataDir).empty()) {
        RebuildFailed(club_, name);
        return false;
    }
    club_.services.SetCounterLine(2, std::string(name) + club_.services.MsgText(521));
    return true;
}

bool TempFileSet::PutBack(std::string_view name) {
    Close();
    if (!HoldsMovedFiles()) return true;
    // Once the whole set was moved, whatever stands under its name is an
    // unfinished rebuild (its save file included: it must not be replayed
    // onto the old set). A set moved only in part has nothing new.
    if (complete_) {
        const BlockFileNames made = BlockNames(club_.FileSetName(name));
        for (const std::string* f : {&made.data, &made.index, &made.save}) {
            const std::string there = FindInFolder(club_.CurrentDataDir, Leaf(*f));
            if (!there.empty()) CurrentFileLayer().Delete(there);
        }
    }
    const BlockFileNames moved = BlockNames(club_.FileSetName(TempBase));
    const std::string from[3] = {moved.data, moved.index, moved.save};
    bool ok = true;
    for (int i = 0; i < 3; ++i) {
        if (original_[i].empty()) continue;
        if (RenameNoReplace(from[i], original_[i]) == 0)
            original_[i].clear();
        else
            ok = false;
    }
    CurrentFileLayer().SyncFolder(moved.data);
    if (ok) complete_ = false;
    if (!ok) {
        Say(club_, 201,
            std::string(name) + Ansi(" kunde ej återställas: filerna \"filetmp\" i databiblioteket kan vara enda kopian av data!"));
    }
    return ok;
}

// --- the command ---

void RebuildIndexes(ClubData& club, FileCareServices&, void* owner) {
    ClubServices& cs = club.services;
    if (!club.InfoFilePresent) {
        Say(club, 39, cs.MsgText(330));
        return;
    }
    if (!cs.MemoryAvailable(6404)) return;

    cs.OpenCounter(owner, 3, "indexbygger");
    const int c = club.MedlFileOpen ? club.CurrentClub() : 0;
    club.CloseDatabaseFiles();
    club.ConfirmFilesClosed();
    const std::int16_t selected = club.CurInfo->anmval;

    Rebuild rebuild(club, c);
    if (const auto stale = StaleTempFiles(club.CurrentDataDir); !stale.empty()) {
        // They hold an earlier rebuild's old set, maybe the only copy of it
        // (told first: a member set stuck there leaves no club to select).
        std::string names;
        for (const std::string& n : stale) names += (names.empty() ? "" : " ") + n;
        Say(club, 201,
            Ansi("Indexbygget avbrutet: ") + names +
                Ansi(" finns kvar från ett tidigare indexbygge och kan vara enda kopian av data. Flytta dem först!"));
        rebuild.failed = true;
    } else if (c == 0) {
        Say(club, 1, cs.MsgText(522));
        rebuild.failed = true;
    } else if (rebuild.Members()) {
        int s = 1;
        while (s <= MaxSeasons && rebuild.Season(s, selected)) ++s;
        if (s <= MaxSeasons) rebuild.FollowMembers(s);
    }

    // Why it stopped stays on the message line after the club is selected again.
    const std::string stopped = cs.MessageLineText();
    SelectClubAgain(club, c);
    cs.CloseCounter();
    if (rebuild.failed)
        cs.SetMessageLine(stopped);
    else if (!rebuild.summary.empty())
        Say(club, 1, rebuild.summary + cs.MsgText(521));
}
