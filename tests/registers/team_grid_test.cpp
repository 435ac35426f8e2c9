// The team entries grid on a real club file: cell texts, keystrokes, the
// cursor after the last team, the checks on OK, the column order, Cancel and
// the totals row.
#include <gtest/gtest.h>

#include <cstring>

#include "registers/team_grid.h"
#include "tests/registers/competition_fixture.h"

using comptest::BytesOf;

namespace {

class TeamGridTest : public comptest::CompetitionFixture {
protected:
    void SetUp() override {
        // Has to come first, because the club used on the next line is made ready by the base
        // fixture.
        CompetitionFixture::SetUp();
        club->NewAnmRec();
    }
    // Teams start at row 1. Row 0 is the totals row, which ShowTeamEntries recounts.
    laganmRec& Row(int r) { return club->CurLag->L[r]; }
    void Team(int r, const std::string& name, double fee) {
        // This mark is what makes the row count as a team. It is written straight to the record,
        // past the grid.
        Row(r).antal = 1;
        Row(r).namn = Ansi(name);
        Row(r).avgift = fee;
    }
};

TEST_F(TeamGridTest, RowsShowTheirFieldsAndTheCursorStandsAfterTheLastTeam) {
    Team(1, "OK Test 1", 450.0);
    Row(1).plats = -5;
    Row(1).startande = 12;
    // Times are kept in seconds: 7265 is 121 minutes and 5 seconds, shown as 121:05. The 7200
    // below is exactly 120 minutes and is shown without seconds.
    Row(1).ltid = 7265;
    Row(1).segrtid = 7200;
    // Row 2 is left empty on purpose: the cursor goes to row 4, after the last team, and not into
    // the gap.
    Team(3, "OK Test 2", 0);
    TlagAnmDlg1 g(*club);
    const struct {
        int kind;
        const char* text;
    } cases[] = {{1, "+"}, {2, "OK Test 1"}, {3, "450.00"}, {4, "-5"}, {5, "12"}, {6, "121:05"}, {7, "120"}};
    // Cells are looked up by kind, because the columns can be moved.
    for (const auto& c : cases) EXPECT_EQ(g.Cell(1, g.ColumnOfKind(c.kind)), c.text) << c.kind;
    EXPECT_EQ(g.Cell(2, 2), "");
    EXPECT_EQ(g.Cell(0, 2), "lag/klass/namn");
    EXPECT_EQ(g.cursor.row, 4);
    EXPECT_EQ(g.cursor.col, 2);
    EXPECT_EQ(g.cursor.top, 1);
    EXPECT_TRUE(g.cursor.openEditor);
    // The mark column offers minus on a row without a team, although the row has no name to show.
    EXPECT_EQ(g.EditText(2, 1), "-");
    EXPECT_EQ(g.status[1], "  2");
    EXPECT_EQ(g.status[3], "  7");
    EXPECT_EQ(g.status[4], Ansi("Ange minus <-> för att radera anmälan"));
}

TEST_F(TeamGridTest, TheCursorRowWithNoTeamsAndWithRow20InUse) {
    {
        TlagAnmDlg1 g(*club);
        EXPECT_EQ(g.cursor.row, 1);
    }
    for (int r = 1; r <= 20; ++r) Team(r, "Lag " + std::to_string(r), 100);
    // Position is the column and value the kind: names, kind 2, stand in column 1 here.
    const std::int8_t namesFirst[8] = {0, 2, 1, 3, 4, 5, 6, 7};
    for (int c = 0; c < 8; ++c) club->CurInfo->anmFormData2[c] = namesFirst[c];
    TlagAnmDlg1 g(*club);
    // There is no row after 20 to go to, so the cursor stays on the last team.
    EXPECT_EQ(g.cursor.row, 20);
    // Four rows are in view, 17 to 20, with the cursor row at the bottom.
    EXPECT_EQ(g.cursor.top, 17);
    EXPECT_EQ(g.cursor.col, 1) << "the column showing the names";
}

TEST_F(TeamGridTest, ANameMarksTheRowAndMinusEmptiesItAtOk) {
    TlagAnmDlg1 g(*club);
    g.SetEditText(2, 2, "Stafettlaget");
    // Typing a name is enough to mark the row as a team.
    EXPECT_EQ(Row(2).antal, 1);
    EXPECT_EQ(g.Cell(2, 1), "+");
    EXPECT_EQ(g.Look(2, 1), EntryCellLook::Plus);
    g.SetEditText(2, 3, "300");
    g.SetEditText(2, 6, "95:30");
    EXPECT_EQ(Row(2).avgift, 300.0);
    // Minutes and seconds become seconds: 95 times 60 plus 30 is 5730.
    EXPECT_EQ(Row(2).ltid, 95 * 60 + 30);
    g.SetEditText(4, 2, "Andra laget");
    g.SetEditText(4, 1, "-");
    // Minus takes the mark away at once, but the row is not emptied until OK.
    EXPECT_EQ(Row(4).antal, 0);
    EXPECT_EQ(g.Look(4, 1), EntryCellLook::Minus);
    ASSERT_TRUE(g.Ok());
    EXPECT_EQ(Row(2).namn.str(), "Stafettlaget");
    // Every byte is cleared, the name included.
    EXPECT_EQ(BytesOf(Row(4)), std::string(sizeof(laganmRec), '\0'));
}

TEST_F(TeamGridTest, OkRefusesBadNumbersAtTheirCell) {
    const struct {
        int kind;
        const char* text;
    } cases[] = {{3, "12,5"}, {4, "40000"}, {5, "x"}};
    for (const auto& c : cases) {
        // Set up anew for each case, since the bad text of the case before was typed into the same
        // row.
        Team(6, "Lag", 100);
        TlagAnmDlg1 g(*club);
        // The beeper lives through the whole loop, so it is cleared to count one beep per case.
        beeper.count = 0;
        g.SetEditText(6, g.ColumnOfKind(c.kind), c.text);
        EXPECT_FALSE(g.Ok()) << c.text;
        EXPECT_EQ(beeper.count, 1);
        EXPECT_EQ(g.status[4], "fel i inmatningen, tider (MMM:SS,MM:SS)");
        EXPECT_EQ(g.cursor.row, 6);
        EXPECT_EQ(g.cursor.col, g.ColumnOfKind(c.kind));
        // Row 6 is the last of the four rows in view, 3 to 6.
        EXPECT_EQ(g.cursor.top, 3);
        EXPECT_EQ(g.EditText(g.cursor.row, g.cursor.col), c.text) << "the editor keeps what OK refused";
        g.Cancel();
    }
}

TEST_F(TeamGridTest, ColumnOrderSurvivesOkAndCancelPutsItBack) {
    {
        TlagAnmDlg1 g(*club);
        // The names give way one step to the right, which the second grid confirms by finding kind
        // 2 in column 3.
        g.MoveColumn(4, 2);  // "plac" to the second position
        EXPECT_EQ(g.Header(2), "plac");
        EXPECT_TRUE(g.Ok());
    }
    // Taken after OK, so it holds the moved order that Cancel must return to.
    const std::string moved = BytesOf(club->CurInfo->anmFormData2);
    {
        TlagAnmDlg1 g(*club);
        EXPECT_EQ(g.KindAt(2), 4);
        EXPECT_EQ(g.KindAt(3), 2);
        g.MoveColumn(2, 7);
        g.Cancel();
    }
    EXPECT_EQ(BytesOf(club->CurInfo->anmFormData2), moved);
}

TEST_F(TeamGridTest, ARepeatedKindOpensInTheStandardOrder) {
    // Kind 1 comes twice and kind 2 not at all, so a column would be missing. The whole order is
    // dropped for 0 to 7, not just the bad entry.
    const std::int8_t stored[8] = {0, 1, 1, 3, 4, 5, 6, 7};
    for (int c = 0; c < 8; ++c) club->CurInfo->anmFormData2[c] = stored[c];
    TlagAnmDlg1 g(*club);
    for (int c = 0; c < 8; ++c) EXPECT_EQ(g.KindAt(c), c);
}

TEST_F(TeamGridTest, ShowTeamEntriesRecountsTheTotalsAlsoAfterCancel) {
    Team(1, "Lag A", 400);
    Team(2, "Lag B", 350);
    // Brings the totals row up to date before the snapshot; the recount after Cancel would
    // otherwise show up as a change.
    club->RecountTeamTotals();
    const std::string rows = BytesOf(*club->CurLag);
    // Cancel runs first and leaves the rows as they were, so the OK pass starts from the same two
    // teams.
    for (const bool ok : {false, true}) {
        ScopedDialogView<TlagAnmDlg1> view([ok](WindowHandle, TlagAnmDlg1& g) {
            g.SetEditText(3, 2, "Lag C");
            g.SetEditText(3, 3, "250");
            g.SetEditText(1, 1, "-");
            if (ok) return g.Ok();
            g.Cancel();
            return false;
        });
        EXPECT_EQ(ShowTeamEntries(NoWindow, *club), ok);
        if (!ok) {
            EXPECT_EQ(BytesOf(*club->CurLag), rows);
        } else {
            EXPECT_EQ(Row(0).antal, 2);
            // Lag A with 400 is removed and Lag C with 250 is added: 350 plus 250 makes 600, for
            // two teams.
            EXPECT_DOUBLE_EQ(Row(0).avgift, 600.0);
        }
    }
}

TEST_F(TeamGridTest, EscPutsBackTheRow) {
    Team(1, "Lag A", 400);
    TlagAnmDlg1 g(*club);
    const std::string before = BytesOf(*club->CurLag);
    EXPECT_EQ(g.EditText(1, 2), "Lag A");
    g.SetEditText(1, 2, "");
    g.SetEditText(1, 1, "-");
    // Undoes both edits, the emptied name and the minus, and not only the one made last.
    g.CancelEdit();
    EXPECT_EQ(BytesOf(*club->CurLag), before);
    EXPECT_EQ(g.Cell(1, 1), "+");
}

} // namespace
