// The badge file of the results club byte for byte against its golden file,
// with its groups checked on their own, and how the command meets the pick,
// the list filter, the badge table's bounds and the progress window.
#include "exchange/badge_export.h"

#include <gtest/gtest.h>

#include "exchange/publish_text.h"
#include "registers/pick_lists.h"
#include "tests/exchange/results_fixture.h"

namespace {

using exchangetest::GoldenPath;
using testsupport::ReadFileBytes;

class BadgeExportTest : public exchangetest::ResultsTest {};

TEST_F(BadgeExportTest, GroupsFromGoldToTheYouthIronBadge) {
    BuildResultsClub();
    answer = out.file("markestagning.mdl");
    const ExportOutcome o = ExportBadgesVentura(*club, NoWindow);
    ASSERT_EQ(pickCaptions, std::vector<std::string>{Ansi("Välj medlem(mar)")});
    EXPECT_TRUE(o.opened && o.closedOk);
    // Counts the members written, not the group headings: Bo, Dan, Anna, Fia and Cecilia.
    EXPECT_EQ(o.records, 5);
    const std::string bytes = ReadFileBytes(answer);
    // With the variable set, the file is compared with the bytes just written and cannot differ.
    // The text spelled out below still checks the export in that case.
    if (std::getenv("KLUBB_UPDATE_GOLDEN")) testsupport::WriteFileBytes(GoldenPath("markestagning.mdl"), bytes);
    EXPECT_EQ(bytes, ReadFileBytes(GoldenPath("markestagning.mdl")));

    // Each member's best badge of the season, in the pick's order; the
    // heading in Windows-1252 letters; an empty group is its paragraph alone.
    const std::string want = std::string("; ") + exchangetest::SampleCaption + "\r\n" +
                             "\r\n\r\n@Mark_huvud = Er\xf6vrade m\xe4rken 2031-04-02\r\n"
                             "\r\n\r\n@Mark_value = Guld\r\n"
                             "\r\n\r\n@Mark_entry = Bo Berg\r\n"
                             "\r\n\r\n@Mark_value = Silver\r\n"
                             "\r\n\r\n@Mark_entry = Dan <<lt>>\r\n"
                             "\r\n\r\n@Mark_value = Brons\r\n"
                             "\r\n\r\n@Mark_entry = Anna Andersson\r\n"
                             "\r\n\r\n@Mark_value = ungdomens M\xe4starm\xe4rke\r\n"
                             "\r\n\r\n@Mark_entry = Fia \xd6" "berg\r\n"
                             "\r\n\r\n@Mark_value = ungdomens Elitm\xe4rke\r\n"
                             "\r\n\r\n@Mark_value = ungdomens Guld\r\n"
                             "\r\n\r\n@Mark_value = ungdomens Silver\r\n"
                             "\r\n\r\n@Mark_entry = Cecilia Carlsson\r\n"
                             "\r\n\r\n@Mark_value = ungdomens Brons\r\n"
                             "\r\n\r\n@Mark_value = ungdomens J\xe4rn\r\n";
    EXPECT_EQ(bytes, want);
    EXPECT_EQ(bytes.find("Erik"), std::string::npos) << "a member without a class is not picked";
    EXPECT_EQ(bytes.find("Gustav"), std::string::npos) << "a deleted member is not picked";
    // The record number beyond the table was skipped and said so.
    EXPECT_NE(MessageLine.str().find(Ansi(" - 1 anmälningar med medlemsnummer utanför märkestabellen överhoppade")),
              std::string::npos)
        << MessageLine.str();
}

TEST_F(BadgeExportTest, TheListFilterIsGivenBackOnEveryPath) {
    BuildResultsClub();
    InfoRec& info = *club->CurInfo;
    // These values are the opposite of what the export needs during the pick, so a filter that is
    // not put back shows up in same().
    info.xfilter[1] = false;
    info.xfilter[2] = true;
    info.persfilter = "<90";
    info.Category[2].filter = true;
    // A copy of the whole record, while info goes on referring to the live one that the export
    // changes.
    const InfoRec before = info;
    auto same = [&] {
        return info.xfilter[1] == before.xfilter[1] && info.xfilter[2] == before.xfilter[2] &&
               info.persfilter.str() == before.persfilter.str() && info.Category[2].filter == before.Category[2].filter;
    };
    // Three states: -1 if the pick was not shown, 0 if it was shown with the wrong filter, 1 if
    // the filter was right.
    int pickedWithClass = -1;
    // make_unique builds the new view before the assignment destroys the old one. The reset ends
    // the old scope first, so that the two do not overlap.
    pickView.reset();
    pickView = std::make_unique<ScopedDialogView<PickDialogModel>>([&](WindowHandle, PickDialogModel& m) {
        // Read while the pick is shown, because the export changes the filter just for that time
        // and it is back to the old values when the call returns.
        pickedWithClass = club->CurInfo->xfilter[1] && !club->CurInfo->xfilter[2] && club->CurInfo->persfilter.str().empty();
        if (!pickAnswer) return false;
        m.AllButton();
        return true;
    });
    // First path: the pick is cancelled, so the export ends before it opens a file.
    pickAnswer = false;
    EXPECT_FALSE(ExportBadgesVentura(*club, NoWindow).opened);
    EXPECT_EQ(pickedWithClass, 1) << "members with a class, no other filter";
    EXPECT_TRUE(same());
    EXPECT_FALSE(MedlPick);
    pickAnswer = true;
    answer.clear();  // the save dialog cancelled
    EXPECT_FALSE(ExportBadgesVentura(*club, NoWindow).opened);
    EXPECT_TRUE(same());
    // Third path: the export runs to its end, and the filter and MedlPick must be as they were
    // here too.
    answer = out.file("m.mdl");
    EXPECT_TRUE(ExportBadgesVentura(*club, NoWindow).closedOk);
    EXPECT_TRUE(same());
    EXPECT_FALSE(MedlPick);
}

TEST_F(BadgeExportTest, CancelEndsAfterTheMemberInHandAndNoGroupFollows) {
    BuildResultsClub();
    RecordingCounterWindows windows;
    ScopedCounterWindows scope(&windows);
    int polls = 0;
    windows.onProcessEvents = [&] {
        // The table is filled without a cancel; cancel at the third member of the first group.
        auto& w = *windows.windows.back();
        // The bar's text is tested before polls is counted, so the cancel comes the first time the
        // third of five members is shown and is not repeated.
        if (w.spec.withCancel && w.bars[1] == "Antal:   3 Totalt:   5" && ++polls == 1) w.spec.cancel();
    };
    answer = out.file("m.mdl");
    const ExportOutcome o = ExportBadgesVentura(*club, RecordingCounterWindows::Owner());
    EXPECT_TRUE(o.closedOk);
    const std::string bytes = ReadFileBytes(answer);
    EXPECT_NE(bytes.find("@Mark_value = Guld"), std::string::npos);
    // The members of the next group are not walked, and its heading is left out as well. The file
    // is still closed properly, with the Guld group as its last.
    EXPECT_EQ(bytes.find("@Mark_value = Silver"), std::string::npos) << bytes;
    // The first two picked have no gold badge and write nothing. The third is written although the
    // cancel came while it was being handled, which makes one record.
    EXPECT_EQ(o.records, 1) << "Berg Bo, the third picked, was in hand";
}

TEST_F(BadgeExportTest, ProgressWindowShowsTheWalksAndTheLastMember) {
    BuildResultsClub();
    RecordingCounterWindows windows;
    ScopedCounterWindows scope(&windows);
    std::vector<std::string> seen;
    windows.onProcessEvents = [&] {
        const auto& w = *windows.windows.back();
        // Keeps a text when it differs from the one before it. The test for an empty list must
        // come first, as back() needs an element.
        if (w.spec.withCancel && (seen.empty() || seen.back() != w.bars[2])) seen.push_back(w.bars[2]);
    };
    answer = out.file("m.mdl");
    ExportBadgesVentura(*club, RecordingCounterWindows::Owner());
    const auto& w = *windows.windows.back();
    EXPECT_EQ(w.spec.lines, 3);
    // The last group has no members, but its heading is still shown. The member's bar keeps the
    // last one written, Cecilia, from an earlier group.
    EXPECT_EQ(w.bars[0], Ansi("ungdomens Järn"));
    EXPECT_EQ(w.bars[1], "Antal:   5 Totalt:   5");
    EXPECT_EQ(w.bars[2], "Cecilia Carlsson");
    // This text belongs to the walk through the entries and is overwritten by the members' names,
    // so it must be looked for in what was collected on the way.
    EXPECT_NE(std::find(seen.begin(), seen.end(), Ansi("Anmäld  200 [ 200]")), seen.end());
}

TEST_F(BadgeExportTest, TheMainWindowsEntryPointUsesTheInstalledClubData) {
    BuildResultsClub();
    // Starts without club data on purpose: the entry point then reports on the message line and
    // opens nothing.
    InstallClubData(nullptr);
    EXPECT_FALSE(ExportBadgesVentura(NoWindow).opened);
    EXPECT_EQ(MessageLine.view(), "Databas ej vald/ datafiler saknas!");
    InstallClubData(club.get());
    answer = out.file("m.mdl");
    EXPECT_TRUE(ExportBadgesVentura(NoWindow).closedOk);
    EXPECT_EQ(ReadFileBytes(answer), ReadFileBytes(GoldenPath("markestagning.mdl")));
    // The fixture destroys the club after the test, so the installed pointer must be taken back
    // first.
    InstallClubData(nullptr);
}

} // namespace
