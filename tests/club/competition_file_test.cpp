// The competition and team file layer: team records through `laganm`, the
// fee sums and season statistics, and the entry sort.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "base/codepage.h"
#include "club/competition_file.h"
#include "club/member_file.h"
#include "storage/isam.h"
#include "storage/file_layer_double.h"
#include "tests/club/club_fixture.h"

using clubtest::ClubTest;

namespace {

template <typename T>
std::string BytesOf(const T& t) { return std::string(reinterpret_cast<const char*>(&t), sizeof t); }

class CompetitionTest : public ClubTest {
protected:
    void SetUp() override {
        ClubTest::SetUp();
        MakeClubFile();
        AddClub("OK Alfa");
        SelectSeason(1);
        ASSERT_TRUE(club->SeasonFilesOpen);
    }
    // A new competition of the date, stored; returns its record number.
    std::int32_t AddComp(const std::string& date, int teamRows = 0) {
        club->NewAnmRec();
        club->CurAnm->tDatum = date;
        for (int i = 1; i <= teamRows; ++i) {
            club->CurLag->L[i].antal = 1;
            club->CurLag->L[i].namn = "Lag " + std::to_string(i);
            club->CurLag->L[i].avgift = 300.0;
        }
        club->RecountTeamTotals();
        std::int32_t rec = 0;
        club->AddCompetition(true, rec);
        EXPECT_TRUE(IsamSuccess) << IsamError;
        return rec;
    }
    // The competitions in key order as "tDatum/Tvl", as the register lists them.
    std::vector<std::string> Walk() {
        std::vector<std::string> dates;
        std::int32_t rec = 0;
        bool found = false, fileEnd = false;
        club->FindCompetition(ClearRtn, "", rec, found, fileEnd);
        for (;;) {
            club->FindCompetition(NextRtn, "", rec, found, fileEnd);
            if (fileEnd) break;
            dates.push_back(club->CurAnm->tDatum.str() + "/" + club->CurAnm->Tvl.str());
        }
        return dates;
    }
    bool Find(std::int32_t rec) {
        bool found = false, fileEnd = true;
        club->FindCompetition(RcRtn, "", rec, found, fileEnd);
        return found;
    }
    // A change as the register makes it.
    template <typename Edit>
    void Change(std::int32_t rec, Edit edit) {
        ASSERT_TRUE(Find(rec));
        club->DeleteCompetition(RcRtn, "", rec, false);
        ASSERT_TRUE(IsamSuccess);
        edit();
        club->AddCompetition(false, rec);
        ASSERT_TRUE(IsamSuccess) << IsamError;
    }
    // The link as the competition file holds it.
    std::int32_t StoredLink(std::int32_t rec) {
        auto r = std::make_unique<AnmRec>();
        GetRec(club->AnmFile, rec, r.get());
        return r->laganm;
    }
    std::int32_t AddMember(const std::string& last, const std::string& first, const std::string& code,
                           const std::string& lnr = "9999") {
        club->NewMedlRec();
        club->CurMedl->lastname = last;
        club->CurMedl->firstname = first;
        club->CurMedl->avgkod = code;
        club->CurMedl->Lnr = lnr;
        std::int32_t rec = 0;
        club->AddMember(true, rec);
        EXPECT_TRUE(IsamSuccess);
        return rec;
    }
    void Entry(int row, std::int32_t prec, const std::string& last, const std::string& first, const std::string& klass,
               int ltid = 0, int avgflag = fgOther, int late = 0) {
        persanmRec& e = club->CurAnm->persAnm[row];
        e.prec = static_cast<std::int16_t>(prec);
        e.lastname = last;
        e.firstname = first;
        e.klass = klass;
        e.ltid = ltid;
        e.avgflag = static_cast<std::uint8_t>(avgflag);
        e.eavgflag = static_cast<std::uint8_t>(late);
    }
};

TEST_F(CompetitionTest, TeamRecordLivesWhileItHasRows) {
    const std::int32_t rec = AddComp("25-05-01");
    EXPECT_EQ(club->CurAnm->laganm, 0);
    EXPECT_EQ(UsedRecs(club->LagFile), 0);
    EXPECT_EQ(club->CurAnm->iLnr, rec);

    Change(rec, [&] {
        club->CurLag->L[1].antal = 1;
        club->CurLag->L[1].avgift = 450.0;
        club->CurLag->L[1].namn = "Lag 1/H21/Berg";
        club->RecountTeamTotals();
    });
    EXPECT_EQ(UsedRecs(club->LagFile), 1);
    const std::int32_t link = club->CurAnm->laganm;
    EXPECT_EQ(link, 1);
    EXPECT_EQ(StoredLink(rec), 1);
    ASSERT_TRUE(Find(rec));
    EXPECT_EQ(club->CurLag->L[0].antal, 1);
    EXPECT_EQ(club->CurLag->L[0].avgift, 450.0);
    EXPECT_EQ(club->CurLag->L[1].namn.view(), "Lag 1/H21/Berg");
    EXPECT_TRUE(club->HasEntries());

    Change(rec, [&] {
        club->CurLag->L[1].antal = 0;
        club->RecountTeamTotals();
    });
    EXPECT_EQ(club->CurAnm->laganm, 0);
    EXPECT_EQ(StoredLink(rec), 0);
    EXPECT_EQ(UsedRecs(club->LagFile), 0);
    EXPECT_FALSE(club->HasEntries());
}

TEST_F(CompetitionTest, TeamRecordsAreNeverSharedAcrossDeleteAndReAdd) {
    const std::int32_t a = AddComp("25-05-01", 2);
    ASSERT_EQ(club->CurAnm->laganm, 1);

    // Deleting a competition frees its team record, which a new one reuses.
    club->DeleteCompetition(FindRtn, "25-05-01", 0, true);
    ASSERT_TRUE(IsamSuccess);
    EXPECT_EQ(svc.messageLine, Ansi("Anmälningen \"25-05-01\", raderad..."));
    EXPECT_EQ(UsedRecs(club->LagFile), 0);
    EXPECT_FALSE(Find(a));
    const std::int32_t b = AddComp("25-06-01", 1);
    EXPECT_EQ(club->CurAnm->laganm, 1);

    // A competition whose team record emptied: the link is dropped on the
    // file too, so the freed slot does not come back to it as another's.
    const std::int32_t c = AddComp("25-07-01", 1);
    const std::int32_t cLink = club->CurAnm->laganm;
    ASSERT_EQ(cLink, 2);
    {
        auto lag = std::make_unique<LagRec>();
        GetRec(club->LagFile, cLink, lag.get());
        lag->L[0].antal = 0;
        lag->L[1].antal = 0;
        PutRec(club->LagFile, cLink, lag.get());
    }
    ASSERT_TRUE(Find(c));
    EXPECT_EQ(club->CurAnm->laganm, 0);
    EXPECT_EQ(StoredLink(c), 0);
    EXPECT_EQ(UsedRecs(club->LagFile), 1);
    const std::int32_t d = AddComp("25-08-01", 3);
    EXPECT_EQ(club->CurAnm->laganm, cLink);  // the slot went to d
    ASSERT_TRUE(Find(c));
    EXPECT_EQ(club->CurAnm->laganm, 0);
    EXPECT_EQ(club->CurLag->L[0].antal, 0);
    ASSERT_TRUE(Find(d));
    EXPECT_EQ(club->CurLag->L[0].antal, 3);
    ASSERT_TRUE(Find(b));
    EXPECT_EQ(club->CurLag->L[0].antal, 1);

    // A link to a freed slot is dropped the same way, and that slot is not
    // freed a second time.
    club->DeleteTeamRecord(RcRtn, "", 1, true);
    ASSERT_TRUE(IsamSuccess);
    const std::int32_t freeBefore = UsedRecs(club->LagFile);
    club->DeleteTeamRecord(RcRtn, "", 1, true);
    EXPECT_EQ(UsedRecs(club->LagFile), freeBefore);
    ASSERT_TRUE(Find(b));
    EXPECT_EQ(club->CurAnm->laganm, 0);
    EXPECT_EQ(StoredLink(b), 0);
    const std::int32_t e = AddComp("25-09-01", 1);
    const std::int32_t f = AddComp("25-10-01", 1);
    ASSERT_TRUE(Find(e));
    const std::int32_t eLink = club->CurAnm->laganm;
    ASSERT_TRUE(Find(f));
    EXPECT_NE(club->CurAnm->laganm, eLink);
}

TEST_F(CompetitionTest, CompetitionsWalkInDateOrderWithDuplicates) {
    AddComp("25-06-01");
    AddComp("25-05-01");
    AddComp("25-05-01");
    EXPECT_EQ(Walk(), (std::vector<std::string>{"25-05-01/", "25-05-01/", "25-06-01/"}));
}

TEST_F(CompetitionTest, PlusThenMinusLeavesTheSumsByteForByte) {
    ClubData& c = *club;
    c.CurInfo->Category[1].Name = "U";
    const std::int32_t m = AddMember("Berg", "Olle", "U");
    c.NewAnmRec();
    ASSERT_EQ(c.CurAnm->avgu, 35.0);
    ASSERT_EQ(c.CurAnm->efaktor.view(), "*1.5");
    c.CurAnm->logi[1] = 150.0;
    c.CurAnm->logi[2] = 50.0;
    // A late youth entry without a fee of its own.
    Entry(1, m, "Berg", "Olle", "H10", 0, fgYouth, 1);
    const std::string sumBefore = BytesOf(c.CurAnm->Sum);
    const std::string statsBefore = BytesOf(c.CurInfo->CategoryAnm);

    c.AddEntryTotals(+1);
    const SumRec& s = c.CurAnm->Sum;
    EXPECT_EQ(s.eft, 52.5);
    EXPECT_EQ(s.eu, 52.5);
    EXPECT_EQ(s.all, 52.5);
    EXPECT_EQ(s.neft, 1);
    EXPECT_EQ(s.neu, 1);
    EXPECT_EQ(s.nord, 0);
    EXPECT_EQ(s.u, 0.0);
    EXPECT_EQ(c.CurInfo->CategoryAnm[1][1].EanmCount, 1);
    EXPECT_EQ(c.CurInfo->CategoryAnm[1][1].sumEanmavg, 52.5);
    EXPECT_EQ(c.CurInfo->CategoryAnm[1][0].EanmCount, 1);
    c.AddEntryTotals(-1);
    EXPECT_EQ(BytesOf(c.CurAnm->Sum), sumBefore);
    EXPECT_EQ(BytesOf(c.CurInfo->CategoryAnm), statsBefore);

    // Extra fees go into the total only.
    c.CurAnm->persAnm[1].logi[1] = true;
    c.CurAnm->persAnm[1].logi[2] = true;
    c.CurAnm->persAnm[1].eavgflag = 0;
    c.CurAnm->persAnm[1].avgflag = fgElite;
    c.CurAnm->persAnm[1].avgift = 120.0;
    c.AddEntryTotals(+1);
    EXPECT_EQ(s.all, 320.0);
    EXPECT_EQ(s.e, 120.0);
    EXPECT_EQ(s.ord, 120.0);
    EXPECT_EQ(s.ne, 1);
    EXPECT_EQ(s.nord, 1);
    EXPECT_EQ(c.CurInfo->CategoryAnm[1][1].AnmCount, 1);
    EXPECT_EQ(c.CurInfo->CategoryAnm[1][1].sumAnmavg, 120.0);
    EXPECT_TRUE(c.HasEntries());
    c.AddEntryTotals(-1);
    EXPECT_EQ(BytesOf(c.CurAnm->Sum), sumBefore);
    EXPECT_EQ(BytesOf(c.CurInfo->CategoryAnm), statsBefore);
    EXPECT_FALSE(c.HasEntries());

    // The same through the recount, which also sorts.
    c.RecountAndSortEntries(+1);
    EXPECT_EQ(s.all, 320.0);
    c.RecountAndSortEntries(-1);
    EXPECT_EQ(BytesOf(c.CurAnm->Sum), sumBefore);
    EXPECT_EQ(BytesOf(c.CurInfo->CategoryAnm), statsBefore);
}

TEST_F(CompetitionTest, EntriesAreSortedInNumberClassOrder) {
    ClubData& c = *club;
    const std::int32_t a = AddMember("Asp", "Anna", "ZZ", "12");
    const std::int32_t b = AddMember("Berg", "Bo", "ZZ", "7");
    const std::int32_t d = AddMember("Dahl", "Dan", "ZZ", "3");
    const std::int32_t e = AddMember("Ek", "Eva", "ZZ", "5");
    c.NewAnmRec();
    Entry(1, a, "Asp", "Anna", "H21", 3000);
    Entry(2, b, "Berg", "Bo", "H10", 1500);
    // row 3 empty
    Entry(4, d, "Dahl", "Dan", "D21E", 4000);
    Entry(5, e, "Ek", "Eva", "H21", 3000);  // same class and time as Anna: by member number
    Entry(6, d, "Dahl", "Dan", "H21", 2900);
    c.CurAnm->persAnm[6].stid = 77;  // the rows move whole
    c.RecountAndSortEntries(+1);
    std::vector<std::string> order;
    for (int i = 1; i <= 7; ++i)
        order.push_back(c.CurAnm->persAnm[i].firstname.str() + "/" + c.CurAnm->persAnm[i].klass.str());
    EXPECT_EQ(order, (std::vector<std::string>{"Dan/D21E", "Dan/H21", "Eva/H21", "Anna/H21", "Bo/H10", "/", "/"}));
    EXPECT_EQ(c.CurAnm->persAnm[2].stid, 77);
    EXPECT_EQ(svc.countersOpen, 0);
    EXPECT_EQ(c.CurAnm->Sum.nord, 5);

    // -1 changes the sums only, never the order.
    const persAnmArr before = c.CurAnm->persAnm;
    c.RecountAndSortEntries(-1);
    EXPECT_EQ(BytesOf(c.CurAnm->persAnm), BytesOf(before));
    EXPECT_EQ(c.CurAnm->Sum.nord, 0);
}

TEST_F(CompetitionTest, EqualOrderTextsChangePlacesInTheExchangeSort) {
    // Two entries whose members are gone share the last order text; the
    // exchange sort swaps equal texts, so they end up reversed behind the
    // others (a stable sort would keep them in order).
    ClubData& c = *club;
    const std::int32_t a = AddMember("Asp", "Anna", "ZZ", "12");
    c.NewAnmRec();
    Entry(1, 99, "Zeta", "Gone1", "H21", 100);
    Entry(2, 98, "Zeta", "Gone2", "H21", 100);
    Entry(3, a, "Asp", "Anna", "H21", 100);
    c.RecountAndSortEntries(+1);
    std::vector<std::string> order;
    for (int i = 1; i <= 4; ++i) order.push_back(c.CurAnm->persAnm[i].firstname.str());
    EXPECT_EQ(order, (std::vector<std::string>{"Anna", "Gone2", "Gone1", ""}));
    EXPECT_EQ(c.CurAnm->persAnm[2].prec, 98);
    EXPECT_EQ(c.CurAnm->Sum.nord, 3);
}

TEST_F(CompetitionTest, RecountGivesStatisticsOnlyToAMemberOfTheEntrysNames) {
    ClubData& c = *club;
    c.CurInfo->Category[1].Name = "A";
    c.CurInfo->Category[2].Name = "B";
    AddMember("Berg", "Olle", "A");
    const std::int32_t other = AddMember("Bergman", "Per", "B");
    c.NewAnmRec();
    // The entry's member was deleted; its number now names another member,
    // and its name key reaches yet another one.
    Entry(1, 99, "Berg", "Ove", "H21", 100, fgOther);
    Entry(2, other, "Bergman", "Per", "H10", 100, fgOther);
    const std::string statsBefore = BytesOf(c.CurInfo->CategoryAnm);
    c.RecountAndSortEntries(+1);
    EXPECT_EQ(c.CurInfo->CategoryAnm[1][1].AnmCount, 0);  // not Olle's
    EXPECT_EQ(c.CurInfo->CategoryAnm[1][2].AnmCount, 1);  // Per's own entry
    EXPECT_EQ(c.CurInfo->CategoryAnm[1][0].AnmCount, 1);
    EXPECT_EQ(c.CurAnm->Sum.no, 2);  // the competition's sums count both
    // The row is still placed by the member its key reached.
    EXPECT_EQ(c.CurAnm->persAnm[1].firstname.view(), "Ove");
    c.RecountAndSortEntries(-1);
    EXPECT_EQ(BytesOf(c.CurInfo->CategoryAnm), statsBefore);
}

TEST_F(CompetitionTest, TotalsGiveStatisticsToTheMemberTheEntryNames) {
    ClubData& c = *club;
    c.CurInfo->Category[1].Name = "A";
    c.CurInfo->Category[2].Name = "B";
    c.CurInfo->Category[3].Name = "C";
    const std::int32_t olle = AddMember("Berg", "Olle", "A");
    const std::int32_t per = AddMember("Bergman", "Per", "B");
    AddMember("Lund", "Eva", "C");
    c.NewAnmRec();
    // Eva's entry still carries the number that is Olle's now; Ove is gone,
    // his number reused by Per.
    Entry(1, olle, "Lund", "Eva", "H21", 100, fgOther);
    Entry(2, per, "Ek", "Ove", "H21", 100, fgOther);
    Entry(3, per, "BERGMAN", "per", "H21", 100, fgOther, 1);  // names match upper-cased
    const std::string statsBefore = BytesOf(c.CurInfo->CategoryAnm);
    c.AddEntryTotals(+1);
    const auto& season = c.CurInfo->CategoryAnm[1];
    EXPECT_EQ(season[1].AnmCount, 0);   // not Olle's
    EXPECT_EQ(season[3].AnmCount, 1);   // Eva's, found by her name
    EXPECT_EQ(season[2].AnmCount, 0);   // Ove's entry counts under nobody
    EXPECT_EQ(season[2].EanmCount, 1);  // Per's own late entry
    EXPECT_EQ(season[0].AnmCount, 1);
    EXPECT_EQ(season[0].EanmCount, 1);
    EXPECT_EQ(c.CurAnm->Sum.no, 2);     // the competition's sums count every row
    EXPECT_EQ(c.CurAnm->Sum.neo, 1);
    c.AddEntryTotals(-1);
    EXPECT_EQ(BytesOf(c.CurInfo->CategoryAnm), statsBefore);
}

TEST_F(CompetitionTest, RecountWithoutMemoryChangesNothing) {
    ClubData& c = *club;
    const std::int32_t a = AddMember("Asp", "Anna", "ZZ");
    c.NewAnmRec();
    Entry(1, a, "Asp", "Anna", "H21");
    const std::string before = BytesOf(*c.CurAnm);
    svc.memoryCheck = [](std::int64_t bytes) { return bytes < 45828; };
    c.RecountAndSortEntries(+1);
    EXPECT_EQ(BytesOf(*c.CurAnm), before);
    EXPECT_EQ(svc.shown.back().code, 201);
    EXPECT_EQ(svc.shown.back().text, Ansi("Minnesbrist vid uppdatering av räknare"));
}

TEST_F(CompetitionTest, HasEntriesReadsTeamTotalsFirst) {
    ClubData& c = *club;
    c.NewAnmRec();
    EXPECT_FALSE(c.HasEntries());
    c.CurAnm->Sum.nu = 1;
    EXPECT_TRUE(c.HasEntries());
    c.CurLag->L[0].antal = -1;  // a negative team total decides alone
    EXPECT_FALSE(c.HasEntries());
    c.CurAnm->Sum.nu = 0;
    c.CurAnm->Sum.nord = 3;  // entries without a fee group are not counted
    c.CurLag->L[0].antal = 0;
    EXPECT_FALSE(c.HasEntries());
}

TEST_F(CompetitionTest, ARewriteWithoutItsTakeOutReplacesItsKey) {
    // The import rewrites the competition it found by its key, with no
    // take-out before: it is still listed once, under its new key.
    const std::int32_t rec = AddComp("25-05-01", 1);
    AddComp("25-06-01");
    std::int32_t r = 0;
    bool found = false, fileEnd = true;
    club->FindCompetition(FindRtn, "25-05-01", r, found, fileEnd);
    ASSERT_TRUE(found);
    club->CurAnm->Tvl = "Sprinten";
    club->AddCompetition(false, r);
    ASSERT_TRUE(IsamSuccess) << IsamError;
    EXPECT_EQ(Walk(), (std::vector<std::string>{"25-05-01/Sprinten", "25-06-01/"}));
    EXPECT_EQ(StoredLink(rec), 1);

    club->FindCompetition(FindRtn, "25-05-01", r, found, fileEnd);
    ASSERT_TRUE(found);
    club->CurAnm->tDatum = "25-07-01";
    club->AddCompetition(false, r);
    ASSERT_TRUE(IsamSuccess) << IsamError;
    EXPECT_EQ(Walk(), (std::vector<std::string>{"25-06-01/", "25-07-01/Sprinten"}));

    // A freed competition is not written again.
    club->DeleteCompetition(RcRtn, "", rec, true);
    ASSERT_TRUE(IsamSuccess);
    const std::string before = Bytes("Anm0101.DAT");
    std::int32_t gone = rec;
    club->AddCompetition(false, gone);
    EXPECT_FALSE(IsamSuccess);
    EXPECT_EQ(Bytes("Anm0101.DAT"), before);
    EXPECT_EQ(Walk(), (std::vector<std::string>{"25-06-01/"}));
}

// --- on the file-layer double: no fsync, and failures on demand ---

class CompetitionDoubleTest : public CompetitionTest {
protected:
    void SetUp() override {
        SetFileLayer(&fs);
        CompetitionTest::SetUp();
    }
    void TearDown() override {
        CompetitionTest::TearDown();
        SetFileLayer(nullptr);
    }
    // Links of live competitions that another one shares or that lead to a
    // free slot.
    std::string BadLinks() {
        std::string bad;
        std::set<std::int32_t> links;
        auto anm = std::make_unique<AnmRec>();
        auto lag = std::make_unique<LagRec>();
        for (std::int32_t r = 1; r < FileLen(club->AnmFile); ++r) {
            GetRec(club->AnmFile, r, anm.get());
            if (anm->DataStatus != 0 || anm->laganm < 1) continue;
            if (!links.insert(anm->laganm).second) bad += "shared " + std::to_string(anm->laganm) + " ";
            GetRec(club->LagFile, anm->laganm, lag.get());
            if (!IsamSuccess || lag->DataStatus != 0) bad += "free " + std::to_string(anm->laganm) + " ";
        }
        return bad;
    }
    FileLayerDouble fs;
};

TEST_F(CompetitionDoubleTest, The200thCompetitionIsRefused) {
    for (int i = 1; i <= MaxCompetitions; ++i) {
        club->NewAnmRec();
        std::int32_t rec = 0;
        club->AddCompetition(true, rec);
        ASSERT_EQ(rec, i) << IsamError;
    }
    club->NewAnmRec();
    std::int32_t rec = 5;
    club->AddCompetition(true, rec);
    EXPECT_FALSE(IsamSuccess);
    EXPECT_EQ(rec, 0);
    // 200 right-aligned in four places, as the text is built.
    EXPECT_EQ(svc.messageLine, Ansi("Maxantalet [ 200] uppnått. Kan ej addera!"));
    EXPECT_EQ(UsedRecs(club->AnmFile), 199);
}

TEST_F(CompetitionDoubleTest, AFailedWriteNeverLeavesTwoCompetitionsOnOneTeamRecord) {
    // Each write of dropping an emptied team record fails in turn, in a
    // change and in a read that finds the record empty: the slot is freed
    // only once no stored competition links to it, so the team records
    // stored afterwards are never shared.
    for (int n = 1; n <= 30; ++n) {
        for (const bool byRead : {false, true}) {
            SCOPED_TRACE((byRead ? "read, failing write " : "change, failing write ") + std::to_string(n));
            fs.ClearFailures();
            club->CloseSeasonFiles();
            DeleteFileBlock(File("Anm0101"));
            DeleteFileBlock(File("Lag0101"));
            SelectSeason(1);
            const std::int32_t a = AddComp("25-05-01", 2);
            ASSERT_EQ(club->CurAnm->laganm, 1);
            if (byRead) {
                auto lag = std::make_unique<LagRec>();
                GetRec(club->LagFile, 1, lag.get());
                lag->L[0].antal = 0;
                PutRec(club->LagFile, 1, lag.get());
            }
            fs.FailCall(FileOp::WriteAt, n);
            if (byRead) {
                Find(a);
            } else {
                Find(a);
                club->DeleteCompetition(RcRtn, "", a, false);
                club->CurLag->L[1].antal = 0;
                club->CurLag->L[2].antal = 0;
                club->RecountTeamTotals();
                std::int32_t rec = a;
                club->AddCompetition(false, rec);
            }
            fs.ClearFailures();
            AddComp("25-06-01", 1);
            AddComp("25-07-01", 1);
            EXPECT_EQ(BadLinks(), "");
        }
    }
}

} // namespace
