#pragma once
// A club whose season holds what the results and badge exports must tell
// apart: a competition of individual results (a winner, the example times in
// an H21 and a Pre class, "godkänd" and "fullföljt", a deleted member's
// placing, a name with "<", unpublished codes and a row without a result), a
// team competition with placed and unplaced rows, one with no published
// result, and one whose organiser's address is of a scheme not to link.
// Badges are spread so that every kind of group shows: several badges of
// one member, a member without a class (not picked), a deleted member, a
// damaged record number beyond the badge table.
#include <cstdint>
#include <string>

#include "registers/dialog_views.h"
#include "registers/pick.h"
#include "tests/exchange/exchange_fixture.h"

namespace exchangetest {

// The texts of the club, its competitions and members that a test may make
// hostile.
struct ResultTexts {
    std::string klubb = "OK Resultat";
    std::string arr1 = "OK Älgen";
    std::string tvl1 = "Vårsprinten";
    std::string url1 = "www.algen.se/res?a=1&b=2";
    std::string url4 = "javascript:alert(1)";
    std::string tvl4 = "Höstsprinten";
    std::string lastLt = "<Lt>";        // a name with "<"
    std::string firstLt = "Dan";
    std::string klassPre = "Pre";
    std::string team1 = "Lag 1/H21/Berg";
};

class ResultsTest : public ExchangeTest {
protected:
    void SetUp() override {
        ExchangeTest::SetUp();
        pickView = std::make_unique<ScopedDialogView<PickDialogModel>>([this](WindowHandle, PickDialogModel& m) {
            pickCaptions.push_back(m.caption());
            if (!pickAnswer) return false;
            m.AllButton();
            return true;
        });
    }
    void TearDown() override {
        pickView.reset();
        ExchangeTest::TearDown();
    }

    void BuildResultsClub(const ResultTexts& t = {}) {
        MakeClubFile();
        AddClub(Ansi(t.klubb));
        auto withClass = [](const char* klass) { return [klass](MedlRec& m) { m.aktiv = klass; }; };
        anna = AddMember("Andersson", "Anna", "0001", withClass("D21"));
        bo = AddMember("Berg", "Bo", "0002", withClass("H21"));
        cecilia = AddMember("Carlsson", "Cecilia", "0003", withClass("D12"));
        lt = AddMember(t.lastLt, t.firstLt, "0004", withClass("H35"));
        erik = AddMember("Ek", "Erik", "0005");
        gone = AddMember("Gran", "Gustav", "0006", withClass("H40"));
        fia = AddMember("Öberg", "Fia", "0007", withClass("D45"));
        club->DeleteMember(RcRtn, "", gone, true);
        ASSERT_TRUE(IsamSuccess) << IsamError;

        SelectSeason(1);
        ASSERT_TRUE(club->SeasonFilesOpen);
        AddCompetition("31-04-12", t.tvl1, t.arr1, [&](AnmRec& a, LagRec&) {
            a.arrurl = Ansi(t.url1);
            Result(a.persAnm[1], bo, "Berg", "Bo", "H21", 1, 12, 2507, 2507, bcGold);
            Result(a.persAnm[2], lt, t.lastLt, t.firstLt, "H21", 2, 12, 2507, 2712, bcSilver);
            Result(a.persAnm[3], cecilia, "Carlsson", "Cecilia", t.klassPre, 3, 0, 2507, 2712, bcYouthSilver);
            Result(a.persAnm[4], anna, "Andersson", "Anna", "D21", rcGodkand, 30, 2800, 3000, bcBronze);
            Result(a.persAnm[5], fia, "Öberg", "Fia", "D45", rcFullfoljt, 0, 0, 0, bcYouthMaster);
            Result(a.persAnm[6], gone, "Gran", "Gustav", "H40", 4, 9, 1800, 2000, bcSilver);
            Result(a.persAnm[7], erik, "Ek", "Erik", "H21", rcUtgatt, 12, 2507, 0, bcNone);
            // Row 8 is empty; row 9 has no result yet.
            Result(a.persAnm[9], anna, "Andersson", "Anna", "D21", rcNoResult, 0, 0, 0, bcNone);
            club->AddEntryTotals(1);
        });
        AddCompetition("31-05-01", "Klubbkavlen", "OK Resultat", [&](AnmRec&, LagRec& l) {
            TeamRow(l.L[1], Ansi(t.team1), 300.0, 1, 7200);
            TeamRow(l.L[2], "Lag 3/H21/Ek", 300.0, rcGodkand, 8000);
            TeamRow(l.L[4], Ansi("Lag 2/D21/Öberg"), 300.0, 2, 7300);
            l.L[4].startande = 0;
        });
        AddCompetition("31-05-20", "Nattcupen", "OK Ugglan", [&](AnmRec& a, LagRec&) {
            Result(a.persAnm[1], erik, "Ek", "Erik", "H21", rcUtgatt, 0, 0, 0, bcBronze);
            Result(a.persAnm[2], bo, "Berg", "Bo", "H21", rcNoResult, 0, 0, 0, bcSilver);
            // A damaged record number beyond every member.
            Result(a.persAnm[3], anna, "Andersson", "Anna", "D21", rcNoResult, 0, 0, 0, bcGold);
            a.persAnm[3].prec = 1700;
            club->AddEntryTotals(1);
        });
        AddCompetition("31-06-02", t.tvl4, "OK Ugglan", [&](AnmRec& a, LagRec&) {
            a.arrurl = Ansi(t.url4);
            Result(a.persAnm[1], fia, "Öberg", "Fia", "D45", 1, 5, 3100, 3100, bcGold);
            club->AddEntryTotals(1);
        });
    }

    static void Result(persanmRec& e, std::int32_t prec, const std::string& last, const std::string& first,
                       const std::string& klass, std::int16_t plats, std::int16_t startande, std::int32_t segrtid,
                       std::int32_t ltid, std::uint8_t badge) {
        Entry(e, prec, last, first, Ansi(klass), fgElite, badge);
        e.plats = plats;
        e.startande = startande;
        e.segrtid = segrtid;
        e.ltid = ltid;
    }

    bool pickAnswer = true;  // OK with every line chosen; false: cancelled
    std::vector<std::string> pickCaptions;
    std::unique_ptr<ScopedDialogView<PickDialogModel>> pickView;
    std::int32_t anna = 0, bo = 0, cecilia = 0, lt = 0, erik = 0, gone = 0, fia = 0;
};

} // namespace exchangetest
