// The member reports printed from a small club on the recording canvas.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/counter.h"
#include "print/member_reports.h"
#include "registers/pick_lists.h"
#include "tests/print/report_fixture.h"

namespace {

using reporttest::ReportTest;

// A plain substring search: the text may be only part of a row, and the blanks inside it must
// match exactly.
bool Has(const std::string& page, const std::string& line) { return page.find(line) != std::string::npos; }

// The rows of the page that hold a text.
std::vector<std::string> RowsWith(const std::string& page, const std::string& text) {
    std::vector<std::string> rows;
    std::size_t at = 0;
    while (at < page.size()) {
        // For a last row without a line break, end is npos. The count end - at is then larger than
        // what is left, and substr stops at the end of the page.
        const std::size_t end = page.find('\n', at);
        const std::string row = page.substr(at, end - at);
        if (row.find(text) != std::string::npos) rows.push_back(row);
        // Without this break, npos + 1 would wrap to 0 and the loop would start again from the
        // top, without end.
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return rows;
}

TEST_F(ReportTest, MemberListPrintsEveryPickedMemberAndCountsThem) {
    AddMember("Berg", "Olle", "0001", "H21");
    AddMember("Ek", "Anna", "0002", "D21");
    MemberListReport(NoWindow, 2);
    const std::string page = AllPages();
    EXPECT_TRUE(Has(page, "medlemsrapport"));
    EXPECT_TRUE(Has(page, "Berg")) << page;
    EXPECT_TRUE(Has(page, "Ek"));
    EXPECT_TRUE(Has(page, "Antal utskrivna medlemmar:  2"));
    EXPECT_EQ(Overlaps(), std::vector<std::string>{});
    // The pick list hangs on a global pointer, which the report must leave null when it returns.
    EXPECT_EQ(MedlPick, nullptr);
}

TEST_F(ReportTest, ACancelledPickPrintsNothing) {
    AddMember("Berg", "Olle", "0001", "H21");
    // Each pick window is answered with a cancel from here on, and the reports must then return
    // before they open a print job.
    pickAnswer = false;
    // Info() is shared by the reports, so the value is saved before the first of them can change
    // it.
    const std::int8_t before = Info().SortOrdn[10];
    EntryFormReport(NoWindow);
    ClassCheckReport(NoWindow);
    BadgeReport(NoWindow);
    EXPECT_EQ(picksShown, 3);
    EXPECT_TRUE(jobs.empty());
    // The entry form's own sort order was given back.
    EXPECT_EQ(Info().SortOrdn[10], before);
    // These settings are read after all three cancelled reports, so a change that one of them left
    // behind shows here.
    EXPECT_EQ(Info().SortOrdn[1], 1);
    EXPECT_FALSE(Info().xfilter[1]);
}

TEST_F(ReportTest, EveryMemberReportEndsWithTheEndPictures) {
    AddMember("Berg", "Olle", "0001", "H21", "000101-1234");
    CurrentReportServices().pageSettings = nullptr;  // those of the print setting
    struct Case {
        const char* what;
        // Lambdas without captures convert to plain function pointers, which lets reports with
        // different parameters share one table.
        void (*report)();
    } cases[] = {
        {"member list", [] { MemberListReport(NoWindow, 1); }},
        {"class check", [] { ClassCheckReport(NoWindow); }},
        {"entry form", [] { EntryFormReport(NoWindow); }},
    };
    for (const Case& c : cases) {
        // Jobs pile up in the fixture. Without the clear, jobs[0] would belong to the first report
        // in every round.
        jobs.clear();
        c.report();
        ASSERT_EQ(jobs.size(), 1u) << c.what;
        const auto pictures = std::count_if(jobs[0].ops.begin(), jobs[0].ops.end(),
                                            [](const CanvasOp& op) { return op.kind == CanvasOp::Picture; });
        EXPECT_EQ(pictures, 1) << c.what << ": the setting's one active end picture";
    }
}

TEST_F(ReportTest, ClassCheckReadsTwoDigitYearsInTheirCentury) {
    // Seen from 2026: 05 is 2005 (21 years), 00 is 2000 (26), 60 is 1960 (66).
    AddMember("Alm", "Ada", "0001", "H21", "050101-1111");    // fits
    AddMember("Bok", "Bo", "0002", "H21", "000101-1111");     // 26: fits the open class
    // The age is 2026 - 1960 = 66, far above the 10 of the class, which gives the message about a
    // wrong age.
    AddMember("Ceder", "Cia", "0003", "D10", "600101-1111");  // 66 in a youth class
    AddMember("Dal", "Dan", "0004", "H21", "x1");             // not digits
    AddMember("Ek", "Eva", "0005", "H21", "5");               // no year
    // The birth date is the same as that of the D10 member who is reported, so only the empty
    // class can keep this one off the page.
    AddMember("Fur", "Fia", "0006", "", "600101-1111");       // not active: not picked
    ClassCheckReport(NoWindow);
    const std::string page = AllPages();
    EXPECT_TRUE(Has(page, "klasskontroll 2026")) << page;
    // Members without a fault are not listed at all, so a name on the page means that a fault was
    // found.
    EXPECT_FALSE(Has(page, "Ada Alm"));
    EXPECT_FALSE(Has(page, "Bo Bok"));
    EXPECT_FALSE(Has(page, "Fia Fur"));
    EXPECT_TRUE(Has(page, "Cia Ceder                               D10       600101-1111"));
    EXPECT_TRUE(Has(page, "\"Fel ålder i klassbeteckningen\""));
    EXPECT_TRUE(Has(page, "\"Fel tecken i personnumret, endast numerer tillåtna\""));
    EXPECT_TRUE(Has(page, "\"Födelseår saknas!!\""));
    // The first number counts the members listed with a fault, the one in brackets those who were
    // checked: six were added, and the one without a class was not picked.
    EXPECT_TRUE(Has(page, "Antal:   3 [  5]"));
    EXPECT_FALSE(Info().xfilter[1]);
}

TEST_F(ReportTest, ClassCheckWithoutMembersSaysSo) {
    // With no active member there is nothing to pick from, so the report stops with a message
    // before the pick window is shown.
    ClassCheckReport(NoWindow);
    EXPECT_EQ(picksShown, 0);
    EXPECT_EQ(AnsiToUtf8(svc.MessageLineText()), "Inga aktiva medlemmar inmatade!");
}

// The entry form: items 0..L on the left, R.. on the right of each line.
TEST_F(ReportTest, EntryFormSplitsTheMembersOverTwoColumns) {
    struct Case {
        int members;
        std::vector<std::pair<std::string, std::string>> lines;  // left, right ("" none)
    };
    // The left column takes the odd member. Five members give 3 lines, with item i beside item i +
    // 3; four give 2 lines, with item i beside item i + 2.
    const std::vector<Case> cases = {
        {5, {{"Aa", "Dd"}, {"Bb", "Ee"}, {"Cc", ""}}},
        {4, {{"Aa", "Cc"}, {"Bb", "Dd"}}},
        {1, {{"Aa", ""}}},
    };
    const char* names[] = {"Aa", "Bb", "Cc", "Dd", "Ee"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members);
        // Each case needs an empty club, so the fixture is taken down and set up again inside the
        // loop. The calls stay paired: this TearDown ends the SetUp before it, and the framework's
        // own TearDown ends the last one made here.
        TearDown();
        jobs.clear();
        SetUp();
        // Entry numbers give the order (sorted by number first).
        for (int i = 0; i < c.members; ++i)
            AddMember(names[i], "X", ZeroPadInt(i + 1, 4).c_str(), "H21");
        EntryFormReport(NoWindow);
        const std::string page = AllPages();
        for (const auto& [left, right] : c.lines) {
            const auto rows = RowsWith(page, "X " + left);
            // A count of exactly one also catches a member who is printed again in the other
            // column of another line.
            ASSERT_EQ(rows.size(), 1u) << page;
            if (!right.empty()) {
                EXPECT_TRUE(Has(rows[0], "X " + right)) << rows[0];
            }
            // An offset below 40 places the name in the left half of the line.
            EXPECT_LT(rows[0].find(left), 40u);
        }
        EXPECT_TRUE(Has(page, "Antal aktiva medlemmar:  " + std::to_string(c.members)));
        // An even count ends with one more line of its own and its rule.
        EXPECT_EQ(Overlaps(), std::vector<std::string>{});
    }
}

TEST_F(ReportTest, RenumberingNumbersThePickedActiveMembersInClassOrder) {
    // Class order weighs more than the old number: the H21 member goes from 9 to 1, and the two
    // D10 members with the old numbers 1 and 2 get 2 and 3.
    const std::int32_t a = AddMember("Alm", "Ada", "0009", "H21");
    const std::int32_t b = AddMember("Bok", "Bo", "0001", "D10");
    const std::int32_t c = AddMember("Ceder", "Cia", "0003", "");  // not active
    const std::int32_t d = AddMember("Dal", "Dan", "0002", "D10");
    RenumberEntryNumbers(NoWindow);
    // Fetches the member again by record number, so the checks see what was stored and not what
    // the renumbering happened to leave in Medl().
    auto lnr = [&](std::int32_t rec) {
        bool found = false, end = false;
        club->FindMember(RcRtn, "", rec, found, end);
        return Medl().Lnr.str();
    };
    // The pick's class order (H21 before D10), then the old numbers.
    EXPECT_EQ(lnr(a), "0001");
    EXPECT_EQ(lnr(b), "0002");
    EXPECT_EQ(lnr(d), "0003");
    // Members who are not active are passed over, so an old number of theirs can equal a new one,
    // as 0003 does here.
    EXPECT_EQ(lnr(c), "0003");  // untouched
    EXPECT_TRUE(jobs.empty());
}

TEST_F(ReportTest, RenumberingAnsweredNoChangesNothing) {
    const std::int32_t a = AddMember("Alm", "Ada", "0009", "H21");
    // The answer is queued before the call. A no must end the work before the pick window opens,
    // so no pick is counted and the old number stays.
    svc.answers.push_back(false);
    RenumberEntryNumbers(NoWindow);
    EXPECT_EQ(picksShown, 0);
    bool found = false, end = false;
    std::int32_t rec = a;
    club->FindMember(RcRtn, "", rec, found, end);
    EXPECT_EQ(Medl().Lnr.str(), "0009");
}

TEST_F(ReportTest, BadgeReportGroupsMembersByTheirBestBadge) {
    const std::int32_t a = AddMember("Alm", "Ada", "0001", "H21");
    const std::int32_t b = AddMember("Bok", "Bo", "0002", "H21");
    const std::int32_t c = AddMember("Ceder", "Cia", "0003", "H21");
    NewCompetition("26-05-01", "OK Ett", "2026-04-20", "2026-04-25");
    // The marks lie in two competitions, so the report has to gather them by member before it can
    // group: the first member has bronze here and silver in the next one, and belongs under
    // silver.
    Entry(a, "H21").mark = bcBronze;
    Entry(b, "H21").mark = 3;  // gold
    Entry(c, "H21").mark = 0;
    Store();
    NewCompetition("26-06-01", "OK Tva", "2026-05-20", "2026-05-25");
    Entry(a, "H21").mark = 2;  // silver beats the bronze
    // The row must be skipped and counted in the message, and its mark given to nobody. The member
    // it was made for stays under gold from the first competition.
    Entry(b, "H21").prec = 1700;  // a damaged row beyond the member file's limit
    Anm().persAnm[2].mark = 1;
    Store();
    BadgeReport(NoWindow);
    const std::string page = AllPages();
    EXPECT_EQ(AnsiToUtf8(svc.MessageLineText()), "1 anmälningar med medlemsnummer utanför märkestabellen överhoppade");
    const auto at = [&](const std::string& t) { return page.find(t); };
    // The order is checked by offsets in the page: each name stands after its own heading and
    // before the next one, with silver before gold and the youth badges last.
    ASSERT_NE(at("Silver"), std::string::npos) << page;
    EXPECT_LT(at("Silver"), at("Ada Alm"));
    EXPECT_LT(at("Ada Alm"), at("Guld"));
    EXPECT_LT(at("Guld"), at("Bo Bok"));
    // Nobody in this club has a youth badge, yet the youth headings are expected on the page.
    EXPECT_LT(at("Bo Bok"), at("ungdomens Järn"));
    EXPECT_EQ(page.find("Cia Ceder"), std::string::npos);
    EXPECT_TRUE(Has(page, "ungdomens Mästar"));
}

TEST_F(ReportTest, MemberEntriesSummaryCountsTheSeason) {
    const std::int32_t a = AddMember("Alm", "Ada", "0001", "H21");
    const std::int32_t b = AddMember("Bok", "Bo", "0002", "H21");
    AddMember("Ceder", "Cia", "0003", "H21");  // no entries
    NewCompetition("26-05-01", "OK Ett", "2026-04-20", "2026-04-25");
    // Three entries make up all the sums below: 100 and 80 in the first competition and 50 in the
    // second, 230 together. This member has two of them, which is the highest count.
    Entry(a, "H21").avgift = 100;
    {
        persanmRec& e = Entry(b, "H21");
        e.avgift = 80;
        // The flag makes this the one late entry, and the place set after it makes it the one that
        // did not start. Its fee of 80 is shown on its own line and still counts in the total.
        e.eavgflag = 1;
        e.plats = rcEjStartat;
    }
    Store();
    NewCompetition("26-06-01", "OK Tva", "2026-05-20", "2026-05-25");
    Entry(a, "H21").avgift = 50;
    Store();
    // This competition is stored without entries, so the number of different competitions stays at
    // 2 although there are three.
    NewCompetition("26-07-01", "OK Tre", "2026-06-20", "2026-06-25");
    Store();
    // The summary must be the same in each of these modes. Mode 3 also counts the members printed,
    // 2 here, as the one without entries is left out.
    for (int mode : {0, 1, 3}) {
        SCOPED_TRACE(mode);
        jobs.clear();
        MemberEntriesReport(NoWindow, mode);
        const std::string page = AllPages();
        EXPECT_TRUE(Has(page, "Antal tävlingsanmälningar:    3")) << page;
        EXPECT_TRUE(Has(page, "Därav efteranmälningar   :    1"));
        EXPECT_TRUE(Has(page, "Antal anmälda medlemmar  :    2"));
        EXPECT_TRUE(Has(page, "Mest anmälda medlemmen   :    2"));
        EXPECT_TRUE(Has(page, "Antal olika tävlingar    :    2"));
        EXPECT_TRUE(Has(page, "Summa anmälningsavgifter :     230.00"));
        EXPECT_TRUE(Has(page, "Antal \"ej start\" anmäln. :    1"));
        EXPECT_TRUE(Has(page, "Summa \"ej start\" avgifter:      80.00"));
        EXPECT_EQ(page.find("Cia"), std::string::npos);
        if (mode == 3) {
            EXPECT_TRUE(Has(page, "Antal utskrivna medlemmar:  2"));
        }
        EXPECT_EQ(Overlaps(), std::vector<std::string>{});
    }
}

} // namespace

// The counter windows take Windows-1252 like every other text on screen.
TEST_F(ReportTest, CounterWindowsShowTheirSwedishTexts) {
    const std::int32_t a = AddMember("Alm", "Ada", "0001", "H21");
    NewCompetition("26-05-01", "OK Ett", "2026-04-20", "2026-04-25");
    Entry(a, "H21").mark = bcBronze;
    Store();
    RecordingCounterWindows windows;
    // Declared after the recorder, the scope ends before it, so the recorder is still alive when
    // the scope is undone.
    ScopedCounterWindows scope(&windows);
    BadgeReport(RecordingCounterWindows::Owner());
    RenumberEntryNumbers(RecordingCounterWindows::Owner());
    // Each of the two calls opens one window, and the indexes below rely on the order of the
    // calls.
    ASSERT_EQ(windows.windows.size(), 2u);
    EXPECT_EQ(AnsiToUtf8(windows.windows[0]->spec.caption), "erövrade märken");
    EXPECT_EQ(AnsiToUtf8(windows.windows[0]->bars[0]), "letar tävlingar");
    EXPECT_EQ(AnsiToUtf8(windows.windows[1]->spec.caption), "Skapar anmälningslista");
}
