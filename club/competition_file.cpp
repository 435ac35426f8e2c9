// The competition file AnmSSNN and the team file LagSSNN of the current
// season: competitions with their team records linked through `laganm`, the
// fee sums of the entries and the season statistics, and the entry sort.
#include "club/competition_file.h"

#include <cstring>
#include <memory>
#include <vector>

#include "base/codepage.h"
#include "base/datetext.h"
#include "base/text.h"
#include "club/convert.h"
#include "club/member_file.h"
#include "club/rules.h"
#include "storage/isam.h"
#include "storage/isam_status.h"

namespace {

// DeleteKey's error for a pair that is not in the index.
constexpr int KeyAbsent = 10220;

int NumberOfText(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    if (s.empty()) return 0;
    int n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

} // namespace

// --- competitions ---

void ClubData::FindCompetition(FixtRtnTypes mode, std::string_view key, std::int32_t& rec, bool& found,
                               bool& fileEnd) {
    StepToRecord(AnmFile, anmPos_, mode, key, rec, found, fileEnd);
    if (mode == ClearRtn) AnmState[1] = 0;
    if (found) {
        auto read = std::make_unique<AnmRec>();
        GetRec(AnmFile, rec, read.get());
        found = IsamSuccess;
        if (found) {
            *CurAnm = *read;
            AnmRecFromOem(*CurAnm);
            found = CurAnm->DataStatus == 0;
        }
        if (found) {
            AnmState[1] = rec;
            const std::int32_t link = CurAnm->laganm;
            if (link < 1) {
                NewLagRec();
            } else {
                std::int32_t l = link;
                bool lf = false, le = true;
                ReadTeamRecord(RcRtn, "", l, lf, le);
                // The dropped link reaches the file too, and before the team
                // record is freed: the freed slot may go to another
                // competition's team record, which this competition must
                // then not read as its own.
                auto dropOnFile = [&] {
                    read->laganm = 0;
                    PutRec(AnmFile, rec, read.get());
                    return IsamSuccess;
                };
                if (!lf) {
                    // A link to a free or missing slot; only a read that
                    // worked says it is gone for good.
                    if (IsamSuccess) dropOnFile();
                    NewLagRec();
                    CurAnm->laganm = 0;
                } else if (CurLag->L[0].antal == 0 && dropOnFile()) {
                    DeleteTeamRecord(RcRtn, "", link, true);
                    CurAnm->laganm = 0;
                }
                // An empty team record whose link could not be dropped on the
                // file stays linked in the buffer; storing the competition
                // frees it then.
            }
            CacheAnmRec(rec);
        }
    }
    fileEnd = !found;
}

bool ClubData::StoreTeamStep(std::int32_t& toFree) {
    toFree = 0;
    if (CurLag->L[0].antal <= 0) {
        // A live team record is freed only after the competition is stored
        // without its link (FreeTeamStep); a link to a slot that holds no
        // live team record is only dropped.
        if (CurAnm->laganm > 0) {
            if (SlotIsLive<LagRec>(LagFile, CurAnm->laganm))
                toFree = CurAnm->laganm;
            else if (!IsamSuccess)
                return false;
        }
        CurAnm->laganm = 0;
        return true;
    }
    std::int32_t l = CurAnm->laganm;
    PutTeamRecord(l == 0, l);
    if (!IsamSuccess) return false;
    CurAnm->laganm = l;
    return true;
}

bool ClubData::FreeTeamStep(std::int32_t toFree, bool stored, bool ok) {
    if (toFree <= 0) return ok;
    if (!stored) {
        // The file still links to it: it stays, and stays linked in the
        // buffer, so that storing again frees it.
        CurAnm->laganm = toFree;
        return false;
    }
    // Freed last: a failure here leaves only an unlinked team record.
    const IsamStatusSnapshot first = IsamStatusSnapshot::Take();
    DeleteTeamRecord(RcRtn, "", toFree, true);
    if (!ok) {
        first.Restore();
        return false;
    }
    return IsamSuccess;
}

void ClubData::AddCompetition(bool add, std::int32_t& rec) {
    const bool change = !add && changeAnmRec_ != 0 && changeAnmRec_ == rec;
    changeAnmRec_ = 0;
    if (add) {
        const std::int32_t used = UsedRecs(AnmFile);
        if (!IsamSuccess) {
            rec = 0;
            return;
        }
        if (used >= MaxCompetitions) {
            IsamSuccess = false;
            rec = 0;
            AnmState[1] = 0;
            Message(1, "Maxantalet [" + BlankPadInt(MaxCompetitions + 1, 4) + Ansi("] uppnått. Kan ej addera!"));
            return;
        }
    }
    AnmRecToOem(*CurAnm);
    bool ok = true;
    if (add) {
        CurAnm->DataStatus = 0;
        std::int32_t added = 0;
        AddRec(AnmFile, added, CurAnm.get());
        ok = IsamSuccess;
        if (ok) {
            rec = added;
            AnmState[1] = rec;
            CurAnm->iLnr = static_cast<std::int16_t>(rec);
        } else {
            rec = 0;
        }
    } else if (CurAnm->DataStatus != 0 || !SlotIsLive<AnmRec>(AnmFile, rec)) {
        // A rewrite lands only on a live competition.
        if (IsamSuccess) IsamSetError(IsamErrPutRecRef);
        ok = false;
    }
    // A rewrite that did not follow the register's take-out of its old key
    // (the import rewrites the competition it found) takes the stored key
    // out itself, or the competition would be listed twice.
    std::unique_ptr<AnmRec> stored;
    if (ok && !add && !change) {
        stored = std::make_unique<AnmRec>();
        GetRec(AnmFile, rec, stored.get());
        ok = IsamSuccess;
    }
    std::int32_t toFree = 0;
    if (ok) ok = StoreTeamStep(toFree);
    if (ok) {
        PutRec(AnmFile, rec, CurAnm.get());
        ok = IsamSuccess;
    }
    const bool written = ok;
    if (ok && stored) {
        DeleteKey(AnmFile, 1, rec, stored->tDatum.view());
        ok = IsamSuccess;
        if (!ok && IsamError == KeyAbsent) {
            ClearIsamStatus();  // not in the index: nothing to take out
            ok = true;
        }
    }
    if (ok) {
        AddKey(AnmFile, 1, rec, CurAnm->tDatum.view());
        ok = IsamSuccess;
    }
    ok = FreeTeamStep(toFree, written, ok);
    const IsamStatusSnapshot status = IsamStatusSnapshot::Take();
    AnmRecFromOem(*CurAnm);
    if (ok) CacheAnmRec(rec);
    status.Restore();
}

void ClubData::PutCompetition(std::int32_t rec) {
    AnmRecToOem(*CurAnm);
    bool ok = CurAnm->DataStatus == 0 && SlotIsLive<AnmRec>(AnmFile, rec);
    if (!ok && IsamSuccess) IsamSetError(IsamErrPutRecRef);
    std::int32_t toFree = 0;
    if (ok) ok = StoreTeamStep(toFree);
    if (ok) {
        PutRec(AnmFile, rec, CurAnm.get());
        ok = IsamSuccess;
    }
    ok = FreeTeamStep(toFree, ok, ok);
    const IsamStatusSnapshot status = IsamStatusSnapshot::Take();
    AnmRecFromOem(*CurAnm);
    if (ok) CacheAnmRec(rec);
    status.Restore();
}

void ClubData::DeleteCompetition(FixtRtnTypes mode, std::string_view key, std::int32_t rec, bool freeRecord) {
    changeAnmRec_ = 0;
    auto read = ReadRecordToDelete<AnmRec>(AnmFile, mode, key, rec);
    if (!read) return;
    *CurAnm = *read;
    read.reset();
    DeleteKey(AnmFile, 1, rec, CurAnm->tDatum.view());
    const bool keyOut = IsamSuccess;
    AnmRecFromOem(*CurAnm);
    if (!keyOut) return;
    if (!freeRecord) {
        changeAnmRec_ = rec;
        return;
    }
    DeleteRec(AnmFile, rec);
    if (!IsamSuccess) return;
    AnmState[1] = 0;
    Message(1, Ansi("Anmälningen \"") + CurAnm->tDatum.str() + "\", raderad...");
    if (CurAnm->laganm > 0) {
        DeleteTeamRecord(RcRtn, "", CurAnm->laganm, true);
        if (!IsamSuccess) return;
        CurAnm->laganm = 0;
    }
}

bool ClubData::HasEntries() const {
    const int antal = CurLag->L[0].antal;
    if (antal != 0) return antal > 0;
    const SumRec& s = CurAnm->Sum;
    return s.ne + s.nu + s.no + s.nee + s.neu + s.neo > 0;
}

// --- team records ---

void ClubData::ReadTeamRecord(FixtRtnTypes mode, std::string_view, std::int32_t& rec, bool& found, bool& fileEnd) {
    const std::int32_t last = FileLen(LagFile) - 1;
    switch (mode) {
        case FindRtn:
        case SearchRtn: rec = 0; break;
        case NextRtn: rec = rec + 1; break;
        case ClearRtn:
            rec = 0;
            LagState[1] = 0;
            break;
        default: break;
    }
    found = rec >= 1 && rec <= last;
    fileEnd = !found;
    if (!found) return;
    auto read = std::make_unique<LagRec>();
    GetRec(LagFile, rec, read.get());
    if (!IsamSuccess) {
        found = false;
        fileEnd = true;
        return;
    }
    *CurLag = *read;
    LagRecFromOem(*CurLag);
    found = CurLag->DataStatus == 0;
    fileEnd = !found;
    if (found)
        LagState[1] = rec;
    else
        NewLagRec();
    CacheLagRec(rec);
}

void ClubData::PutTeamRecord(bool add, std::int32_t& rec) {
    // A link to a slot that is no longer a live team record gets a new one:
    // rewriting a free slot would break the file's free chain.
    if (!add && !SlotIsLive<LagRec>(LagFile, rec)) {
        if (!IsamSuccess) return;
        add = true;
    }
    LagRecToOem(*CurLag);
    bool ok = true;
    if (add) {
        CurLag->DataStatus = 0;
        std::int32_t added = 0;
        AddRec(LagFile, added, CurLag.get());
        ok = IsamSuccess;
        if (ok) {
            rec = added;
            LagState[1] = rec;
        }
    }
    if (ok) {
        PutRec(LagFile, rec, CurLag.get());
        ok = IsamSuccess;
    }
    const IsamStatusSnapshot status = IsamStatusSnapshot::Take();
    LagRecFromOem(*CurLag);
    if (ok) CacheLagRec(rec);
    status.Restore();
}

void ClubData::DeleteTeamRecord(FixtRtnTypes mode, std::string_view, std::int32_t rec, bool freeRecord) {
    if (mode == FindRtn) rec = 0;
    const std::int32_t slots = FileLen(LagFile);
    if (rec < 1 || rec > slots - 1) {
        IsamSetError(IsamErrDeleteRecRef);
        return;
    }
    auto read = std::make_unique<LagRec>();
    GetRec(LagFile, rec, read.get());
    if (!IsamSuccess) return;
    *CurLag = *read;
    LagRecFromOem(*CurLag);
    if (!freeRecord) return;
    // Only a live team record is freed: freeing a free slot again would
    // hand it out twice.
    if (CurLag->DataStatus == 0) {
        DeleteRec(LagFile, rec);
        if (!IsamSuccess) return;
    }
    NewLagRec();
    LagState[1] = 0;
}

void ClubData::RecountTeamTotals() {
    int antal = 0;
    double avgift = 0.0;
    for (int i = 1; i <= MaxTeamRows; ++i) {
        antal += CurLag->L[i].antal;
        avgift += CurLag->L[i].avgift * CurLag->L[i].antal;
    }
    CurLag->L[0].antal = static_cast<std::int16_t>(antal);
    CurLag->L[0].namn.clear();
    CurLag->L[0].avgift = avgift;
}

// --- fee sums ---

double ClubData::DefaultEntryFee(const persanmRec& row) const {
    const char kind = row.eavgflag == 1 ? 'E' : ' ';
    const char* klass = "H60";
    if (row.avgflag == fgElite) klass = "H21E";
    if (row.avgflag == fgYouth) klass = "H10";
    std::uint8_t group = 0;
    return ClassFee(*CurAnm, kind, klass, klass, group);
}

namespace {
// Steps 1 to 4 of the entry totals for one row; returns the fee f.
double AddRowToSum(AnmRec& anm, const persanmRec& row, int sign, double f) {
    double x = 0.0;
    for (int k = 1; k <= 3; ++k)
        if (row.logi[k]) x += anm.logi[k];
    SumRec& s = anm.Sum;
    s.all = s.all + (sign * f + sign * x);
    auto count = [sign](RecInt16& c) { c = AddSaturated(c, sign); };
    auto money = [sign, f](RecReal& m) { m = m + sign * f; };
    if (row.eavgflag == 0) {
        count(s.nord);
        money(s.ord);
        switch (row.avgflag) {
            case fgElite: count(s.ne); money(s.e); break;
            case fgYouth: count(s.nu); money(s.u); break;
            case fgOther: count(s.no); money(s.o); break;
            default: break;
        }
    } else if (row.eavgflag == 1) {
        count(s.neft);
        money(s.eft);
        switch (row.avgflag) {
            case fgElite: count(s.nee); money(s.ee); break;
            case fgYouth: count(s.neu); money(s.eu); break;
            case fgOther: count(s.neo); money(s.eo); break;
            default: break;
        }
    }
    return f;
}
} // namespace

double ClubData::AddRowFee(const persanmRec& row, int sign) {
    double f = row.avgift + row.eavgift;
    if (f == 0) f = DefaultEntryFee(row);
    AddRowToSum(*CurAnm, row, sign, f);
    return f;
}

void ClubData::AddEntryTotals(int sign) {
    for (int i = 1; i <= MaxEntries; ++i) AddEntryTotalsOf(i, sign);
}

void ClubData::AddEntryTotalsOf(int i, int sign) {
    if (i < 1 || i > MaxEntries) return;
    const persanmRec row = CurAnm->persAnm[i];
    if (row.prec < 1) return;
    const double f = AddRowFee(row, sign);
    // The member the entry names, not whoever holds its record number now
    // (after a rebuild, or once a deleted member's slot is reused).
    std::int32_t rec = 0;
    if (FindEntryMember(row, rec)) AddMemberEntryStats(sign, row.eavgflag, f);
}

void ClubData::AddMemberEntryStats(int sign, std::uint8_t late, double fee) {
    int c = FindFeeCategory(*CurInfo, *CurMedl);
    if (c == 0) c = 5;
    const int s = CurInfo->anmval;
    if (s < 1 || s > MaxSeasons) return;
    for (int cat : {c, 0}) {
        CategoryAnmRec& r = CurInfo->CategoryAnm[s][cat];
        if (late == 0) {
            r.AnmCount = AddSaturated(r.AnmCount, sign);
            r.sumAnmavg = r.sumAnmavg + sign * fee;
        } else {
            r.EanmCount = AddSaturated(r.EanmCount, sign);
            r.sumEanmavg = r.sumEanmavg + sign * fee;
        }
    }
}

void ClubData::RecountAndSortEntries(int sign) {
    if (!services.MemoryAvailable(static_cast<std::int64_t>(sizeof(persAnmArr)))) {
        Message(201, Ansi("Minnesbrist vid uppdatering av räknare"));
        return;
    }
    struct SortEntry {
        std::string classKey;
        std::int32_t time;
        int memberNo;
        int row;
    };
    std::vector<SortEntry> table(MaxEntries + 1);
    services.OpenCounter(nullptr, 4, "");
    services.SetCounterLine(2, Ansi("Vänta! Ordnar räknare.."));
    int b = 0;
    for (int i = 1; i <= MaxEntries; ++i) {
        table[static_cast<std::size_t>(i)] = {"zzzzzzzz", 86399, 9999, i};
        const persanmRec row = CurAnm->persAnm[i];
        if (row.prec < 1) continue;
        b = i;
        services.SetCounterLine(3, "Antal:" + BlankPadInt(i, 4) + "[" + BlankPadInt(MaxEntries, 4) + "]");
        const double f = AddRowFee(row, sign);

        std::int32_t rec = row.prec;
        bool found = false, fileEnd = true;
        FindMember(RcRtn, "", rec, found, fileEnd);
        bool counts = found && NamesMatch(*CurMedl, row);
        if (!counts) {
            // The row is still placed by whatever member its name key
            // reaches, but only a member of its own names gets its fees.
            found = SearchEntryMember(row, rec);
            counts = found && NamesMatch(*CurMedl, row);
        }
        if (!found) continue;
        if (counts) AddMemberEntryStats(sign, row.eavgflag, f);
        table[static_cast<std::size_t>(i)].classKey = ClassOrderKey(row.klass.view());
        table[static_cast<std::size_t>(i)].time = row.ltid;
        table[static_cast<std::size_t>(i)].memberNo = NumberOfText(CurMedl->Lnr.view());
    }

    if (sign == 1 && b >= 1) {
        services.SetCounterLine(2, Ansi("Vänta! Sorterar i nummerklassordning!"));
        auto orderText = [](const SortEntry& e) {
            return e.classKey + TimeText(4, e.time) + ZeroPadInt(e.memberNo, 4);
        };
        std::vector<std::string> text(static_cast<std::size_t>(b) + 1);
        for (int j = 1; j <= b; ++j) text[static_cast<std::size_t>(j)] = orderText(table[static_cast<std::size_t>(j)]);
        // Equal texts change places too, as this exchange sort always did.
        for (int j = 1; j <= b - 1; ++j) {
            services.SetCounterLine(3, "Antal:" + BlankPadInt(j, 4) + " [" + BlankPadInt(b, 4) + "]");
            for (int k = j + 1; k <= b; ++k) {
                if (!(text[static_cast<std::size_t>(j)] < text[static_cast<std::size_t>(k)])) {
                    std::swap(table[static_cast<std::size_t>(j)], table[static_cast<std::size_t>(k)]);
                    std::swap(text[static_cast<std::size_t>(j)], text[static_cast<std::size_t>(k)]);
                }
            }
        }
        auto saved = std::make_unique<persAnmArr>(CurAnm->persAnm);
        std::memset(static_cast<void*>(&CurAnm->persAnm), 0, sizeof(persAnmArr));
        for (int k = 1; k <= b; ++k) CurAnm->persAnm[k] = (*saved)[table[static_cast<std::size_t>(k)].row];
    }
    services.CloseCounter();
}
