// The index rebuild: each file set of the current club is moved aside,
// created anew and every record of the old set is added again, the member
// references of the entries renumbered to the rebuilt member file. A set
// whose rebuild fails part-way is put back under its own names and the
// rebuild stops there, so no data are lost and no later set is renumbered
// against a member file that was not rebuilt.
//
// Every step is noted in the rebuild's journal before the files change, with
// the renumber table once the members are done, so that a rebuild cut off by
// a crash or a kill is finished (or, before the members are done, undone) at
// the next start: the set it was working on is put back from the moved-aside
// files and the rebuild goes on from there.
#include <array>
#include <memory>
#include <numeric>
#include <set>

#include "base/codepage.h"
#include "base/config.h"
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

// The data, index and save file of a set, as the engine spells them.
std::array<std::string, 3> SetFiles(const ClubData& club, std::string_view base) {
    const BlockFileNames n = BlockNames(club.FileSetName(base));
    return {n.data, n.index, n.save};
}

bool SaveFilePresent(const ClubData& club, std::string_view base) {
    return !FindInFolder(club.CurrentDataDir, Leaf(SetFiles(club, base)[2])).empty();
}

// Deletes whatever stands under the moved-aside names; true when nothing is left.
bool DeleteTempFiles(ClubData& club) {
    for (const std::string& f : StaleTempFiles(club.CurrentDataDir)) CurrentFileLayer().Delete(club.FileSetName(f));
    CurrentFileLayer().SyncFolder(club.FileSetName(TempBase));
    return StaleTempFiles(club.CurrentDataDir).empty();
}

// Puts the moved-aside files back in place of set `name`: each file standing
// aside replaces the one of its kind under the set's name, and a save file
// the set never had is taken away (it can only be the new set's, and must
// not be replayed onto the old one). That holds at every moment of a move,
// a rebuild and an earlier put-back, so a put-back cut off is finished by
// doing it again. With `originals` (the names the files had; empty: not
// moved) only the files this run moved are put back, under those names;
// without, every moved-aside file is taken as the set's.
bool ReplaceFromTemp(ClubData& club, std::string_view name, bool hadSave, const std::string* originals) {
    const auto made = SetFiles(club, name);
    const auto aside = SetFiles(club, TempBase);
    FileLayer& fl = CurrentFileLayer();
    const std::string& dir = club.CurrentDataDir;
    bool ok = true;
    for (int k = 0; k < 3; ++k) {
        const std::string t = FindInFolder(dir, Leaf(aside[k]));
        const std::string x = FindInFolder(dir, Leaf(made[k]));
        // A save file the set never had was never moved: one aside is the
        // engine's, made when it opened the moved set.
        const bool moved = (k == 2 && !hadSave) ? false : originals ? !originals[k].empty() : !t.empty();
        if (moved && !t.empty()) {
            if (!x.empty() && fl.Delete(x) != 0) {
                ok = false;
                continue;
            }
            const std::string& target = originals ? originals[k] : made[k];
            if (RenameNoReplace(t, target) != 0) ok = false;
        } else if (moved) {
            ok = false;  // moved by this run, and no longer where it was put
        } else if (k == 2 && !hadSave) {
            if (!x.empty() && fl.Delete(x) != 0) ok = false;
            if (!t.empty() && fl.Delete(t) != 0) ok = false;
        }
    }
    fl.SyncFolder(made[0]);
    return ok;
}

// A copy of set `name` under the moved-aside names (none of which may be taken).
bool CopySetAside(ClubData& club, std::string_view name) {
    const auto from = SetFiles(club, name);
    const auto to = SetFiles(club, TempBase);
    if (!StaleTempFiles(club.CurrentDataDir).empty()) return false;
    std::vector<char> buffer(32768);
    for (int k = 0; k < 3; ++k) {
        const std::string src = FindInFolder(club.CurrentDataDir, Leaf(from[k]));
        if (src.empty()) {
            if (k == 2) continue;  // a set without its save file
            return false;
        }
        bool opened = false;
        if (CopyWholeFile(src, to[k], buffer, nullptr, opened) != 0) return false;
    }
    return true;
}

// The moved-aside files a message names, as they are shown.
std::string TempFileNames(const ClubData& club) {
    std::string names;
    for (const std::string& n : StaleTempFiles(club.CurrentDataDir)) names += (names.empty() ? "" : " ") + PathForDisplay(n);
    return names;
}

class Rebuild {
public:
    Rebuild(ClubData& club, int c, std::int16_t selected)
        : club_(club), c_(c), selected_(selected), nn_(ZeroPadInt(c, 2)) {}

    std::vector<std::int32_t> table;  // old member record number -> new one
    std::string summary;              // the last "indexerar" line
    bool failed = false;
    // Files stand aside that could not be put back or dropped, or the
    // journal could not be written: nothing more is changed and the journal
    // stays, so that the next start takes it up.
    bool stuck = false;

    bool Members();
    // The seasons from `from` on; where one fails, the later ones follow the members.
    void Seasons(int from);
    // The journal goes once the rebuild has nothing left aside.
    void Finish() {
        if (!stuck) DeleteRebuildJournal(club_.CurrentDataDir);
    }

private:
    bool Season(int s);
    void FollowMembers(int stoppedAt);
    // Notes the step in the journal before the files change; false (and
    // stuck) when it cannot be written or something stands aside already
    // where a step would move a set there.
    bool Note(RebuildJournal::Step step, int season, bool hadSave) {
        if (stuck) return false;
        const bool movesAside = step == RebuildJournal::MembersMoving || step == RebuildJournal::SeasonMoving ||
                                step == RebuildJournal::SeasonCopying;
        if (movesAside && !StaleTempFiles(club_.CurrentDataDir).empty()) {
            failed = stuck = true;
            Say(club_, 201, Ansi("Indexbygget avbrutet: ") + TempFileNames(club_) + Ansi(" finns redan."));
            return false;
        }
        const RebuildJournal j{c_, selected_, step, season, hadSave, table};
        if (WriteRebuildJournal(club_.CurrentDataDir, j)) return true;
        failed = stuck = true;
        Say(club_, 201, Ansi("Indexbygget avbrutet: journalen \"") + std::string(RebuildJournalName) +
                            Ansi("\" kan ej skrivas i databiblioteket!"));
        return false;
    }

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
        if (!leftAsItWas_) stuck = true;
        return false;
    }
    // Drops the old set once the new one is noted done; files left aside
    // stop the rebuild (the next set's move would take them for its own).
    bool Drop(TempFileSet& tmp, const std::string& name) {
        if (tmp.DropTempFileSet(name)) return true;
        failed = stuck = true;
        return false;
    }
    bool RenumberInPlace(const std::string& anm, int s);

    ClubData& club_;
    bool leftAsItWas_ = false;  // the season that stopped the rebuild stands as it was
    int c_;
    std::int16_t selected_;
    std::string nn_;
};

bool Rebuild::Members() {
    const std::string name = "Medl" + nn_;
    TempFileSet tmp(club_);
    if (!Note(RebuildJournal::MembersMoving, 0, SaveFilePresent(club_, name))) return false;
    if (!tmp.MoveToTempFileSet(name, static_cast<int>(MedlRecLen))) {
        failed = true;
        if (tmp.HoldsMovedFiles()) stuck = true;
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
    // From here on the new member file stands: the seasons follow it, also
    // after a crash, by the table in the journal.
    if (!Note(RebuildJournal::Done, 0, tmp.hadSave())) return Abandon(tmp, name);
    return Drop(tmp, name);
}

// Renumbers the entries of a set where it stands, with a copy of it aside
// until it is done: a renumbering cut off is undone from the copy and made
// again, never applied twice.
bool Rebuild::RenumberInPlace(const std::string& anm, int s) {
    const bool hadSave = SaveFilePresent(club_, anm);
    if (!Note(RebuildJournal::SeasonCopying, s, hadSave)) return false;
    if (!CopySetAside(club_, anm) || !Note(RebuildJournal::SeasonRenumbering, s, hadSave)) {
        if (!DeleteTempFiles(club_)) stuck = true;
        return false;
    }
    FileBlockPtr fb = nullptr;
    OpenFileBlock(fb, club_.FileSetName(anm), static_cast<int>(AnmRecLen));
    bool ok = IsamSuccess;
    if (ok) {
        auto rec = std::make_unique<AnmRec>();
        const std::int32_t last = FileLen(fb) - 1;
        for (std::int32_t k = 1; ok && k <= last; ++k) {
            GetRec(fb, k, rec.get());
            ok = IsamSuccess;
            if (ok && rec->DataStatus == 0 && RenumberEntries(*rec, table)) {
                PutRec(fb, k, rec.get());
                ok = IsamSuccess;
            }
        }
        CloseFileBlock(fb);
        ok = ok && IsamSuccess;
        if (!IsamSuccess) CloseQuiet(fb);
    } else {
        fb = nullptr;
    }
    if (ok) ok = Note(RebuildJournal::Done, s, hadSave);
    if (!ok) {
        // Back as it was, from the copy.
        if (!ReplaceFromTemp(club_, anm, hadSave, nullptr)) stuck = true;
        return false;
    }
    if (!DeleteTempFiles(club_)) failed = stuck = true;
    return true;
}

bool Rebuild::Season(int s) {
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
            if (RenumberInPlace(anm, s)) {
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
    const bool hadSave = SaveFilePresent(club_, anm);
    if (!Note(RebuildJournal::SeasonMoving, s, hadSave)) {
        CloseQuiet(club_.LagFile);
        return false;
    }
    if (!tmp.MoveToTempFileSet(anm, static_cast<int>(AnmRecLen))) {
        CloseQuiet(club_.LagFile);
        failed = true;
        leftAsItWas_ = !tmp.HoldsMovedFiles();
        if (!leftAsItWas_) stuck = true;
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
    club_.CurInfo->anmval = selected_;
    if (!WriteClub()) return fail();
    CloseFileBlock(club_.AnmFile);
    club_.AnmFile = nullptr;
    const bool closed = IsamSuccess && Note(RebuildJournal::Done, s, hadSave);
    if (closed) {
        // No competition links them any more; one that cannot be freed
        // only keeps its slot.
        for (const std::int32_t t : emptyTeams) club_.DeleteTeamRecord(RcRtn, "", t, true);
        ClearIsamStatus();
    }
    CloseQuiet(club_.LagFile);
    club_.SeasonFilesOpen = false;
    if (!closed) return Abandon(tmp, anm);
    return Drop(tmp, anm);
}

void Rebuild::Seasons(int from) {
    int s = from;
    while (s <= MaxSeasons && Season(s)) ++s;
    if (s <= MaxSeasons && !stuck) FollowMembers(s);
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
        if (!RenumberInPlace(anm, s))
            Say(club_, 201, "\"" + anm + Ansi("\": medlemsnumren kunde ej uppdateras!"));
        if (stuck) return;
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
    hadSave_ = !sources[2].empty();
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
    const bool ok = ReplaceFromTemp(club_, name, hadSave_, original_);
    if (ok) {
        for (std::string& o : original_) o.clear();
        } else {
        Say(club_, 201,
            std::string(name) + Ansi(" kunde ej återställas: filerna \"filetmp\" i databiblioteket kan vara enda kopian av data!"));
    }
    return ok;
}

// --- the command ---

namespace {

// Files of a rebuild that no journal explains: named, never deleted.
void NameLeftFiles(ClubData& club, bool damagedJournal) {
    std::string names = TempFileNames(club);
    if (damagedJournal) names += (names.empty() ? "" : " ") + std::string(RebuildJournalName);
    SayPlain(club, 201, names + Ansi(" finns kvar från ett indexbygge och kan vara enda kopian av data. Flytta dem först!"));
}

bool BuffersReady(const ClubData& club) { return club.CurInfo && club.CurMedl && club.CurAnm && club.CurLag; }

} // namespace

bool RebuildHoldsClub(const std::string& folder, int c) {
    RebuildJournal j;
    switch (ReadRebuildJournal(folder, j)) {
        case JournalState::Valid: return j.club == c;
        case JournalState::Damaged: return true;
        case JournalState::Absent: break;
    }
    return !StaleTempFiles(folder).empty();
}

void FinishInterruptedRebuild(ClubData& club) {
    static bool running = false;  // the rebuild's own steps never start another
    if (running || !BuffersReady(club) || club.MedlFileOpen || club.SeasonFilesOpen) return;
    RebuildJournal j;
    const JournalState state = ReadRebuildJournal(club.CurrentDataDir, j);
    if (state == JournalState::Absent) {
        if (!StaleTempFiles(club.CurrentDataDir).empty()) NameLeftFiles(club, false);
        return;
    }
    if (state == JournalState::Damaged) {
        NameLeftFiles(club, true);
        return;
    }
    running = true;
    ClubServices& cs = club.services;
    cs.OpenCounter(nullptr, 3, "indexbygger");
    const std::string nn = ZeroPadInt(j.club, 2);
    const std::string set = j.season == 0 ? "Medl" + nn : "Anm" + ZeroPadInt(j.season, 2) + nn;
    const std::string unfinished = Ansi("Ett avbrutet indexbygge av klubb nr.") + nn;
    bool ok = true;
    int from = 0;
    switch (j.step) {
        case RebuildJournal::MembersMoving:
        case RebuildJournal::SeasonMoving:
        case RebuildJournal::SeasonRenumbering: ok = ReplaceFromTemp(club, set, j.hadSave, nullptr); from = j.season; break;
        case RebuildJournal::SeasonCopying: ok = DeleteTempFiles(club); from = j.season; break;
        default: ok = DeleteTempFiles(club); from = j.season + 1; break;
    }
    if (!ok) {
        SayPlain(club, 201, unfinished + Ansi(" kan ej slutföras: ") + TempFileNames(club) +
                                Ansi(" kan vara enda kopian av data. Klubben öppnas ej."));
    } else if (j.step == RebuildJournal::MembersMoving) {
        // The members were not done: the rebuild is undone, nothing else had changed.
        DeleteRebuildJournal(club.CurrentDataDir);
        Say(club, 201, unfinished + Ansi(" är ångrat: \"") + set + Ansi("\" är som före indexbygget."));
    } else {
        Rebuild rebuild(club, j.club, j.selected);
        rebuild.table = j.table;
        rebuild.Seasons(from);
        rebuild.Finish();
        if (rebuild.stuck)
            Say(club, 201, unfinished + Ansi(" kan ej slutföras. Klubben öppnas ej."));
        else
            Say(club, 201, unfinished + Ansi(" är slutfört") + (rebuild.failed ? Ansi(", med fel enligt ovan.") : "."));
    }
    club.NewMedlRec();
    club.NewAnmRec();
    cs.CloseCounter();
    running = false;
}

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

    Rebuild rebuild(club, c, selected);
    RebuildJournal earlier;
    const bool leftBehind = ReadRebuildJournal(club.CurrentDataDir, earlier) != JournalState::Absent ||
                            !StaleTempFiles(club.CurrentDataDir).empty();
    if (leftBehind) {
        // An earlier rebuild's files, maybe the only copy of a set: the club
        // file's opening below finishes that rebuild or names them.
        rebuild.failed = true;
    } else if (c == 0) {
        Say(club, 1, cs.MsgText(522));
        rebuild.failed = true;
    } else {
        if (rebuild.Members()) rebuild.Seasons(1);
        rebuild.Finish();
    }

    // Why it stopped stays on the message line after the club is selected again.
    const std::string stopped = cs.MessageLineText();
    SelectClubAgain(club, c);
    cs.CloseCounter();
    if (rebuild.failed) {
        if (!leftBehind) cs.SetMessageLine(stopped);
    } else if (!rebuild.summary.empty()) {
        Say(club, 1, rebuild.summary + cs.MsgText(521));
    }
}
