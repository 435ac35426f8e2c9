// The exchange import: the sample club exported and imported into a fresh
// data folder (what is carried, what the import itself changes, and the
// export of the import against the first export), and malformed files.
#include "exchange/exchange_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "base/codepage.h"
#include "base/counter.h"
#include "base/messages.h"
#include "base/report.h"
#include "base/text.h"
#include "exchange/exchange_export.h"
#include "exchange/exchange_format.h"
#include "tests/club/club_generator.h"
#include "tests/exchange/exchange_fixture.h"
#include "tests/exchange/import_fixture.h"

namespace {

using importtest::Receiver;
using testsupport::ReadFileBytes;

std::vector<std::string> Lines(const std::string& bytes) { return exchangetest::CrLfLines(bytes); }

// A text as the format carries it: fitted on export (a comma becomes a
// blank), its trailing blanks left out on import.
std::string Carried(std::string_view text) {
    bool changed = false;
    return TrimTrailingBlanks(FitExchangeText(text, changed));
}

bool Logged(const ExchangeImport& batch, std::string_view text) {
    return std::any_of(batch.log().begin(), batch.log().end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// The sums of every competition of the open season against its entries (a
// team competition's sums are its totals row), and the season statistics
// against all entries. Empty when they agree.
std::string SumsProblem(ClubData& club) {
    const InfoRec stored = *club.CurInfo;
    const int s = club.CurInfo->anmval;
    for (int c = 0; c <= 5; ++c) club.CurInfo->CategoryAnm[s][c] = CategoryAnmRec{};
    std::string problem;
    std::int32_t rec = 0;
    bool found = false, fileEnd = false;
    club.FindCompetition(ClearRtn, "", rec, found, fileEnd);
    for (;;) {
        club.FindCompetition(NextRtn, "", rec, found, fileEnd);
        if (!found) break;
        const SumRec before = club.CurAnm->Sum;
        const laganmRec& total = club.CurLag->L[0];
        club.CurAnm->Sum = SumRec{};
        club.AddEntryTotals(+1);
        if (total.antal > 0) {
            if (double(before.ord) != double(total.avgift) || before.nord != total.antal ||
                double(before.all) != double(total.avgift))
                problem += "team sums of " + club.CurAnm->tDatum.str() + " ";
        } else if (std::memcmp(&before, &club.CurAnm->Sum, sizeof before) != 0) {
            problem += "sums of " + club.CurAnm->tDatum.str() + " ";
        }
    }
    for (int c = 0; c <= 5; ++c) {
        const CategoryAnmRec& a = stored.CategoryAnm[s][c];
        const CategoryAnmRec& b = club.CurInfo->CategoryAnm[s][c];
        if (a.AnmCount != b.AnmCount || a.EanmCount != b.EanmCount || double(a.sumAnmavg) != double(b.sumAnmavg) ||
            double(a.sumEanmavg) != double(b.sumEanmavg))
            problem += "season statistics of category " + std::to_string(c) + " ";
    }
    *club.CurInfo = stored;
    return problem;
}

class ExchangeImportTest : public exchangetest::ExchangeTest {
protected:
    using Export = ExportOutcome (*)(ClubData&, WindowHandle);
    // The three exports of a club into a folder.
    void ExportAll(ClubData& c, const testsupport::TempDir& to) {
        const std::pair<const char*, Export> runs[] = {
            {"klubb.mdl", &ExportBas}, {"medlemmar.mdl", &ExportPersoner}, {"tavlingar.mdl", &ExportTavlingar}};
        for (const auto& [name, run] : runs) {
            answer = to.file(name);
            ASSERT_TRUE(run(c, NoWindow).closedOk) << name;
        }
    }
    // The members of a club by member number.
    static std::map<std::string, MedlRec> Members(ClubData& c) {
        std::map<std::string, MedlRec> m;
        std::int32_t rec = 0;
        bool found = false, fileEnd = false;
        c.FindMember(ClearRtn, "", rec, found, fileEnd);
        for (;;) {
            c.FindMember(NextRtn, "", rec, found, fileEnd);
            if (!found) break;
            m[c.CurMedl->Lnr.str() + "/" + c.CurMedl->lastname.str()] = *c.CurMedl;
        }
        return m;
    }
    static std::map<std::string, std::pair<AnmRec, LagRec>> Competitions(ClubData& c) {
        std::map<std::string, std::pair<AnmRec, LagRec>> m;
        std::int32_t rec = 0;
        bool found = false, fileEnd = false;
        c.FindCompetition(ClearRtn, "", rec, found, fileEnd);
        for (;;) {
            c.FindCompetition(NextRtn, "", rec, found, fileEnd);
            if (!found) break;
            m.emplace(UpCaseStr(c.CurAnm->tDatum.view()), std::make_pair(*c.CurAnm, *c.CurLag));
        }
        return m;
    }
};

TEST_F(ExchangeImportTest, RoundTripIntoAFreshDataFolder) {
    BuildSampleClub();
    ExportAll(*club, out);
    const InfoRec sent = *club->CurInfo;
    const auto sentMembers = Members(*club);
    const auto sentCompetitions = Competitions(*club);

    Receiver r;
    ExchangeImport batch(*r.club);
    const char* files[] = {"klubb.mdl", "medlemmar.mdl", "tavlingar.mdl"};
    for (int i = 0; i < 3; ++i) batch.ImportFile(NoWindow, files[i], out.str(), i + 1, 3);
    ClubData& got = *r.club;
    ASSERT_TRUE(got.MedlFileOpen);
    ASSERT_TRUE(got.SeasonFilesOpen);
    EXPECT_EQ(got.CurrentClub(), 1);
    EXPECT_EQ(got.CurInfo->anmval, 3);
    EXPECT_EQ(batch.log().back(), "IMPORT KLAR!");

    // The club record: what the format carries.
    const InfoRec& info = *got.CurInfo;
    EXPECT_EQ(info.Klubb, sent.Klubb);
    EXPECT_EQ(info.EgetBG, sent.EgetBG);
    EXPECT_EQ(info.EgetPG, sent.EgetPG);
    EXPECT_EQ(info.postgiromode, sent.postgiromode);
    for (int c = 1; c <= 5; ++c) {
        EXPECT_EQ(info.Category[c].Name, sent.Category[c].Name) << c;
        EXPECT_EQ(double(info.Category[c].medlavg), double(sent.Category[c].medlavg)) << c;
    }
    EXPECT_EQ(double(info.avge), double(sent.avge));
    EXPECT_EQ(double(info.avgo), double(sent.avgo));
    EXPECT_EQ(bool(info.licens), bool(sent.licens));
    for (int l = 1; l <= 4; ++l) {
        EXPECT_EQ(info.adress[l].str(), Carried(sent.adress[l])) << l;
        EXPECT_EQ(info.adressR[l].str(), Carried(sent.adressR[l])) << l;
        EXPECT_EQ(info.adressK[l].str(), Carried(sent.adressK[l])) << l;
    }
    EXPECT_EQ(info.adress[5].str(), "");  // the fifth line is not carried
    EXPECT_EQ(info.girotext[2].str(), Carried(sent.girotext[2]));
    EXPECT_EQ(info.girotext[4], sent.girotext[4]);
    EXPECT_EQ(info.girotext[3].str(), "");  // written ".", read back empty
    EXPECT_EQ(info.girotext[1].str(), " *** OBS");  // the leading blank that keeps it from being a tag stays

    // Members: every one arrives, capitalised; the deleted one does not.
    const auto gotMembers = Members(got);
    ASSERT_EQ(gotMembers.size(), sentMembers.size() + 1);  // + the member made for an unmatched entry
    const MedlRec& asa = gotMembers.at("0012/" + Ansi("Öberg"));
    const MedlRec& sentAsa = sentMembers.at("0012/" + Ansi("Öberg"));
    EXPECT_EQ(asa.firstname, sentAsa.firstname);
    EXPECT_EQ(asa.adress.str(), "Storgatan 1  Lgh 3");  // comma fitted away on export, capitalised here
    EXPECT_EQ(asa.ort, sentAsa.ort);
    EXPECT_EQ(asa.emailadr, sentAsa.emailadr);
    EXPECT_EQ(asa.persnr, sentAsa.persnr);
    EXPECT_EQ(asa.funkt, sentAsa.funkt);
    EXPECT_EQ(asa.tfn, sentAsa.tfn);
    EXPECT_EQ(asa.bricknummersi, sentAsa.bricknummersi);
    EXPECT_EQ(asa.ranking, sentAsa.ranking);
    EXPECT_EQ(asa.rankingpoints, sentAsa.rankingpoints);
    const MedlRec& full = gotMembers.at("9876/Abcdefghijklmnopqrstuvwxyzabcd");
    EXPECT_EQ(full.firstname.str(), "Bcdefghijklmno");
    EXPECT_EQ(full.bricknummerem, -1);
    EXPECT_EQ(full.rankingpoints, 2147483647);
    EXPECT_EQ(full.emailadr, sentMembers.at("9876/Abcdefghijklmnopqrstuvwxyzabcd").emailadr);
    EXPECT_EQ(gotMembers.at("0041/" + Ansi("Björk")).rankingpoints, -550);
    // The deleted member's entry arrives under the placeholder names, which
    // match no member: a member of those names is made and logged.
    EXPECT_TRUE(gotMembers.count("9999/Ev. Raderad Medlem"));
    EXPECT_TRUE(Logged(batch, Ansi("Ny medlem: Okänd Ev. Raderad Medlem")));

    // Competitions: fields carried, the key upper-cased.
    const auto gotCompetitions = Competitions(got);
    ASSERT_EQ(gotCompetitions.size(), sentCompetitions.size());
    for (const auto& [key, sentPair] : sentCompetitions) {
        const AnmRec& s = sentPair.first;
        const AnmRec& a = gotCompetitions.at(key).first;
        EXPECT_EQ(a.tDatum.str(), key);
        EXPECT_EQ(TrimTrailingBlanks(a.Tvl.view()), key == "31-06-02" ? " " + s.Tvl.str() : Carried(s.Tvl)) << key;
        EXPECT_EQ(a.Dag.str(), Carried(s.Dag)) << key;
        EXPECT_EQ(a.aDatum, s.aDatum) << key;
        EXPECT_EQ(a.eDatum, s.eDatum) << key;
        EXPECT_EQ(double(a.avge), double(s.avge)) << key;
        EXPECT_EQ(double(a.avgu), double(s.avgu)) << key;
        EXPECT_EQ(a.efaktor, s.efaktor) << key;
        EXPECT_EQ(bool(a.vakthund), bool(s.vakthund)) << key;
        EXPECT_EQ(a.postgiromode, s.postgiromode) << key;
        EXPECT_EQ(double(a.logi[3]), double(s.logi[3])) << key;
        EXPECT_EQ(a.adress[3], s.adress[3]) << key;
    }
    EXPECT_EQ(gotCompetitions.at("31-08-15A").first.tDatum.str(), "31-08-15A");
    EXPECT_EQ(gotCompetitions.at("31-08-15A").first.Arr.str(), "IK  Skogen");
    EXPECT_EQ(gotCompetitions.at("31-04-12").first.arrurl.str(), "https://example.se/tavling?id=5%2C6");

    // Individual entries: results, badges, lodging, late entry.
    const AnmRec& spring = gotCompetitions.at("31-04-12").first;
    const AnmRec& sentSpring = sentCompetitions.at("31-04-12").first;
    const persanmRec& e1 = spring.persAnm[1];
    EXPECT_EQ(e1.firstname.str(), Ansi("Åsa"));
    EXPECT_EQ(e1.plats, 3);
    EXPECT_EQ(e1.ltid, 2712);
    EXPECT_EQ(e1.stid, 36000);
    EXPECT_EQ(e1.mark, 1);
    EXPECT_TRUE(bool(e1.logi[1]));
    EXPECT_EQ(e1.bansize, 5200u);
    EXPECT_EQ(double(e1.avgift), 90.0);
    // The empty row 2 is not carried: the late entry moves up to row 2.
    const persanmRec& late = spring.persAnm[2];
    EXPECT_EQ(late.eavgflag, 1);
    EXPECT_EQ(double(late.eavgift), 20.0);
    EXPECT_EQ(late.mark, 4);
    // The entry that named its member in other case carries that member's names.
    // The entry that named its member in other case (and by another record
    // number) went out under the names of the member its name key reaches.
    EXPECT_EQ(spring.persAnm[3].lastname.str(), Ansi("Björk"));
    EXPECT_EQ(spring.persAnm[3].plats, -2);
    EXPECT_EQ(spring.persAnm[3].mark, 9);
    EXPECT_EQ(spring.persAnm[4].prec, 0);
    EXPECT_EQ(sentSpring.persAnm[4].prec, lindqvist);
    // Team entries: the rows and their totals; the individual entry of the
    // team competition is not carried.
    const auto& relay = gotCompetitions.at("31-05-01");
    EXPECT_EQ(relay.second.L[0].antal, 2);
    EXPECT_EQ(relay.second.L[1].namn.str(), Ansi("Lag 1/H21/Öberg  Björk"));  // the comma fitted away on export
    EXPECT_EQ(relay.second.L[2].ltid, 9001);  // the free row 2 is not carried
    EXPECT_EQ(double(relay.second.L[0].avgift), 575.25);
    EXPECT_EQ(relay.first.persAnm[1].prec, 0);
    EXPECT_EQ(double(relay.first.Sum.ord), 575.25);

    // The sums and season statistics agree with the entries.
    EXPECT_EQ(SumsProblem(got), "");
    EXPECT_EQ(clubgen::CheckCategories(got), "");
    EXPECT_EQ(importtest::IndexProblem(got), "");

    // The export of the import: the same bytes but for the header lines and
    // the differences the import itself makes (lines may move: the key order
    // places the new member among the others).
    struct Difference {
        const char* file;
        std::string was, now;  // empty: no such line
        const char* why;
    };
    const Difference expected[] = {
        {"medlemmar.mdl", "", "9999,Ev. Raderad Medlem," + Ansi("Okänd") + ",,,,,,,ZZ,,,,,H10,,,,",
         "an unmatched entry name becomes a member, capitalised, with the default number"},
        {"tavlingar.mdl", Ansi("Okänd,ev. raderad medlem,H10,2,1,0,0,0,0,0,0,0,0,uJ,0,40.00,20.00"),
         Ansi("Okänd,Ev. Raderad Medlem,H10,2,1,0,0,0,0,0,0,0,0,uJ,0,40.00,20.00"), "that member's names"},
        {"tavlingar.mdl", "Bcdefghijklmno,Abcdefghijklmnopqrstuvwxyzabcd,H21E-lng,1,0,0,0,0,0,0,0,0,0,  ,4294967295,0.00,0.00",
         "Bcdefghijklmno,Abcdefghijklmnopqrstuvwxyzabcd,H21E-lng,1,0,0,0,0,0,0,0,0,0,  ,4294967295,120.00,0.00",
         "a fee of 0 becomes the competition's fee of the group"},
        {"tavlingar.mdl", Ansi("Söndag ,31-08-15a,Måndag  2025-00-00,Fredag  2025-00-00,Onsdag  2025-00-00"),
         Ansi("Söndag,31-08-15A,Måndag  2025-00-00,Fredag  2025-00-00,Onsdag  2025-00-00"),
         "the date key upper-cased; trailing blanks of a field are not read"},
    };
    testsupport::TempDir again;
    ExportAll(got, again);
    for (const char* name : files) {
        auto first = Lines(ReadFileBytes(out.file(name)));
        auto second = Lines(ReadFileBytes(again.file(name)));
        first.erase(first.begin(), first.begin() + 3);
        second.erase(second.begin(), second.begin() + 3);
        // The lines both hold go; what is left are the differences.
        std::multiset<std::string> was, now(second.begin(), second.end());
        for (const std::string& l : first) {
            const auto at = now.find(l);
            if (at != now.end()) {
                now.erase(at);
            } else {
                was.insert(l);
            }
        }
        for (const Difference& d : expected) {
            if (std::string_view(d.file) != name) continue;
            if (!d.was.empty()) {
                EXPECT_EQ(was.erase(d.was), 1u) << d.why;
            }
            if (!d.now.empty()) {
                EXPECT_EQ(now.erase(d.now), 1u) << d.why;
            }
        }
        // The weekday of a new competition is written with a trailing blank,
        // which the reader does not keep.
        for (auto it = was.begin(); it != was.end();) {
            const std::string trimmed = Ansi("Söndag,") + it->substr(std::min(it->size(), Ansi("Söndag ,").size()));
            if (it->rfind(Ansi("Söndag ,"), 0) == 0 && now.erase(trimmed) == 1) {
                it = was.erase(it);
            } else {
                ++it;
            }
        }
        for (const std::string& l : was) ADD_FAILURE() << name << " lost: " << AnsiToUtf8(l);
        for (const std::string& l : now) ADD_FAILURE() << name << " gained: " << AnsiToUtf8(l);
    }
}

} // namespace
