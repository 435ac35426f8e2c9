// The exchange import: the sample club exported and imported into a fresh
// data folder (what is carried, what the import itself changes, and the
// export of the import against the first export), and malformed files.
#include "exchange/exchange_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <cstring>
#include <map>
#include <set>

#include "base/canvas_recording.h"
#include "base/codepage.h"
#include "base/config.h"
#include "base/counter.h"
#include "base/messages.h"
#include "base/report.h"
#include "base/text.h"
#include "exchange/exchange_export.h"
#include "exchange/action_files.h"
#include "exchange/exchange_format.h"
#include "tests/club/club_generator.h"
#include "tests/exchange/exchange_fixture.h"
#include "tests/exchange/import_fixture.h"
#include "tests/support/counting_file_layer.h"
#include "tests/support/kept_canvas.h"

namespace {

using importtest::Receiver;
using testsupport::ReadFileBytes;

std::vector<std::string> Lines(const std::string& bytes) { return exchangetest::CrLfLines(bytes); }

// A text as the format carries it: fitted on export (a comma becomes a
// blank), its trailing blanks left out on import.
std::string Carried(std::string_view text) {
    // FitExchangeText demands the flag, but here the answer is not needed. Trimming comes after
    // fitting, so a comma at the end of a text disappears too: "Lgh 3," is fitted to "Lgh 3 " and
    // then cut to "Lgh 3".
    bool changed = false;
    return TrimTrailingBlanks(FitExchangeText(text, changed));
}

// A log line matches when it contains the text anywhere, so callers can give just the stable part
// of a message. An empty text would match as soon as the log has one line.
bool Logged(const ExchangeImport& batch, std::string_view text) {
    return std::any_of(batch.log().begin(), batch.log().end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// The sums of every competition of the open season against its entries (a
// team competition's sums are its totals row), and the season statistics
// against all entries. Empty when they agree.
std::string SumsProblem(ClubData& club) {
    // The check recounts in place. AddEntryTotals(+1) adds an entry list both to the current
    // competition's Sum and to the season statistics in CurInfo, so the statistics of the open
    // season are zeroed first and the whole record is put back at the end. CurAnm is not put back:
    // callers that need a certain competition afterwards must read it again.
    const InfoRec stored = *club.CurInfo;
    const int s = club.CurInfo->anmval;
    for (int c = 0; c <= 5; ++c) club.CurInfo->CategoryAnm[s][c] = CategoryAnmRec{};
    std::string problem;
    importtest::ForEachCompetition(club, [&] {
        const SumRec before = club.CurAnm->Sum;
        const laganmRec& total = club.CurLag->L[0];
        club.CurAnm->Sum = SumRec{};
        club.AddEntryTotals(+1);
        // A totals row with antal above 0 marks a team competition. Its sums are compared with
        // that row, not with the recount from the individual entries. Fees are compared as exact
        // doubles, with no tolerance.
        if (total.antal > 0) {
            if (double(before.ord) != double(total.avgift) || before.nord != total.antal ||
                double(before.all) != double(total.avgift))
                problem += "team sums of " + club.CurAnm->tDatum.str() + " ";
        } else if (std::memcmp(&before, &club.CurAnm->Sum, sizeof before) != 0) {
            problem += "sums of " + club.CurAnm->tDatum.str() + " ";
        }
    });
    // The recount has now been added up over the competitions of the season, so the statistics can
    // be compared with the saved copy. This has to happen before the copy goes back into CurInfo,
    // or the two sides would be the same record.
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

// Adds snapshots and a three-file export to the exchange fixture. The tests compare copies taken
// from the sending club with copies from a receiving one, because both keep a single current
// record that the next search overwrites.
class ExchangeImportTest : public exchangetest::ExchangeTest {
protected:
    using Export = ExportOutcome (*)(ClubData&, WindowHandle);
    // The three exports of a club into a folder.
    void ExportAll(ClubData& c, const testsupport::TempDir& to) {
        const std::pair<const char*, Export> runs[] = {
            {"klubb.mdl", &ExportBas}, {"medlemmar.mdl", &ExportPersoner}, {"tavlingar.mdl", &ExportTavlingar}};
        // The export functions take no file name. They get it from the fixture's answer, which
        // therefore must be set before each run. A failed ASSERT leaves ExportAll but not the test
        // that called it.
        for (const auto& [name, run] : runs) {
            answer = to.file(name);
            ASSERT_TRUE(run(c, NoWindow).closedOk) << name;
        }
    }
    // The members of a club by member number.
    static std::map<std::string, MedlRec> Members(ClubData& c) {
        // The walk starts with ClearRtn and steps with NextRtn until nothing is found. Records are
        // copied out of CurMedl since the next step reuses it. Two members with the same number
        // and surname share a map key, and the later one replaces the earlier, so the size of the
        // map is not always the number of members.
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
    // Keys are upper-cased so that a competition sent as "31-08-15a" meets its import "31-08-15A"
    // under one key. emplace keeps the first of several competitions with the same key and drops
    // the others.
    static std::map<std::string, std::pair<AnmRec, LagRec>> Competitions(ClubData& c) {
        std::map<std::string, std::pair<AnmRec, LagRec>> m;
        importtest::ForEachCompetition(
            c, [&] { m.emplace(UpCaseStr(c.CurAnm->tDatum.view()), std::make_pair(*c.CurAnm, *c.CurLag)); });
        return m;
    }
};

TEST_F(ExchangeImportTest, RoundTripIntoAFreshDataFolder) {
    BuildSampleClub();
    ExportAll(*club, out);
    // Copies are taken here, after the export and before the import, so that the expected values
    // cannot follow later changes to the sending club.
    const InfoRec sent = *club->CurInfo;
    const auto sentMembers = Members(*club);
    const auto sentCompetitions = Competitions(*club);

    Receiver r;
    ExchangeImport batch(*r.club);
    const char* files[] = {"klubb.mdl", "medlemmar.mdl", "tavlingar.mdl"};
    // The order matters: members need a club to go into, and entries look up their members by
    // name. With the competitions before the members, the entry names would match nobody and new
    // members would be made from them. One batch object takes the three files, as number 1, 2 and
    // 3 of 3.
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
        // The addresses are compared through Carried because a comma or a trailing blank does not
        // survive the trip. Names and numbers above are compared directly, as the sample holds
        // nothing there that the format changes.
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
    // The sample name fills its field: 14 letters, the same length at which a too long first name
    // is cut in the malformed file test. The values below lie at limits too, with -1 as a negative
    // number and 2147483647 as the largest 32-bit one.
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
        // The name of 31-06-02 comes back with one blank in front. The name is first on its line,
        // and a line starting with "*" or ";" would be read as a tag or a comment, so the export
        // puts a blank before it, and the import does not take it away.
        EXPECT_EQ(TrimTrailingBlanks(a.Tvl.view()), key == "31-06-02" ? " " + s.Tvl.str() : Carried(s.Tvl)) << key;
        EXPECT_EQ(a.Dag.str(), Carried(s.Dag)) << key;
        EXPECT_EQ(a.aDatum, s.aDatum) << key;
        EXPECT_EQ(a.eDatum, s.eDatum) << key;
        EXPECT_EQ(double(a.avge), double(s.avge)) << key;
        EXPECT_EQ(double(a.avgu), double(s.avgu)) << key;
        EXPECT_EQ(a.efaktor, s.efaktor) << key;
        EXPECT_EQ(bool(a.vakthund), bool(s.vakthund)) << key;
        EXPECT_EQ(a.postgiromode, s.postgiromode) << key;
        // In a competition logi holds amounts, so it is compared as numbers. In an entry the field
        // of the same name holds yes or no marks.
        EXPECT_EQ(double(a.logi[3]), double(s.logi[3])) << key;
        EXPECT_EQ(a.adress[3], s.adress[3]) << key;
    }
    EXPECT_EQ(gotCompetitions.at("31-08-15A").first.tDatum.str(), "31-08-15A");
    EXPECT_EQ(gotCompetitions.at("31-08-15A").first.Arr.str(), "IK  Skogen");
    // The comma of an address on the web goes out as "%2C", which keeps the link usable, and the
    // import leaves it in that form instead of turning it back.
    EXPECT_EQ(gotCompetitions.at("31-04-12").first.arrurl.str(), "https://example.se/tavling?id=5%2C6");

    // Individual entries: results, badges, lodging, late entry.
    const AnmRec& spring = gotCompetitions.at("31-04-12").first;
    const AnmRec& sentSpring = sentCompetitions.at("31-04-12").first;
    const persanmRec& e1 = spring.persAnm[1];
    EXPECT_EQ(e1.firstname.str(), Ansi("Åsa"));
    EXPECT_EQ(e1.plats, 3);
    EXPECT_EQ(e1.ltid, 2712);
    EXPECT_EQ(e1.stid, 36000);
    // The badge travels as two characters and is turned back into its code on import: " B" gives
    // 1, "uJ" gives 4 and "um" gives 9.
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
    // The sent row 4 had Lindqvist's record number but names that lead to Björk. With the empty
    // row 2 left out it arrives as row 3, which leaves row 4 free, and a free row has prec 0.
    EXPECT_EQ(spring.persAnm[4].prec, 0);
    EXPECT_EQ(sentSpring.persAnm[4].prec, lindqvist);
    // Team entries: the rows and their totals; the individual entry of the
    // team competition is not carried.
    const auto& relay = gotCompetitions.at("31-05-01");
    // The sender had teams in rows 1 and 3. They arrive as rows 1 and 2, and the totals row L[0]
    // counts 2. Its fee of 575.25 must also be the competition's sum, as checked below.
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
        // The first three lines are cut from both exports before comparing, since the header may
        // differ. Both files must have at least three lines for this erase to be valid.
        first.erase(first.begin(), first.begin() + 3);
        second.erase(second.begin(), second.begin() + 3);
        // The lines both hold go; what is left are the differences.
        std::multiset<std::string> was, now(second.begin(), second.end());
        for (const std::string& l : first) {
            const auto at = now.find(l);
            if (at != now.end()) {
                // Erasing by iterator removes one copy, so equal lines cancel in pairs. With two
                // identical entry lines in the first export and one in the second, one stays
                // behind in was and is reported as lost.
                now.erase(at);
            } else {
                was.insert(l);
            }
        }
        for (const Difference& d : expected) {
            // One side is made a string_view so that the texts are compared. Two plain char
            // pointers would be compared by address.
            if (std::string_view(d.file) != name) continue;
            if (!d.was.empty()) {
                // Erasing by value removes all copies and returns how many there were, so 1
                // demands exactly one such line. The lines of the list are taken out here, and
                // what then remains is unexpected.
                EXPECT_EQ(was.erase(d.was), 1u) << d.why;
            }
            if (!d.now.empty()) {
                EXPECT_EQ(now.erase(d.now), 1u) << d.why;
            }
        }
        // The weekday of a new competition is written with a trailing blank,
        // which the reader does not keep.
        for (auto it = was.begin(); it != was.end();) {
            // The line is built before its start has been tested, so it may be shorter than the 8
            // bytes of "Söndag ,". Without the min, substr would throw for a line such as ".".
            // Ansi matters for the length as well, since "ö" takes two bytes in UTF-8.
            const std::string trimmed = Ansi("Söndag,") + it->substr(std::min(it->size(), Ansi("Söndag ,").size()));
            // The start is tested first, so that now.erase does not run for other lines. A line
            // leaves both sets when its twin without the blank is there; otherwise it stays and is
            // reported as lost.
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


// --- malformed files and limits ---

std::string Competition(const std::string& key);

// A small club file to import first: a club, one member, season 1 with one
// competition and one entry.
std::string BaseFile() {
    // The club section is read by position: one line with name, giro tokens and fees, four lines
    // of five empty fields, and nine lines where "." stands for an empty text. Anna becomes member
    // record 1, which is why the tests expect prec 1 for her entry. The entry costs 100.00 and
    // counts as one ordinary entry.
    std::string f = ";a comment\r\n*Bas\r\nMottagarna,,,PL,SE,100.00,,,,,,,,,120.00,35.00,80.00,0\r\n";
    for (int i = 0; i < 4; ++i) f += ",,,,\r\n";
    for (int i = 0; i < 9; ++i) f += ".\r\n";
    f += "*Personer\r\n0001,Andersson,Anna,,,,,,,SE,,,,,D21,,,,\r\n";
    f += "*AnmVal\r\n1\r\n";
    f += Competition("31-01-01");
    f += "*MedlAnm\r\nAnna,Andersson,D21,1,0,0,0,0,0,0,0,0,0,,0,100.00,0.00\r\n";
    return f;
}

// The tag is followed by five lines, and the key is the second field of the second one. The other
// values are constant, and tests look up "Vintern" or the three fees in the text to replace them.
// "*1.5" stands inside a line and so does not start a section.
std::string Competition(const std::string& key) {
    return Ansi("*Tävling\r\nVintern,OK Is,\r\nLördag,") + key +
           ",,,\r\n120.00,35.00,80.00,*1.5,0,0\r\n,,PL,0.00,0.00,0.00,0.00\r\n,,,,\r\n";
}

std::string Repeat(const std::string& text, int n) {
    std::string r;
    for (int i = 1; i <= n; ++i) r += text;
    return r;
}

// The receiving folder after the base file.
struct BaseReceiver : Receiver {
    // The files to import lie in a folder of their own, apart from the receiving one, so that
    // writing them does not change the list that Files() gives.
    testsupport::TempDir files;
    // The batch ends with the constructor, so a test's own batch starts with an empty log and
    // knows nothing of the competition stored here. Passing false leaves the receiver without a
    // club.
    explicit BaseReceiver(bool withClub = true) {
        if (!withClub) return;
        ExchangeImport batch(*club);
        Import(batch, files, "bas.mdl", BaseFile());
    }
    int Members() { return UsedRecs(club->MedlFile); }
    // Without open season files there is no competition file to count in, and the answer is 0.
    int CompetitionCount() { return club->SeasonFilesOpen ? UsedRecs(club->AnmFile) : 0; }
    // The competition of a key into CurAnm / CurLag.
    bool Read(const std::string& key) {
        // On success the competition stays in CurAnm and CurLag until the next search. On failure
        // their contents must not be used.
        std::int32_t rec = 0;
        bool found = false, fileEnd = false;
        club->FindCompetition(FindRtn, key, rec, found, fileEnd);
        return found;
    }
    // Walks the members from the start, as the search by key goes by name and not by number. The
    // number is compared as text, so "0002" matches and "2" does not. The pointer leads to the
    // club's current record, which the next member search overwrites, so callers test its fields
    // before they look for another member.
    const MedlRec* Member(const std::string& lnr) {
        std::int32_t rec = 0;
        bool found = false, fileEnd = false;
        club->FindMember(ClearRtn, "", rec, found, fileEnd);
        for (;;) {
            club->FindMember(NextRtn, "", rec, found, fileEnd);
            if (!found) return nullptr;
            if (club->CurMedl->Lnr.str() == lnr) return club->CurMedl.get();
        }
    }
};

// One bad file and what it may do. The two counts are additions to the base file's one member and
// one competition. check may be left empty when the log and the counts say enough.
struct MalformedCase {
    const char* what;
    std::string bytes;
    std::string logged;  // a text the log holds
    int members;         // members added
    int competitions;    // competitions added
    std::function<void(BaseReceiver&)> check;
};

TEST_F(ExchangeImportTest, MalformedFilesGiveTheirMessageAndLoseNothing) {
    // A good section that is put before or after a broken one, to show that the import keeps what
    // it has read and goes on after an error.
    const std::string person = "*Personer\r\n0002,Berg,Bo\r\n";
    const MalformedCase cases[] = {
        {"unknown tag", person + "*Okand\r\n0003,Ceder,Cia\r\n", Ansi("Okänd identifierare! Rad:    3"), 1, 0, {}},
        {"a record cut short by another tag", Ansi("*Tävling\r\nx,y\r\nz\r\n") + person,
         Ansi("Ofullständig post \"*Tävling\" ej importerad, rad:    4"), 1, 0, {}},
        {"a record cut short by the end", Ansi("*Tävling\r\nx,y\r\n,31-02-02\r\n"),
         Ansi("Ofullständig post \"*Tävling\" ej importerad"), 0, 0, {}},
        {"missing fields", "*Personer\r\n,Berg\r\n", "Adderade:   1", 1, 0,
         [](BaseReceiver& r) {
             // An empty number field gives the default number 9999, and the missing first name is
             // read as an empty text.
             const MedlRec* m = r.Member("9999");
             ASSERT_TRUE(m);
             EXPECT_EQ(m->lastname.str(), "Berg");
             EXPECT_EQ(m->firstname.str(), "");
         }},
        {"non-numeric fields", "*Personer\r\n0002,Berg,Bo,,,,,,,,,,abc,-x,,1e5,,zz\r\n", "Adderade:   1", 1, 0,
         [](BaseReceiver& r) {
             const MedlRec* m = r.Member("0002");
             ASSERT_TRUE(m);
             EXPECT_EQ(m->bricknummersi, 0);
             EXPECT_EQ(m->bricknummerem, 0);
             // Reading a number stops at the first character that does not fit, so "1e5" gives 1
             // and not 100000, while "abc" and "-x" have no leading number and give 0.
             EXPECT_EQ(m->ranking, 1);
             EXPECT_EQ(m->rankingpoints, 0);
         }},
        {"a long line", "*Personer\r\n0002,Berg," + std::string(3000, 'b') + "\r\n0003,Ceder,Cia\r\n", "Adderade:   2", 2,
         0,
         [](BaseReceiver& r) {
             // The 3000 letters are cut to the 14 that the field holds, with the first one made a
             // capital. The rest of the line is dropped and not read as a new record, so 0003
             // after it arrives as usual.
             const MedlRec* m = r.Member("0002");
             ASSERT_TRUE(m);
             EXPECT_EQ(m->firstname.str(), "B" + std::string(13, 'b'));
             EXPECT_TRUE(r.Member("0003"));
         }},
        {"tabs and NULs", std::string("*Personer\r\n0002,Be\trg,B\0o,\0\0\r\n", 30), "Adderade:   1", 1, 0,
         [](BaseReceiver& r) {
             // The text is built with its length, 30 bytes, since a plain literal would end at the
             // first NUL. A tab or a NUL inside a name is read as a blank, and the letter after it
             // then begins a new word: "Be\trg" becomes "Be Rg".
             const MedlRec* m = r.Member("0002");
             ASSERT_TRUE(m);
             EXPECT_EQ(m->lastname.str(), "Be Rg");
             EXPECT_EQ(m->firstname.str(), "B O");
             EXPECT_EQ(m->adress.str(), " ");
         }},
        {"LF line ends", "*Personer\n0002,Berg,Bo\n0003,Ceder,Cia\n", "Adderade:   2", 2, 0, {}},
        {"DOS code page", "*Personer\r\n0002,\x99" "berg,\x8f" "sa\r\n", "Adderade:   1", 1, 0,
         [](BaseReceiver& r) {
             // The bytes 0x99 and 0x8F are Ö and Å in the DOS code page. In the file text the
             // literal is split after \x99 because "b" and "e" are hexadecimal digits and would
             // become part of the escape. The names must arrive converted to ANSI and capitalised.
             const MedlRec* m = r.Member("0002");
             ASSERT_TRUE(m);
             EXPECT_EQ(m->lastname.str(), Ansi("Öberg"));
             EXPECT_EQ(m->firstname.str(), Ansi("Åsa"));
         }},
        // "Ä" in UTF-8 ends in byte 0x84, a DOS letter code.
        {"UTF-8", "; Linux\r\n*Personer\r\n0002,Öberg,Ärla,Storgatan 1,,Växjö\r\n", "Adderade:   1", 1, 0,
         [](BaseReceiver& r) {
             const MedlRec* m = r.Member("0002");
             ASSERT_TRUE(m);
             EXPECT_EQ(m->lastname.str(), Ansi("Öberg"));
             EXPECT_EQ(m->firstname.str(), Ansi("Ärla"));
             EXPECT_EQ(m->ort.str(), Ansi("Växjö"));
         }},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF*Personer\r\n0002,Öberg,Åsa\r\n", "Adderade:   1", 1, 0,
         [](BaseReceiver& r) { EXPECT_TRUE(r.Member("0002")); }},
        {"an empty file", "", "Adderade:   0 Modifierade:   0 Rader:   0", 0, 0, {}},
        {"no tag at all", "0002,Berg,Bo\r\n", Ansi("Ingen identifierare i filen"), 0, 0, {}},
        {"entries without a competition of the batch", "*MedlAnm\r\nAnna,Andersson,D21\r\n",
         Ansi("Ingen sparad tävling för anmälan"), 0, 0, {}},
        {"a season out of range", "*AnmVal\r\n11\r\n", Ansi("Säsong \"11\" finns inte"), 0, 0,
         [](BaseReceiver& r) { EXPECT_EQ(r.club->CurInfo->anmval, 1); }},
        {"a 21st team row", Competition("31-03-03") + Repeat("*Laganm\r\n1,Lag,100.00,1,2,3,4\r\n", 21),
         "Max antal lagrader [20]", 0, 1,
         [](BaseReceiver& r) {
             // 21 rows of 100.00 are offered and 20 fit, so both the totals row and the
             // competition's sum must be 2000.00. A refused row that still counted would give
             // 2100.00.
             ASSERT_TRUE(r.Read("31-03-03"));
             EXPECT_EQ(r.club->CurLag->L[0].antal, 20);
             EXPECT_EQ(double(r.club->CurLag->L[0].avgift), 2000.0);
             EXPECT_EQ(double(r.club->CurAnm->Sum.ord), 2000.0);
         }},
        {"a 201st entry",
         Competition("31-03-04") + Repeat("*MedlAnm\r\nAnna,Andersson,D21,1,0,0,0,0,0,0,0,0,0,,0,100.00,0.00\r\n", 201),
         Ansi("Max antal anmälningar [200]"), 0, 1,
         [](BaseReceiver& r) {
             // 201 entries of 100.00 are offered and 200 fit, which gives 20000.00. Row 200 is the
             // last one and must be in use, so the limit is not one too low.
             ASSERT_TRUE(r.Read("31-03-04"));
             EXPECT_EQ(r.club->CurAnm->Sum.nord, 200);
             EXPECT_EQ(double(r.club->CurAnm->Sum.ord), 20000.0);
             EXPECT_EQ(r.club->CurAnm->persAnm[200].prec, 1);
             // 200 entries here and the base file's one.
             EXPECT_EQ(r.club->CurInfo->CategoryAnm[1][0].AnmCount, 201);
         }},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new receiver for each case keeps what one bad file adds out of the counts of the next.
        BaseReceiver r;
        ASSERT_EQ(r.Members(), 1);
        ASSERT_EQ(r.CompetitionCount(), 1);
        const auto before = r.Files();
        ExchangeImport batch(*r.club);
        r.Import(batch, r.files, "fil.txt", c.bytes);
        EXPECT_TRUE(Logged(batch, c.logged)) << AnsiToUtf8(c.logged);
        EXPECT_EQ(batch.log().back(), "IMPORT KLAR!");
        EXPECT_EQ(r.Members(), 1 + c.members);
        EXPECT_EQ(r.CompetitionCount(), 1 + c.competitions);
        EXPECT_TRUE(r.Member("0001"));  // nothing lost
        EXPECT_TRUE(r.Read("31-01-01"));
        EXPECT_EQ(r.club->CurAnm->persAnm[1].prec, 1);
        EXPECT_EQ(r.Files(), before);  // no stray files
        EXPECT_EQ(importtest::IndexProblem(*r.club), "");
        EXPECT_EQ(SumsProblem(*r.club), "");
        // This comes last because SumsProblem has just walked through the competitions and
        // recounted Sum in CurAnm. A check that looks at a competition must therefore read it
        // first. The test for an empty function is needed, since calling one throws.
        if (c.check) c.check(r);
    }
}

TEST_F(ExchangeImportTest, TheUnknownTagIsShownInABox) {
    BaseReceiver r;
    ExchangeImport batch(*r.club);
    r.Import(batch, r.files, "fil.txt", "*Personer\r\n*personerX\r\n*Oops\r\n");
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown.back(), Ansi("Okänd identifierare! Rad:    3"));
    // A tag in lower case, or with more text after it, is known.
    EXPECT_TRUE(Logged(batch, "importerar \"*Personer\""));
}

TEST_F(ExchangeImportTest, SectionsNeedTheirClubAndSeason) {
    {
        Receiver none(false);  // no club file at all
        testsupport::TempDir files;
        ExchangeImport batch(*none.club);
        none.Import(batch, files, "b.mdl", BaseFile());
        EXPECT_TRUE(Logged(batch, "Databas ej vald/ datafiler saknas!"));
        // A refused import must leave the folder empty: it may not create the club file that it
        // found missing.
        EXPECT_FALSE(none.club->InfoFilePresent);
        EXPECT_TRUE(none.Files().empty());
    }
    const struct {
        const char* what;
        std::string bytes;
        std::string logged;
    } cases[] = {
        {"members", "*Personer\r\n0002,Berg,Bo\r\n", "Ingen klubb vald, \"*Personer\" kan ej importeras."},
        {"season", "*AnmVal\r\n2\r\n", "Ingen klubb vald, \"*AnmVal\" kan ej importeras."},
        {"competition", Competition("31-01-01"), Ansi("Ingen klubb vald, tävlingar kan ej importeras.")},
        {"entries", "*MedlAnm\r\nAnna,Andersson,D21\r\n", "Ingen klubb vald, \"*Medlanm\" kan ej importeras."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Receiver r;  // a club file without clubs
        testsupport::TempDir files;
        // The list of files is taken before the import, so that a section refused for want of a
        // club is caught if it creates data files on the way.
        const auto before = r.Files();
        ExchangeImport batch(*r.club);
        r.Import(batch, files, "f.mdl", c.bytes);
        EXPECT_TRUE(Logged(batch, c.logged)) << AnsiToUtf8(c.logged);
        EXPECT_EQ(r.Files(), before);
    }
    // A club without an open season takes no competitions.
    BaseReceiver r;
    // Just the season files are closed while the club stays chosen, so the message must be about
    // the season and not about the club.
    r.club->CloseSeasonFiles();
    ExchangeImport batch(*r.club);
    r.Import(batch, r.files, "f.mdl", Competition("31-09-09"));
    EXPECT_TRUE(Logged(batch, Ansi("Ingen säsong vald, tävlingar kan ej importeras.")));
}

TEST_F(ExchangeImportTest, ACompetitionImportedAgainTakesTheFilesEntries) {
    BaseReceiver r;
    const std::string entry = "*MedlAnm\r\nAnna,Andersson,D21,1,0,0,0,0,0,0,0,0,0,,0,100.00,0.00\r\n";
    const std::string other = "*MedlAnm\r\nBo,Berg,H21,3,1,0,0,0,0,0,0,0,0,,0,50.00,25.00\r\n";
    {
        // Without entries: the competition's own entries and results stay.
        ExchangeImport batch(*r.club);
        // The competition is found by its key and rewritten, which counts as modified and not as
        // added. As no entry follows in the file, row 1 and the count of one ordinary entry stay.
        r.Import(batch, r.files, "a.mdl", Competition("31-01-01"));
        EXPECT_EQ(batch.modified(), 1);
        EXPECT_EQ(batch.added(), 0);
        ASSERT_TRUE(r.Read("31-01-01"));
        EXPECT_EQ(r.club->CurAnm->persAnm[1].prec, 1);
        EXPECT_EQ(r.club->CurAnm->Sum.nord, 1);
    }
    {
        // With entries: they replace the old ones from row 1, and the old
        // ones leave the sums, also when the fees changed meanwhile.
        ExchangeImport batch(*r.club);
        std::string changed = Competition("31-01-01");
        // 18 is the length of the three fees being replaced. Anna's entry was counted with 100.00
        // and must leave the sums with that amount, although the competition's fee now rises to
        // 150.00.
        changed.replace(changed.find("120.00,35.00,80.00"), 18, "150.00,35.00,80.00");
        r.Import(batch, r.files, "b.mdl", changed + other + other);
        ASSERT_TRUE(r.Read("31-01-01"));
        const AnmRec& a = *r.club->CurAnm;
        EXPECT_EQ(a.persAnm[1].lastname.str(), "Berg");
        EXPECT_EQ(a.persAnm[2].lastname.str(), "Berg");
        EXPECT_EQ(a.persAnm[3].prec, 0);
        EXPECT_EQ(a.Sum.neft, 2);
        EXPECT_EQ(a.Sum.nord, 0);
        // The 1 in the fifth field makes an entry late, and a late entry counts with both its
        // fees: 2 * (50.00 + 25.00) = 150.00. It is counted in neft and EanmCount, while nord and
        // AnmCount fall to 0 as Anna's row goes.
        EXPECT_EQ(double(a.Sum.eft), 150.0);
        EXPECT_EQ(r.club->CurInfo->CategoryAnm[1][0].AnmCount, 0);
        EXPECT_EQ(r.club->CurInfo->CategoryAnm[1][0].EanmCount, 2);
        EXPECT_EQ(SumsProblem(*r.club), "");
        EXPECT_TRUE(Logged(batch, "Ny medlem: Bo Berg"));
        EXPECT_EQ(r.CompetitionCount(), 1);
        EXPECT_EQ(importtest::IndexProblem(*r.club), "");
    }
    {
        // A team competition imported again: its rows are replaced, not added to.
        ExchangeImport batch(*r.club);
        const std::string team = "*Laganm\r\n1,Lag A,200.00,1,5,0,0\r\n";
        r.Import(batch, r.files, "c.mdl", Competition("31-01-01") + team + team);
        // A second batch is needed here. Within one batch a second competition of the same key is
        // kept apart from the first and would be added, not replaced. The first file leaves two
        // rows of 200.00, and the second must bring that down to one row and 200.00.
        ExchangeImport again(*r.club);
        r.Import(again, r.files, "d.mdl", Competition("31-01-01") + team);
        ASSERT_TRUE(r.Read("31-01-01"));
        EXPECT_EQ(r.club->CurLag->L[0].antal, 1);
        EXPECT_EQ(double(r.club->CurAnm->Sum.ord), 200.0);
        // Team rows replace individual entries too: Berg's two late entries leave both the rows
        // and the season statistics.
        EXPECT_EQ(r.club->CurAnm->persAnm[1].prec, 0);
        EXPECT_EQ(r.club->CurInfo->CategoryAnm[1][0].EanmCount, 0);
        EXPECT_EQ(SumsProblem(*r.club), "");
    }
}

TEST_F(ExchangeImportTest, EntriesInAFileOfTheirOwnGoToTheLastCompetitionOfTheBatch) {
    BaseReceiver r;
    ExchangeImport batch(*r.club);
    // Both files go through the same batch, as 1 of 2 and 2 of 2, because the batch remembers the
    // last competition it stored. With a new batch for the second file the entry would have no
    // competition to go to.
    r.Import(batch, r.files, "1.mdl", Competition("31-05-05"), 1, 2);
    r.Import(batch, r.files, "2.mdl", "*MedlAnm\r\nAnna,Andersson,D21,1,0,0,0,0,0,0,0,0,0,,0,100.00,0.00\r\n", 2, 2);
    ASSERT_TRUE(r.Read("31-05-05"));
    EXPECT_EQ(r.club->CurAnm->persAnm[1].prec, 1);
    // The log list runs over the batch: begun once, ended after the last file.
    EXPECT_EQ(std::count(batch.log().begin(), batch.log().end(), std::string("LOGGLISTA IMPORT")), 1);
    EXPECT_EQ(std::count(batch.log().begin(), batch.log().end(), std::string("IMPORT KLAR!")), 1);
}

// The limits, on a file layer that leaves the flushes out.
class ImportLimitTest : public ExchangeImportTest {
protected:
    // The order of these two members matters: the scope takes the address of the layer, so the
    // layer is made first and destroyed last.
    testsupport::CountingFileLayer layer;
    testsupport::FileLayerScope scope{&layer};
};

TEST_F(ImportLimitTest, EightClubsInUse) {
    Receiver r;
    testsupport::TempDir files;
    // Keeps the comment line and the club section, so the clubs made here have no members. The
    // count of 0 at the end of the test depends on that.
    std::string bas = BaseFile().substr(0, BaseFile().find("*Personer"));
    for (int i = 1; i <= MaxClubs; ++i) {
        // The same club name comes each time, yet each import takes a new slot: clubs are added
        // and not matched by name.
        ExchangeImport batch(*r.club);
        r.Import(batch, files, "k.mdl", bas);
        ASSERT_EQ(r.club->CurrentClub(), i);
    }
    // A deleted club frees its slot for the next.
    r.club->CloseDatabaseFiles();
    // The files are closed before the club in slot 3 is removed. The other slots are full, so the
    // next import must land in slot 3.
    r.club->RemoveDatabase(3, true);
    {
        ExchangeImport batch(*r.club);
        r.Import(batch, files, "k.mdl", bas);
        EXPECT_EQ(r.club->CurrentClub(), 3);
    }
    ExchangeImport batch(*r.club);
    // The file goes on with a member after the club that is refused. That member must not end up
    // in club 3, which is still the one in use.
    r.Import(batch, files, "k.mdl", bas + "*Personer\r\n0002,Berg,Bo\r\n");
    EXPECT_TRUE(Logged(batch, Ansi("Max antal klubbregister uppnått kan ej addera!")));
    EXPECT_EQ(boxes.shown.back(), Ansi("Max antal klubbregister uppnått kan ej addera!"));
    // The club in use is open again and took nothing of the file.
    EXPECT_TRUE(r.club->MedlFileOpen);
    EXPECT_EQ(r.club->CurrentClub(), 3);
    EXPECT_EQ(UsedRecs(r.club->MedlFile), 0);
}

// Found by fuzzing (minimised): a ninth club in one file, where the refusal
// opens the club in use again while its member file is open.
TEST_F(ImportLimitTest, ANinthClubLeavesOneHandleOnTheMemberFile) {
    Receiver r;
    testsupport::TempDir files;
    // One tag is enough for several records: after the lines of a complete club the next line
    // begins another. The loop writes MaxClubs + 1 clubs, so the last one is refused while the
    // club before it is open.
    std::string file = "*Bas\r\n";
    for (int i = 1; i <= MaxClubs + 1; ++i) {
        file += "O" + std::to_string(i) + ",,,\r\n";
        for (int l = 2; l <= ImportSectionLines(SectionBas); ++l) file += ".\r\n";
    }
    ExchangeImport batch(*r.club);
    r.Import(batch, files, "k.mdl", file);
    EXPECT_TRUE(Logged(batch, Ansi("Max antal klubbregister uppnått kan ej addera!")));
    EXPECT_TRUE(r.club->MedlFileOpen);
    EXPECT_EQ(r.club->CurrentClub(), MaxClubs);
    std::set<std::string> names;
    // insert reports false for a name it already holds, so a data file that is open through two
    // file blocks fails here. A block left over would also show in the check after closing.
    for (const FileBlockRec* fb : OpenFileBlocks) EXPECT_TRUE(names.insert(fb->datFile.name).second) << fb->datFile.name;
    // Closed, nothing stays open.
    r.club->CloseDatabaseFiles();
    EXPECT_TRUE(OpenFileBlocks.empty());
}

TEST_F(ImportLimitTest, MembersAndCompetitions) {
    BaseReceiver r;
    std::string members = "*Personer\r\n";
    // The base file already has one member, so counting from 2 to MaxMembers + 1 offers one more
    // than there is room for. MaxMembers - 1 are added and the last is refused.
    for (int i = 2; i <= MaxMembers + 1; ++i) members += ZeroPadInt(i, 4) + ",Medlem,Nr" + std::to_string(i) + "\r\n";
    ExchangeImport batch(*r.club);
    r.Import(batch, r.files, "m.mdl", members);
    EXPECT_EQ(r.Members(), MaxMembers);
    EXPECT_TRUE(Logged(batch, Ansi("Max antal [1600] namn uppnått kan ej addera!")));
    EXPECT_EQ(batch.added(), MaxMembers - 1);

    // An entry whose names match no member while the file is full: no member, an empty row.
    std::string comps;
    // Gives each number its own date within 28 days a month: 2 gives 31-01-03, 28 gives 31-02-01
    // and 201 gives 31-08-06. The base file's 31-01-01 would be number 0, so it does not collide.
    // As above, the last one is one too many.
    for (int i = 2; i <= MaxCompetitions + 1; ++i)
        comps += Competition("31-" + ZeroPadInt(i / 28 + 1, 2) + "-" + ZeroPadInt(i % 28 + 1, 2));
    comps += "*MedlAnm\r\nNy,Person,H21\r\n";
    ExchangeImport second(*r.club);
    r.Import(second, r.files, "t.mdl", comps);
    EXPECT_EQ(r.CompetitionCount(), MaxCompetitions);
    EXPECT_TRUE(Logged(second, Ansi("Maxantalet [ 200] uppnått. Kan ej addera!")));
    // The entries after the refused competition do not go to the one before.
    EXPECT_TRUE(Logged(second, Ansi("Ingen sparad tävling för anmälan")));
    EXPECT_EQ(importtest::IndexProblem(*r.club), "");
    EXPECT_EQ(SumsProblem(*r.club), "");

    ExchangeImport third(*r.club);
    // The competition exists, so it can be rewritten though the file is full. Its entry needs a
    // new member, for whom there is no room, so the row stays empty. Anna's old entry is gone too,
    // since the file had entries of its own.
    r.Import(third, r.files, "u.mdl", Competition("31-01-01") + "*MedlAnm\r\nNy,Person,H21\r\n");
    EXPECT_TRUE(Logged(third, Ansi("Medlemsregistret fullt, anmälan utan medlem: Ny Person")));
    ASSERT_TRUE(r.Read("31-01-01"));
    EXPECT_EQ(r.club->CurAnm->persAnm[1].prec, 0);
}


// --- the command: chooser, progress window, cancel and the printed log ---

using testsupport::KeptCanvas;

// Lets the printed log be read back: the report services hand out canvases that are given the
// address of jobs instead of a printer.
class ImportCommandTest : public ExchangeImportTest {
protected:
    void SetUp() override {
        ExchangeImportTest::SetUp();
        ReportServices s;
        // The function captures the fixture, so it must not stay installed after the test.
        // TearDown therefore resets the services before the base class takes down its part.
        s.makeCanvas = [this](const ReportPrinter&, const ReportJobInfo&) -> std::unique_ptr<PrintCanvas> {
            return std::make_unique<KeptCanvas>(&jobs);
        };
        SetReportServices(std::move(s));
    }
    void TearDown() override {
        SetActionFilesRunner({});
        SetReportServices({});
        ExchangeImportTest::TearDown();
    }
    std::vector<std::string> Printed() const {
        std::vector<std::string> lines;
        for (const RecordingCanvas& j : jobs)
            for (const std::string& t : j.Texts()) lines.push_back(t);
        return lines;
    }
    std::vector<RecordingCanvas> jobs;
};

TEST_F(ImportCommandTest, TheCommandRunsTheChooserInTheExchangeFolderAndPrintsTheLog) {
    BaseReceiver r(false);
    testsupport::WriteFileBytes(r.files.file("2.mdl"), "*Personer\r\n0002,Berg,Bo\r\n");
    testsupport::WriteFileBytes(r.files.file("1.MDL"), BaseFile());
    auto config = std::make_unique<ConfigMainBlock>();
    std::memset(config->raw, 0, sizeof config->raw);
    ASSERT_TRUE(config->setExchangeFolder(r.files.str()));
    // MainConfig is a global pointer, and the block it gets here dies with the test. The old value
    // is put back so that later tests do not follow a dangling pointer.
    ConfigMainBlock* const saved = MainConfig;
    MainConfig = config.get();
    std::string shownFolder;
    SetActionFilesRunner([&](WindowHandle, ActionFilesChooser& c) {
        shownFolder = c.folder();
        EXPECT_EQ(c.caption(), "Import");
        // Picked in the wrong order: the club file still comes first.
        c.AddChosenFiles({0});
        c.AddChosenFiles({1});
        return true;
    });
    InstallClubData(r.club.get());
    EXPECT_TRUE(StartImport(NoWindow));
    InstallClubData(nullptr);
    MainConfig = saved;
    EXPECT_EQ(shownFolder, r.files.str());
    EXPECT_EQ(config->exchangeFolder(), r.files.str());
    // Anna comes from "1.MDL" and Bo from "2.mdl". Two members also prove the order: had "2.mdl"
    // been read first, its member section would have been refused for want of a club.
    EXPECT_EQ(r.Members(), 2);
    EXPECT_EQ(r.club->CurInfo->Klubb.str(), "Mottagarna");

    ASSERT_FALSE(jobs.empty());
    EXPECT_EQ(jobs[0].title, "importlogg");
    const auto printed = Printed();
    ASSERT_GE(printed.size(), 4u);
    EXPECT_EQ(printed[0], "LOGGLISTA IMPORT");
    EXPECT_EQ(printed[2], std::string(28, '='));
    EXPECT_EQ(printed[3], "importerar \"" + r.files.file("1.MDL") + "\"");
    EXPECT_EQ(printed.back(), "IMPORT KLAR!");
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "IMPORT KLAR!"), 1);
    // These are the figures of "2.mdl" alone: one member added and two lines read, the tag being
    // counted as a line. The counts start again with each file.
    EXPECT_NE(std::find(printed.begin(), printed.end(), "Adderade:   1 Modifierade:   0 Rader:   2"), printed.end());
    // The comment line went to the log and the message line.
    EXPECT_NE(std::find(printed.begin(), printed.end(), ";a comment"), printed.end());
}

TEST_F(ImportCommandTest, ACancelEndsThatFileAndTheNextLogsIntoANewList) {
    BaseReceiver r;
    RecordingCounterWindows windows;
    ScopedCounterWindows installed(&windows);
    bool pressed = false;
    // Presses Cancel once, at the first chance after a progress window has opened. The flag keeps
    // the second file's window from being cancelled as well.
    windows.onProcessEvents = [&] {
        if (!pressed && !windows.windows.empty()) {
            pressed = true;
            windows.PressCancel(0);
        }
    };
    std::string members = "*Personer\r\n";
    for (int i = 2; i <= 6; ++i) members += ZeroPadInt(i, 4) + ",Medlem,Nr" + std::to_string(i) + "\r\n";
    ExchangeImport batch(*r.club);
    const WindowHandle owner = RecordingCounterWindows::Owner();
    testsupport::WriteFileBytes(r.files.file("a.mdl"), members);
    testsupport::WriteFileBytes(r.files.file("b.mdl"), "*Personer\r\n0009,Sist,Siv\r\n");
    batch.ImportFile(owner, "a.mdl", r.files.str(), 1, 2);
    // Two members are the base file's Anna and 0002. The record in work is finished before the
    // import stops, and 0003 to 0006 are not read.
    EXPECT_EQ(r.Members(), 2);  // the cancel is heard after the first record
    EXPECT_TRUE(Logged(batch, "<< avbrutet >>"));
    EXPECT_EQ(batch.log().back(), "IMPORT KLAR!");
    batch.ImportFile(owner, "b.mdl", r.files.str(), 2, 2);
    EXPECT_EQ(r.Members(), 3);
    ASSERT_GE(jobs.size(), 2u);
    // The cancel ended the log after file 1 of 2, so the second file starts a new list. Its title
    // is "logglista", where the list of a normal run is called "importlogg".
    EXPECT_EQ(jobs.back().title, "logglista");
    EXPECT_EQ(jobs.back().Texts().back(), "IMPORT KLAR!");
    EXPECT_EQ(windows.windows[0]->spec.withCancel, true);
}


TEST_F(ImportCommandTest, TheWorkerImportsIntoTheInstalledClubData) {
    BaseReceiver r;
    testsupport::WriteFileBytes(r.files.file("a.mdl"), "*Personer\r\n0002,Berg,Bo\r\n");
    // Importing the base file may have printed a list through the same services. It is cleared so
    // that the count at the end covers the worker's output.
    jobs.clear();
    ImportFileWorker(NoWindow, "a.mdl", r.files.str(), 1, 1);  // none installed: nothing happens
    EXPECT_EQ(r.Members(), 1);
    InstallClubData(r.club.get());
    ImportFileWorker(NoWindow, "a.mdl", r.files.str(), 1, 2);
    // The same member is imported twice and added twice, which gives 3 with Anna: members are not
    // matched against those already there. The two calls form one batch, so the closing line is
    // printed once, after file 2 of 2.
    ImportFileWorker(NoWindow, "a.mdl", r.files.str(), 2, 2);
    InstallClubData(nullptr);
    EXPECT_EQ(r.Members(), 3);
    const auto printed = Printed();
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "IMPORT KLAR!"), 1);
}


TEST_F(ExchangeImportTest, CompetitionsOfOneKeyStayApart) {
    BaseReceiver r;
    std::string second = Competition("31-01-01");
    second.replace(second.find("Vintern"), 7, Ansi("Kvällen"));
    const std::string entry = "*MedlAnm\r\nAnna,Andersson,D21,1,0,0,0,0,0,0,0,0,0,,0,100.00,0.00\r\n";
    const std::string file = Competition("31-01-01") + entry + second + entry + entry;
    // In round 1 the base file's competition is rewritten as "Vintern" and "Kvällen" is added. In
    // round 2 both exist and are rewritten, so the total stays at 2. The three entries, 1 + 2,
    // must not grow either.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ExchangeImport batch(*r.club);
        r.Import(batch, r.files, "t.mdl", file);
        // The stored competition of the key takes the first; the second is
        // added once and rewritten the next time.
        EXPECT_EQ(r.CompetitionCount(), 2);
        EXPECT_EQ(batch.added(), round == 1 ? 1 : 0);
        EXPECT_EQ(batch.modified(), round == 1 ? 1 : 2);
        EXPECT_EQ(SumsProblem(*r.club), "");
        EXPECT_EQ(r.club->CurInfo->CategoryAnm[1][0].AnmCount, 3);
    }
    // The map holds one competition per key, so its size of 1 shows that both share the key. To
    // see the two, they must be walked one by one as below.
    const auto all = Competitions(*r.club);
    ASSERT_EQ(all.size(), 1u);  // one key
    std::int32_t rec = 0;
    bool found = false, fileEnd = false;
    r.club->FindCompetition(FindRtn, "31-01-01", rec, found, fileEnd);
    std::set<std::string> names;
    while (found && r.club->CurAnm->tDatum.view() == "31-01-01") {
        // The number of entries is joined to the name, so that an entry stored under the wrong one
        // of the two shows as well: one belongs to "Vintern" and two to "Kvällen".
        names.insert(AnsiToUtf8(r.club->CurAnm->Tvl.view()) + std::to_string(r.club->CurAnm->Sum.nord));
        r.club->FindCompetition(NextRtn, "", rec, found, fileEnd);
    }
    EXPECT_EQ(names, (std::set<std::string>{"Vintern1", "Kvällen2"}));
}


TEST(ImportFields, NumbersTokensBadgesAndTags) {
    // Leading blanks and a sign are accepted, and reading ends at the first character that is no
    // digit. A number too large for the type stops at its highest value instead of wrapping round.
    const std::pair<const char*, long long> ints[] = {
        {"12", 12}, {"  -7x", -7}, {"+3", 3}, {"abc", 0}, {"", 0}, {"1e5", 1}, {"99999999999999999999", LLONG_MAX}};
    for (const auto& [text, want] : ints) EXPECT_EQ(ImportInt(text), want) << text;
    // A digit may be missing on either side of the point, as in " 3." and ".5". A second point
    // ends the number, so "1.2.3" gives 1.2, and a sign alone gives 0.
    const std::pair<const char*, double> amounts[] = {
        {"120.00", 120.0}, {"-5.50", -5.5}, {"275.25", 275.25}, {" 3.", 3.0}, {".5", 0.5}, {"x", 0.0}, {"-", 0.0}, {"1.2.3", 1.2}};
    for (const auto& [text, want] : amounts) EXPECT_EQ(ImportAmount(text), want) << text;
    // Tokens are read without regard to case, and an unknown one gives 0. Modes 0 and 5 are both
    // written as "PL", so a mode 5 comes back as 0.
    const std::pair<const char*, int> tokens[] = {{"BG", 4}, {"bn", 3}, {"PG", 2}, {"PN", 1}, {"PL", 0}, {"??", 0}};
    for (const auto& [text, want] : tokens) EXPECT_EQ(GiroModeOfToken(text), want) << text;
    // The badge field is compared as two characters, so " B" is a badge and "B" without its blank
    // is not. Case does not matter, and an unknown text gives 0, no badge.
    const std::pair<const char*, int> badges[] = {{" B", 1}, {" G", 3}, {"uJ", 4}, {"UJ", 4}, {"um", 9}, {"", 0}, {"  ", 0}, {"B", 0}, {"xx", 0}};
    for (const auto& [text, want] : badges) EXPECT_EQ(BadgeOfField(text), want) << text;
    // A tag needs to match at the start of the line, so "=alla" or a year may follow it. Case is
    // ignored for "Ä" as well, which is why that text is given in ANSI. An unknown tag gives -1.
    const std::pair<std::string, int> tags[] = {{"*Bas", SectionBas}, {"*personer=alla", SectionPersoner},
                                                {Ansi("*TÄVLING 2031"), SectionTavling}, {"*MedlAnm", SectionMedlanm},
                                                {"*anmval", SectionAnmVal}, {"*Laganm", SectionLaganm}, {"*Okand", -1}};
    for (const auto& [text, want] : tags) EXPECT_EQ(SectionOfTagLine(text), want) << text;
}

} // namespace
