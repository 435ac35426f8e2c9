#pragma once
// A small sample club for the exchange files, on real files in a temporary
// data folder, with a fixed clock, caption and save dialog. The club and its
// season 3 hold what the format must carry: fee categories and giro settings,
// addresses and giro text lines (an empty one, one that begins with "*", one
// with a comma), members with chip numbers, rankings and ranking points, one
// filled to every field's capacity, one deleted; competitions in key order:
// one with individual entries (badges, lodging, a late entry, a result code,
// an empty row, the deleted member's entry, an entry that names its member
// by another record number and in other case), a team competition that also
// holds individual entries, two without entries (one named "*Inställd"), and
// one whose organiser and web address hold commas.
//
// The golden files under tests/exchange/golden/ are the exports of this club
// with this clock and caption.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/clock.h"
#include "base/codepage.h"
#include "base/counter.h"
#include "base/ixport.h"
#include "base/messages.h"
#include "tests/club/club_fixture.h"
#include "tests/support/scripted_file_dialog.h"
#include "tests/support/temp_dir.h"

namespace exchangetest {

inline const char* const SampleCaption = "KanvoW64.2024 240416 test";
inline ClockReading SampleClock() { return ClockReading{2031, 4, 2, 19, 20, 5, 0, 3}; }

// The CR LF lines of a file's bytes.
inline std::vector<std::string> CrLfLines(const std::string& bytes) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) {
            out.push_back(bytes.substr(at));
            break;
        }
        out.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

inline std::string GoldenPath(const std::string& name) {
    return std::string(KLUBB_SOURCE_DIR) + "/tests/exchange/golden/" + name;
}

class ExchangeTest : public clubtest::ClubTest {
protected:
    struct Boxes : MessageBoxes {
        std::vector<std::string> shown;
        int Show(MessageBoxKind, std::string_view text) override {
            shown.emplace_back(text);
            return MsgButtonOk;
        }
    };

    void SetUp() override {
        ClubTest::SetUp();
        SetClock(SampleClock);
        SetIxportCaption(SampleCaption);
        SetMessageBoxes(&boxes);
        dialog.Install();
        MessageLine = "";
    }
    void TearDown() override {
        SetMessageBoxes(nullptr);
        SetClock({});
        SetIxportCaption("");
        ClubTest::TearDown();
    }

    std::int32_t AddMember(const std::string& last, const std::string& first, const std::string& lnr) {
        club->NewMedlRec();
        club->CurMedl->lastname = Ansi(last);
        club->CurMedl->firstname = Ansi(first);
        club->CurMedl->Lnr = lnr;
        std::int32_t rec = 0;
        club->AddMember(true, rec);
        EXPECT_TRUE(IsamSuccess) << IsamError;
        return rec;
    }
    // The member just added, changed in CurMedl by edit and stored again.
    template <typename Edit>
    std::int32_t AddMember(const std::string& last, const std::string& first, const std::string& lnr, Edit edit) {
        club->NewMedlRec();
        club->CurMedl->lastname = Ansi(last);
        club->CurMedl->firstname = Ansi(first);
        club->CurMedl->Lnr = lnr;
        edit(*club->CurMedl);
        std::int32_t rec = 0;
        club->AddMember(true, rec);
        EXPECT_TRUE(IsamSuccess) << IsamError;
        return rec;
    }

    static void Entry(persanmRec& e, std::int32_t prec, const std::string& last, const std::string& first,
                      const std::string& klass, std::uint8_t feeGroup = 0, std::uint8_t badge = 0, double fee = 0.0) {
        e.prec = static_cast<std::int16_t>(prec);
        e.lastname = Ansi(last);
        e.firstname = Ansi(first);
        e.klass = klass;
        e.avgflag = feeGroup;
        e.mark = badge;
        e.avgift = fee;
    }

    // A team row in use of 12 starters whose winner ran 7200 seconds.
    static void TeamRow(laganmRec& row, const std::string& name, double fee, std::int16_t plats, std::int32_t ltid) {
        row.antal = 1;
        row.namn = name;
        row.avgift = fee;
        row.plats = plats;
        row.startande = 12;
        row.segrtid = 7200;
        row.ltid = ltid;
    }

    template <typename Edit>
    std::int32_t AddCompetition(const std::string& date, const std::string& name, const std::string& arr, Edit edit) {
        club->NewAnmRec();
        club->CurAnm->tDatum = date;
        club->CurAnm->Tvl = Ansi(name);
        club->CurAnm->Arr = Ansi(arr);
        edit(*club->CurAnm, *club->CurLag);
        club->RecountTeamTotals();
        std::int32_t rec = 0;
        club->AddCompetition(true, rec);
        EXPECT_TRUE(IsamSuccess) << IsamError;
        return rec;
    }

    // The sample club, current with its season 3.
    void BuildSampleClub() {
        MakeClubFile();
        AddClub("Testklubben");
        InfoRec& info = *club->CurInfo;
        info.EgetBG = "5050-1055";
        info.EgetPG = "12 34 56-7";
        info.postgiromode = bankgiro;
        info.Category[1].Name = "SE";
        info.Category[1].medlavg = 300.0;
        info.Category[2].Name = "JU";
        info.Category[2].medlavg = 150.5;
        info.Category[3].Name = "FA";
        info.Category[3].medlavg = 500.0;
        info.avge = 120.0;
        info.avgu = 35.0;
        info.avgo = -5.5;
        info.licens = true;
        info.adress[1] = "OK Testklubben";
        info.adress[2] = Ansi("Box 12, Skogsvägen");
        info.adress[3] = Ansi("123 45 Åby");
        info.adress[5] = "Sverige";  // the fifth line is not carried
        info.adressR[1] = "Resultat";
        info.adressR[2] = Ansi("Åsa Öberg");
        info.adressK[1] = Ansi("Kassör");
        info.girotext[1] = "*** OBS";
        info.girotext[2] = "Medlemsavgift 2031, senast";
        info.girotext[4] = Ansi("31 mars. Tack på förhand!");
        info.girotext[9] = ";slut";
        std::int32_t n = club->CurrentClub();
        club->WriteInfoRec(false, n);
        ASSERT_TRUE(IsamSuccess) << IsamError;

        oberg = AddMember("Öberg", "Åsa", "0012", [](MedlRec& m) {
            m.adress = "Storgatan 1, lgh 3";
            m.postnr = "123 45";
            m.ort = Ansi("Åby");
            m.emailadr = "asa@example.se";
            m.persnr = "810203-1234";
            m.Utdkod = "A";
            m.avgkod = "SE";
            m.tfn = "070-123 45 67";
            m.funkt = Ansi("tränare");
            m.bricknummersi = 123456;
            m.aktiv = "D45";
            m.ranking = 17;
            m.rankingpoints = 12345;
        });
        full = AddMember("Abcdefghijklmnopqrstuvwxyzabcd", "Bcdefghijklmno", "9876", [](MedlRec& m) {
            m.adress = "Cdefghijklmnopqrstuvwx";
            m.postnr = "1234567";
            m.ort = "Defghijklmno";
            m.emailadr = "efghijklmnopqrstuvwxyz@abcdefghijklmn.se";
            m.persnr = "19810203-12";
            m.Utdkod = "UK";
            m.avgkod = "JU";
            m.tfn = "+4670123456789";
            m.funkt = "ordf/kas";
            m.bricknummersi = 2147483647;
            m.bricknummerem = -1;
            m.aktiv = "H21E-lng";
            m.ranking = 99999;
            m.rankingpoints = 2147483647;
        });
        lindqvist = AddMember("Lindqvist", "Per-Olof", "0003", [](MedlRec& m) { m.avgkod = "JU"; });
        ek = AddMember("Ek", "Kalle", "0040");
        bjork = AddMember("Björk", "Eva", "0041", [](MedlRec& m) { m.rankingpoints = -550; });
        club->DeleteMember(RcRtn, "", ek, true);
        ASSERT_TRUE(IsamSuccess) << IsamError;

        SelectSeason(3);
        ASSERT_TRUE(club->SeasonFilesOpen);
        AddCompetition("31-04-12", "Vårsprinten", "OK Älgen", [&](AnmRec& a, LagRec&) {
            a.Dag = Ansi("Lördag");
            a.aDatum = Ansi("Måndag  2031-04-01");
            a.iDatum = "Fredag  2031-03-28";
            a.eDatum = "Onsdag  2031-04-09";
            a.avge = 130.5;
            a.avgu = 40.0;
            a.avgo = 90.0;
            a.licens = false;
            a.vakthund = true;
            a.pgiro = "12 34 56-7";
            a.postgiromode = postgiro1;
            a.startlista = 10.0;
            a.logi[1] = 150.0;
            a.logi[3] = 25.5;
            a.arrurl = "https://example.se/tavling?id=5,6";
            a.adress[1] = Ansi("OK Älgen");
            a.adress[2] = "Box 1";
            a.adress[3] = Ansi("111 11 Älgby");
            persanmRec& e1 = a.persAnm[1];
            Entry(e1, oberg, "Öberg", "Åsa", "D45", 3, 1, 90.0);
            e1.logi[1] = true;
            e1.plats = 3;
            e1.startande = 25;
            e1.segrtid = 2400;
            e1.ltid = 2712;
            e1.stid = 36000;
            e1.bansize = 5200;
            // Row 2 stays empty.
            persanmRec& e3 = a.persAnm[3];
            Entry(e3, ek, "Ek", "Kalle", "H10", 2, 4, 40.0);
            e3.eavgflag = 1;
            e3.eavgift = 20.0;
            Entry(a.persAnm[4], lindqvist, "BJÖRK", "eva", "D21", 1, 9, 130.5);
            a.persAnm[4].plats = -2;
        });
        AddCompetition("31-05-01", "Klubbkavlen", "OK Testklubben", [&](AnmRec& a, LagRec& l) {
            a.postgiromode = bankgiro1;
            Entry(a.persAnm[1], oberg, "Öberg", "Åsa", "D45");
            TeamRow(l.L[1], Ansi("Lag 1/H21/Öberg, Björk"), 300.0, 1, 7200);
            // Row 2 is free.
            TeamRow(l.L[3], "Lag 2/D21/Lindqvist", 275.25, -1, 9001);
        });
        AddCompetition("31-05-20", "Nattcupen", "OK Ugglan", [](AnmRec& a, LagRec&) { a.postgiromode = plusgiro; });
        AddCompetition("31-06-02", "*Inställd", "OK Ugglan", [](AnmRec& a, LagRec&) { a.postgiromode = postgiro; });
        AddCompetition("31-08-15a", "Höstkavlen", "IK, Skogen", [&](AnmRec& a, LagRec&) {
            Entry(a.persAnm[7], full, "Abcdefghijklmnopqrstuvwxyzabcd", "Bcdefghijklmno", "H21E-lng", 1);
            a.persAnm[7].bansize = 4294967295u;
        });
    }

    testsupport::TempDir out;
    Boxes boxes;
    testsupport::ScriptedFileDialog dialog;
    std::string& answer = dialog.answer;  // the file the dialog chooses; empty: cancelled
    std::vector<FileDialogRequest>& requests = dialog.requests;
    std::int32_t oberg = 0, full = 0, lindqvist = 0, ek = 0, bjork = 0;
};

} // namespace exchangetest
