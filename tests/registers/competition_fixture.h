#pragma once
// A club with one open season on real files in a temporary data folder, for
// the competition register and dialog: members in two fee categories, and
// helpers that store competitions and give them entries with their sums.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "base/beep.h"
#include "base/codepage.h"
#include "base/messages.h"
#include "club/competition_file.h"
#include "club/member_file.h"
#include "registers/competition_dialog.h"
#include "tests/club/club_fixture.h"

namespace comptest {

template <typename T>
std::string BytesOf(const T& t) {
    return std::string(reinterpret_cast<const char*>(&t), sizeof t);
}

// The five structures a competition dialog may change, as bytes.
struct DialogState {
    std::string anm, entries, sum, lag, stats;
    friend bool operator==(const DialogState&, const DialogState&) = default;
};

class CompetitionFixture : public clubtest::ClubTest {
protected:
    void SetUp() override {
        ClubTest::SetUp();
        MakeClubFile();
        AddClub("OK Test");
        club->CurInfo->Category[1].Name = "SE";
        club->CurInfo->Category[2].Name = "JU";
        club->CurInfo->avge = 120.0;
        club->CurInfo->avgu = 35.0;
        club->CurInfo->avgo = 80.0;
        SelectSeason(1);
        ASSERT_TRUE(club->SeasonFilesOpen);
        SetBeeper(&beeper);
        LastMessageLine.clear();
    }
    void TearDown() override {
        SetBeeper(nullptr);
        ClubTest::TearDown();
    }

    std::int32_t AddMember(const std::string& last, const std::string& first, const std::string& code) {
        club->NewMedlRec();
        club->CurMedl->lastname = last;
        club->CurMedl->firstname = first;
        club->CurMedl->avgkod = code;
        std::int32_t rec = 0;
        club->AddMember(true, rec);
        EXPECT_TRUE(IsamSuccess);
        return rec;
    }
    // An entry row of CurAnm without a fee of its own (it costs its group's fee).
    void Entry(int row, std::int32_t prec, const std::string& last, const std::string& first, const std::string& klass,
               int group, int late = 0) {
        persanmRec& e = club->CurAnm->persAnm[row];
        e.prec = static_cast<std::int16_t>(prec);
        e.lastname = last;
        e.firstname = first;
        e.klass = klass;
        e.avgflag = static_cast<std::uint8_t>(group);
        e.eavgflag = static_cast<std::uint8_t>(late);
    }
    // A new competition of the short date stored; its record number.
    std::int32_t Store(const std::string& tDatum, const std::string& tvl = "Tävling", const std::string& arr = "OK Arr") {
        club->NewAnmRec();
        club->CurAnm->tDatum = tDatum;
        club->CurAnm->Tvl = Ansi(tvl);
        club->CurAnm->Arr = Ansi(arr);
        std::int32_t rec = 0;
        club->AddCompetition(true, rec);
        EXPECT_TRUE(IsamSuccess) << IsamError;
        return rec;
    }
    // CurAnm with two individual entries counted into the sums (elite,
    // youth late), members of both categories.
    void WithEntries() {
        const std::int32_t a = AddMember("Berg", "Olle", "SE");
        const std::int32_t b = AddMember("Ek", "Stina", "JU");
        Entry(1, a, "Berg", "Olle", "H21E", fgElite);
        Entry(3, b, "Ek", "Stina", "D12", fgYouth, 1);
        club->AddEntryTotals(+1);
    }
    // A competition of the short date with the entries of WithEntries, stored.
    std::int32_t StoreWithEntries(const std::string& tDatum) {
        club->NewAnmRec();
        club->CurAnm->tDatum = tDatum;
        WithEntries();
        std::int32_t rec = 0;
        club->AddCompetition(true, rec);
        EXPECT_TRUE(IsamSuccess) << IsamError;
        return rec;
    }
    // Competition `rec` as the file holds it.
    std::string StoredBytes(std::int32_t rec) {
        auto r = std::make_unique<AnmRec>();
        GetRec(club->AnmFile, rec, r.get());
        return BytesOf(*r);
    }
    DialogState State() const {
        const int s = club->CurInfo->anmval;
        return {BytesOf(*club->CurAnm), BytesOf(club->CurAnm->persAnm), BytesOf(club->CurAnm->Sum),
                BytesOf(*club->CurLag), BytesOf(club->CurInfo->CategoryAnm[s])};
    }

    CountingBeeper beeper;
};

} // namespace comptest
