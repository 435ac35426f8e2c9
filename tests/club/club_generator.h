#pragma once
// A seeded generator of club data, built on the club layer: a club file with
// one club, its members (Swedish names with å ä ö é ü, hyphens and
// duplicates, every fee category), and seasons of competitions with
// individual entries (every fee group, normal and late, every result code,
// empty rows between entries) and team entries in some. The season counts
// are kept clear of the 16-bit limit by spreading the entries over normal
// and late entries and the fee categories.
//
// Also the checks the file-care tests share: a digest of the club that does
// not depend on record numbers, and the sums recomputed from the entries.
#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <cstring>
#include <utility>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/text.h"
#include "club/club_data.h"
#include "club/file_care.h"
#include "club/rules.h"

namespace clubgen {

struct Options {
    std::uint32_t seed = 12;
    int members = 40;
    int seasons = 2;          // seasons 1..seasons get competitions
    int competitions = 5;     // per season
    int maxEntries = 30;      // the entry rows a competition may use (<= 200)
    int fullEvery = 4;        // every so many competitions are filled to maxEntries
    int teamEvery = 3;        // every so many competitions have team entries
    int holes = 3;            // members deleted at the end (never entered anywhere)
    int selectedSeason = 1;   // the season left selected
    bool probeLimit = false;  // with a full member file, try one member more
};

inline const std::vector<std::string>& LastNames() {
    static const std::vector<std::string> v = [] {
        std::vector<std::string> r;
        for (const char* s : {"Åberg", "Öberg", "Ängström", "Lindqvist", "Svensson-Berg", "Müller", "Andrée",
                              "Söderström", "Nilsson", "Björk", "Ek", "Hägg", "Lövgren", "Åkesson", "Strömqvist",
                              "Eriksson-Öst", "Renée", "Zetterlund", "Ödman", "Pettersson"})
            r.push_back(Ansi(s));
        return r;
    }();
    return v;
}

inline const std::vector<std::string>& FirstNames() {
    static const std::vector<std::string> v = [] {
        std::vector<std::string> r;
        for (const char* s : {"Åsa", "Björn", "Märta", "Örjan", "Anna-Lena", "Per-Olof", "Lars", "Eva", "René",
                              "Jürgen", "Ylva", "Göran", "Ann-Sofie", "Kalle", "Stina", "Håkan"})
            r.push_back(Ansi(s));
        return r;
    }();
    return v;
}

inline const std::vector<std::string>& Classes() {
    static const std::vector<std::string> v = {"H21", "D21E", "H10", "D12B", "H60", "H21E", "D45", "N-Oppen",
                                                "DIR", "U1", "H12AL", "D16"};
    return v;
}

// The category codes of the generated club; the fifth is the default "ZZ".
inline const std::vector<std::string>& CategoryCodes() {
    static const std::vector<std::string> v = {"SE", "JU", "FA", "ST", "ZZ"};
    return v;
}

// The result codes an entry cycles through: placings, none, every state.
inline std::int16_t ResultOf(int i) {
    const int r = i % 24;
    if (r < 12) return static_cast<std::int16_t>(-r);  // 0, -1 .. -11
    return static_cast<std::int16_t>(r - 11);           // placings 1..12
}

struct Generated {
    std::vector<std::int32_t> live;     // member records in use after the holes
    std::vector<std::int32_t> deleted;  // the holes
    int competitions = 0;
    int entries = 0;
    int teamRecords = 0;
    bool limitRefused = false;  // the member beyond the limit was refused
    std::string limitMessage;
};

// Makes the club in club.CurrentDataDir (an empty folder); the club data must
// have been started (AllocateRecordBuffers). Leaves club 1 selected with the
// chosen season open.
inline Generated Generate(ClubData& club, const Options& o) {
    std::mt19937 rng(o.seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    Generated g;

    CreateClubFile(club);
    club.NewInfoRec();
    InfoRec& info = *club.CurInfo;
    info.Klubb = Ansi("OK Ränneslätt");
    const double fees[5] = {350.0, 150.0, 500.0, 100.0, 0.0};
    for (int c = 1; c <= 5; ++c) {
        info.Category[c].Name = CategoryCodes()[static_cast<std::size_t>(c - 1)];
        info.Category[c].medlavg = fees[c - 1];
    }
    std::int32_t n = 0;
    club.WriteInfoRec(true, n);
    club.CreateMemberFile();

    // Members; a few are kept out of every competition and deleted at the end.
    std::set<int> holeIndex;
    while (static_cast<int>(holeIndex.size()) < std::min(o.holes, o.members / 2)) holeIndex.insert(pick(o.members));
    std::vector<std::int32_t> enterable;
    std::vector<std::int32_t> all;
    for (int i = 0; i < o.members; ++i) {
        club.NewMedlRec();
        MedlRec& m = *club.CurMedl;
        // Every seventh member repeats the one before: duplicates of the key.
        const int base = (i % 7 == 6) ? i - 1 : i;
        m.lastname = LowCaseStr(LastNames()[static_cast<std::size_t>(base * 7 % LastNames().size())]);
        m.firstname = FirstNames()[static_cast<std::size_t>(base * 3 % FirstNames().size())];
        m.adress = Ansi("storgatan ") + std::to_string(base % 90 + 1);
        m.postnr = "123 45";
        m.ort = Ansi("Växjö");
        m.persnr = ZeroPadInt(40 + base % 60, 2) + "0101-" + ZeroPadInt(base % 10000, 4);
        m.Lnr = ZeroPadInt(i + 1, 4);
        m.avgkod = CategoryCodes()[static_cast<std::size_t>(i % 5)];
        m.aktiv = (i % 3 == 0) ? "H21" : "";
        m.funkt = (i % 11 == 0) ? "TR" : "";
        m.ranking = i + 1;
        std::int32_t rec = 0;
        club.AddMember(true, rec);
        if (!IsamSuccess || rec < 1) throw std::runtime_error("member not stored");
        all.push_back(rec);
        if (!holeIndex.count(i)) enterable.push_back(rec);
    }

    if (o.probeLimit) {
        club.NewMedlRec();
        club.CurMedl->lastname = "Extra";
        std::int32_t rec = 0;
        club.AddMember(true, rec);
        g.limitRefused = !IsamSuccess && rec == 0;
        g.limitMessage = club.services.MessageLineText();
    }

    // Seasons of competitions.
    const int year = 2025;
    int serial = 0;
    for (int s = 1; s <= o.seasons; ++s) {
        club.CurInfo->anmval = static_cast<std::int16_t>(s);
        club.OpenSeasonFiles(true);
        if (!club.SeasonFilesOpen) throw std::runtime_error("season not opened");
        for (int k = 0; k < o.competitions; ++k, ++serial) {
            club.NewAnmRec();
            AnmRec& a = *club.CurAnm;
            const int month = 1 + k % 12, day = 1 + (k * 5) % 28;
            std::string date = ZeroPadInt((year + s) % 100, 2) + "-" + ZeroPadInt(month, 2) + "-" + ZeroPadInt(day, 2);
            if (k % 9 == 4) date += "b";  // a second competition on one day
            a.tDatum = date;
            a.Dag = Ansi("Lördag");
            a.Tvl = Ansi("Älgjakten ") + std::to_string(k + 1);
            a.Arr = Ansi("IK Öjaby");
            a.avge = 120.0;
            a.avgu = 35.0 + (k % 3) * 5.0;
            a.avgo = 80.0;
            a.efaktor = (k % 5 == 0) ? "50" : "*1.5";
            a.logi[1] = 150.0;
            a.logi[2] = 50.0;
            a.logi[3] = 12.5;

            const int rows = (k % o.fullEvery == 0) ? o.maxEntries : pick(o.maxEntries / 2 + 1);
            for (int j = 1; j <= rows; ++j) {
                persanmRec& r = a.persAnm[j];
                // Now and then a row is left empty between entries.
                if (rows > 3 && j % 17 == 5 && j != rows) continue;
                const std::int32_t rec = enterable[static_cast<std::size_t>(pick(static_cast<int>(enterable.size())))];
                bool found = false, fileEnd = false;
                std::int32_t mr = rec;
                club.FindMember(RcRtn, "", mr, found, fileEnd);
                if (!found) throw std::runtime_error("member not found");
                r.prec = static_cast<std::int16_t>(rec);
                r.lastname = club.CurMedl->lastname.view();
                r.firstname = club.CurMedl->firstname.view();
                r.klass = Classes()[static_cast<std::size_t>(pick(static_cast<int>(Classes().size())))];
                r.eavgflag = static_cast<std::uint8_t>(j % 4 == 0 ? 1 : 0);
                r.avgflag = static_cast<std::uint8_t>(j % 4 == 1 ? 0 : 1 + (j + k) % 3);
                r.avgift = (j % 3 == 0) ? 0.0 : 40.0 + (j % 5) * 10.5;
                r.eavgift = (r.eavgflag && j % 8 == 0) ? 25.0 : 0.0;
                r.logi[1] = j % 6 == 0;
                r.logi[2] = j % 10 == 0;
                r.logi[3] = j % 15 == 0;
                r.plats = ResultOf(serial + j);
                r.startande = static_cast<std::int16_t>(20 + j % 30);
                r.ltid = 1800 + j * 13;
                r.segrtid = 1700;
                r.stid = 36000 + j * 60;
                r.mark = static_cast<std::uint8_t>(j % 10);
                r.bansize = 4000u + static_cast<std::uint32_t>(j) * 10u;
                ++g.entries;
            }
            if (o.teamEvery > 0 && k % o.teamEvery == 1) {
                LagRec& l = *club.CurLag;
                const int teams = 1 + k % 20;
                for (int t = 1; t <= teams; ++t) {
                    l.L[t].antal = 1;
                    l.L[t].namn = "Lag " + std::to_string(t) + Ansi("/H21/Åsa, Örjan, René");
                    l.L[t].avgift = 300.0 + t;
                    l.L[t].plats = ResultOf(t);
                    l.L[t].ltid = 5400 + t;
                }
                club.RecountTeamTotals();
                ++g.teamRecords;
            }
            club.AddEntryTotals(+1);
            std::int32_t rec = 0;
            club.AddCompetition(true, rec);
            if (!IsamSuccess || rec < 1) throw std::runtime_error("competition not stored");
            ++g.competitions;
        }
        club.CloseSeasonFiles();
    }

    // The holes: members nobody entered, deleted so that the later ones move up.
    for (std::int32_t rec : all) {
        if (std::find(enterable.begin(), enterable.end(), rec) != enterable.end()) continue;
        club.DeleteMember(RcRtn, "", rec, true);
        g.deleted.push_back(rec);
    }
    g.live = enterable;

    club.CurInfo->anmval = static_cast<std::int16_t>(o.selectedSeason);
    club.OpenSeasonFiles(false);
    return g;
}

// --- checks ---

inline std::uint64_t Fnv(std::uint64_t h, const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    return h;
}

// What the club holds, told without record numbers: the members by their
// numbers `Lnr`, every competition by its key with its entries naming their
// members by `Lnr` and its team record by content.
struct Digest {
    std::map<std::string, std::uint64_t> members;       // Lnr -> record content
    std::multiset<std::pair<std::string, std::uint64_t>> seasons;  // "SS tDatum" and competition content
    int competitions = 0;
    friend bool operator==(const Digest&, const Digest&) = default;
};

inline std::uint64_t MemberContent(MedlRec m) {
    m.iLnr = 0;
    return Fnv(1469598103934665603ull, &m, sizeof m);
}

// Walks the current club: every member, then every season 1..10 that has
// files. The selected season is open again afterwards.
inline Digest TakeDigest(ClubData& club) {
    Digest d;
    std::map<std::int32_t, std::string> lnrOf;
    bool found = false, fileEnd = false;
    std::int32_t rec = 0;
    club.FindMember(ClearRtn, "", rec, found, fileEnd);
    for (;;) {
        club.FindMember(NextRtn, "", rec, found, fileEnd);
        if (fileEnd) break;
        const std::string lnr(club.CurMedl->Lnr.view());
        lnrOf[rec] = lnr;
        d.members[lnr] = MemberContent(*club.CurMedl);
    }
    const std::int16_t selected = club.CurInfo->anmval;
    for (int s = 1; s <= MaxSeasons; ++s) {
        club.CloseSeasonFiles();
        if (!club.RecordFilePresent("Anm" + ZeroPadInt(s, 2) + club.ClubDigits())) continue;
        club.CurInfo->anmval = static_cast<std::int16_t>(s);
        club.OpenSeasonFiles(false);
        if (!club.SeasonFilesOpen) continue;
        club.FindCompetition(ClearRtn, "", rec, found, fileEnd);
        for (;;) {
            club.FindCompetition(NextRtn, "", rec, found, fileEnd);
            if (fileEnd) break;
            AnmRec a = *club.CurAnm;
            a.iLnr = 0;
            a.laganm = 0;
            std::uint64_t h = 1469598103934665603ull;
            for (int j = 1; j <= MaxEntries; ++j) {
                const std::int32_t p = a.persAnm[j].prec;
                if (p >= 1) {
                    const auto it = lnrOf.find(p);
                    const std::string who = it == lnrOf.end() ? "?" : it->second;
                    h = Fnv(h, who.data(), who.size());
                }
                a.persAnm[j].prec = 0;
            }
            h = Fnv(h, &a, sizeof a);
            h = Fnv(h, club.CurLag.get(), sizeof(LagRec));
            d.seasons.emplace(ZeroPadInt(s, 2) + " " + std::string(a.tDatum.view()), h);
            ++d.competitions;
        }
    }
    club.CloseSeasonFiles();
    club.CurInfo->anmval = selected;
    club.OpenSeasonFiles(false);
    return d;
}

// The sums of every competition and the season statistics, recomputed from
// the entries through the club layer, compared with the stored ones. Empty
// when they agree, else a description of the first difference.
inline std::string CheckSums(ClubData& club) {
    const std::int16_t selected = club.CurInfo->anmval;
    const InfoRec stored = *club.CurInfo;
    InfoRec& info = *club.CurInfo;
    std::string diff;
    for (int s = 1; s <= MaxSeasons && diff.empty(); ++s) {
        for (int c = 0; c <= 5; ++c) info.CategoryAnm[s][c] = CategoryAnmRec{};
        club.CloseSeasonFiles();
        if (!club.RecordFilePresent("Anm" + ZeroPadInt(s, 2) + club.ClubDigits())) continue;
        club.CurInfo->anmval = static_cast<std::int16_t>(s);
        club.OpenSeasonFiles(false);
        if (!club.SeasonFilesOpen) continue;
        bool found = false, fileEnd = false;
        std::int32_t rec = 0;
        club.FindCompetition(ClearRtn, "", rec, found, fileEnd);
        for (;;) {
            club.FindCompetition(NextRtn, "", rec, found, fileEnd);
            if (fileEnd) break;
            const SumRec before = club.CurAnm->Sum;
            club.CurAnm->Sum = SumRec{};
            club.AddEntryTotals(+1);
            if (std::memcmp(&before, &club.CurAnm->Sum, sizeof before) != 0)
                diff = "sums of competition " + std::string(club.CurAnm->tDatum.view()) + " season " + std::to_string(s);
        }
        for (int c = 0; c <= 5 && diff.empty(); ++c) {
            const CategoryAnmRec& a = stored.CategoryAnm[s][c];
            const CategoryAnmRec& b = info.CategoryAnm[s][c];
            if (a.AnmCount != b.AnmCount || a.EanmCount != b.EanmCount || a.sumAnmavg != b.sumAnmavg ||
                a.sumEanmavg != b.sumEanmavg)
                diff = "season statistics of season " + std::to_string(s) + " category " + std::to_string(c);
        }
    }
    club.CloseSeasonFiles();
    *club.CurInfo = stored;
    club.CurInfo->anmval = selected;
    club.OpenSeasonFiles(false);
    return diff;
}

// The fee-category counts and sums recomputed from the members; empty when
// they equal the club record's.
inline std::string CheckCategories(ClubData& club) {
    InfoRec fresh = *club.CurInfo;
    for (int c = 0; c <= 5; ++c) {
        fresh.Category[c].Count = 0;
        fresh.Category[c].sumavg = 0.0;
    }
    bool found = false, fileEnd = false;
    std::int32_t rec = 0;
    const MedlRec keep = *club.CurMedl;
    club.FindMember(ClearRtn, "", rec, found, fileEnd);
    for (;;) {
        club.FindMember(NextRtn, "", rec, found, fileEnd);
        if (fileEnd) break;
        AddToFeeCategory(fresh, *club.CurMedl);
    }
    *club.CurMedl = keep;
    for (int c = 0; c <= 5; ++c) {
        if (fresh.Category[c].Count != club.CurInfo->Category[c].Count ||
            fresh.Category[c].sumavg != club.CurInfo->Category[c].sumavg ||
            fresh.Category[c].medlavg != club.CurInfo->Category[c].medlavg)
            return "fee category " + std::to_string(c);
    }
    return {};
}

} // namespace clubgen
