// The competition reports printed from a small season on the recording canvas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print/competition_reports.h"
#include "registers/pick_lists.h"
#include "tests/print/report_fixture.h"

namespace {

using reporttest::ReportTest;

// Builds small sets of competitions, prints reports from them and checks the text of the recorded
// pages. A test begins a competition, adds its entries or team rows and stores it before the next
// is begun, since the entry helpers name no competition and work on the one last made. Then it
// runs a report and searches the text of all pages. The string helpers cut out part of a page and
// count pieces in it. With nothing stored, a report must leave a message and no print job.
bool Has(const std::string& page, const std::string& text) { return page.find(text) != std::string::npos; }

// The rows between two texts of a page (both exclusive).
std::string Between(const std::string& page, const std::string& a, const std::string& b) {
    const std::size_t from = page.find(a);
    const std::size_t to = page.find(b, from);
    // The marker holds no dashes, so a rule count taken from it is 0 and fails against the
    // expected 1 or 3.
    if (from == std::string::npos || to == std::string::npos) return "<missing>";
    const std::size_t start = page.find('\n', from) + 1;
    return page.substr(start, page.rfind('\n', to) + 1 - start);
}

int Count(const std::string& text, const std::string& piece) {
    int n = 0;
    // The search moves on by one character, so overlapping hits count: eleven dashes would hold
    // the ten-dash piece twice.
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

class CompetitionReports : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        alm = AddMember("Alm", "Ada", "0001", "H21");
        bok = AddMember("Bok", "Bo", "0002", "D10");
    }
    std::int32_t alm = 0, bok = 0;
};

TEST_F(CompetitionReports, InvitationsAreGroupedByTheClubsEntryDate) {
    // Today is 2025-04-07 on the club's clock: all three lie ahead.
    NewCompetition("25-05-01", "OK Ett", "2025-04-20", "2025-04-25");
    Store();
    // The last of the three dates differs from the first competition's, yet both belong to one
    // group: the date before it, equal for both, decides.
    NewCompetition("25-05-02", "OK Tva", "2025-04-20", "2025-04-26");
    Store();
    NewCompetition("25-06-01", "OK Tre", "2025-05-20", "2025-05-25");
    Store();
    CompetitionReport(NoWindow, 0);
    const std::string page = AllPages();
    ASSERT_TRUE(Has(page, "tävlingsinbjudningar")) << page;
    // One rule (the end of the first) between two competitions of one entry
    // date; a new date adds the group's two.
    EXPECT_EQ(Count(Between(page, "OK Ett", "OK Tva"), "----------"), 1) << page;
    EXPECT_EQ(Count(Between(page, "OK Tva", "OK Tre"), "----------"), 3) << page;
    EXPECT_EQ(Overlaps(), std::vector<std::string>{});
}

TEST_F(CompetitionReports, ResultsListPastCompetitionsWithEntriesOnly) {
    NewCompetition("25-03-01", "OK Forr", "2025-02-20", "2025-02-25");
    Entry(alm, "H21").plats = 3;
    Store();
    // This competition is held today on the club's clock, which already counts as past for the
    // results.
    NewCompetition("25-04-07", "OK Idag", "2025-03-20", "2025-03-25");
    Entry(bok, "D10").plats = 1;
    Store();
    NewCompetition("25-03-02", "OK Tom", "2025-02-20", "2025-02-25");
    Store();  // no entries: not in the pick
    CompetitionReport(NoWindow, 2);
    const std::string page = AllPages();
    EXPECT_TRUE(Has(page, "tävlingsresultat")) << page;
    EXPECT_TRUE(Has(page, "OK Forr"));
    EXPECT_TRUE(Has(page, "OK Idag"));
    EXPECT_FALSE(Has(page, "OK Tom"));
    EXPECT_EQ(Overlaps(), std::vector<std::string>{});
}

TEST_F(CompetitionReports, AnEmptySeasonSaysSo) {
    CompetitionReport(NoWindow, 0);
    EntryLetterReport(NoWindow);
    // With nothing stored, neither report gets as far as showing a pick list or opening a job.
    EXPECT_EQ(picksShown, 0);
    EXPECT_TRUE(jobs.empty());
    EXPECT_EQ(AnsiToUtf8(svc.MessageLineText()), "Inga tävlingsinbjudningar inmatade!");
}

TEST_F(CompetitionReports, TheEntryLetterNamesNoOtherMemberForAReusedRecord) {
    NewCompetition("25-05-01", "OK Ett", "2025-04-20", "2025-04-25");
    Entry(alm, "H21").avgift = 120;
    // Entry returns a reference into the competition being built, so the names have to be changed
    // before Store writes it.
    persanmRec& gone = Entry(bok, "D10");
    // The entry was made for a member whose record Bo Bok now holds.
    gone.lastname = "GRAN";
    gone.firstname = "GUN";
    Store();
    EntryLetterReport(NoWindow);
    const std::string page = AllPages();
    EXPECT_TRUE(Has(page, "Anmälan: \"OK Test\"")) << page;
    EXPECT_TRUE(Has(page, "Alm"));
    // The name kept in the entry, GRAN, doesn't match the member record's Bok, so the row gets the
    // note about a deleted member instead of a wrong name.
    EXPECT_FALSE(Has(page, "Bok")) << page;
    EXPECT_TRUE(Has(page, "ev. raderad medlem"));
    EXPECT_TRUE(Has(page, "120.00"));
    EXPECT_EQ(Overlaps(), std::vector<std::string>{});
}

TEST_F(CompetitionReports, EachLetterIsAJobOfItsOwnAndTeamsListTheirRows) {
    NewCompetition("25-05-01", "OK Ett", "2025-04-20", "2025-04-25");
    Entry(alm, "H21");
    Store();
    NewCompetition("25-05-02", "OK Lag", "2025-04-20", "2025-04-25");
    Lag().L[1].antal = 2;
    Lag().L[1].namn = "Budkavle";
    // This row is given a name but no count, and must still be listed.
    Lag().L[2].namn = "Reserv";
    Lag().L[0].antal = 2;
    Store();
    EntryLetterReport(NoWindow);
    ASSERT_EQ(jobs.size(), 2u);
    const std::string pages = AllPages();
    EXPECT_TRUE(Has(pages, "Budkavle")) << pages;
    EXPECT_TRUE(Has(pages, "Reserv"));
}

TEST_F(CompetitionReports, TheResultsExchangeListsPlacingsInOneColumnAndKeepsTheSetting) {
    // Set to a known value so that the check at the end can tell whether the report, which prints
    // in one column, put the setting back.
    PrintConfig->printer.setColumnCount(0);
    NewCompetition("25-03-01", "OK Forr", "2025-02-20", "2025-02-25");
    Entry(alm, "H21").plats = 3;
    Entry(bok, "D10").plats = 1;
    // Entries count from 1: index 2 is Bok's, placed first, so mark 3 is the G beside the 1 in the
    // row checked below.
    Anm().persAnm[2].mark = 3;
    Store();
    NewCompetition("25-03-02", "OK Inga", "2025-02-20", "2025-02-25");
    Entry(alm, "H21").plats = 0;  // entered, not placed
    Store();
    ResultExchangeReport(NoWindow);
    const std::string page = AllPages();
    EXPECT_TRUE(Has(page, "resultatbörs 2025-04-07")) << page;
    EXPECT_TRUE(Has(page, "OK Forr"));
    EXPECT_FALSE(Has(page, "OK Inga"));
    // Class at 1, name at 10, the placing and badge at the right edge.
    EXPECT_TRUE(Has(page, "\n H21      Ada Alm"));
    EXPECT_TRUE(Has(page, "  1 G"));
    EXPECT_EQ(PrintConfig->printer.columnCountRaw(), 0);
    EXPECT_EQ(Overlaps(), std::vector<std::string>{});
}

} // namespace
