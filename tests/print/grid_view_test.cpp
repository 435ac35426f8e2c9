// The grid viewer's table and its report interface, on a window double.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "print/grid_view.h"
#include "tests/print/grid_fixture.h"

namespace {

using gridtest::FakeWindow;

class GridViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetGridWindowMaker([this](WindowHandle, std::string_view) -> GridWindow* {
            if (refuse) return nullptr;
            windows.push_back(std::make_unique<FakeWindow>());
            std::array<double, 256> w{};
            w.fill(5.0);
            windows.back()->model.SetCharWidths(w);
            windows.back()->model.scalePercent = scale;
            return windows.back().get();
        });
    }
    void TearDown() override { SetGridWindowMaker({}); }

    GridModel& M() { return windows.back()->model; }
    // A report of `lines` lines of `columns` cells after a row of heads.
    void Report(int columns, int lines) {
        ASSERT_TRUE(OpenGridView(NoWindow, "medlemsrapport: "));
        for (int c = 0; c < columns; ++c) GridWriteCell("head" + std::to_string(c));
        GridEndLine("");
        for (int r = 1; r < lines; ++r) {
            for (int c = 0; c < columns; ++c) GridWriteCell(std::to_string(r) + "/" + std::to_string(c));
            GridEndLine("");
        }
        GridShow();
    }

    std::vector<std::unique_ptr<FakeWindow>> windows;
    bool refuse = false;
    int scale = 100;
};

TEST_F(GridViewTest, GridSizeFollowsTheHighestCellWrittenButNeverShrinksBelowFive) {
    struct Case {
        int columns, lines, wantColumns, wantRows;
    };
    // Heads plus lines. Each write moves on a column, so the column after the
    // last one written sizes the grid (an empty last column), and EndLine
    // leaves one empty row after the last line; below column 3 and row 4 the
    // five columns and rows of the start stay.
    for (const Case c : {Case{2, 3, 5, 5}, Case{3, 4, 4, 5}, Case{4, 2, 5, 5}, Case{6, 10, 7, 11}, Case{10, 1, 11, 5}}) {
        Report(c.columns, c.lines);
        EXPECT_EQ(M().ColumnCount(), c.wantColumns) << c.columns << "x" << c.lines;
        EXPECT_EQ(M().RowCount(), c.wantRows) << c.columns << "x" << c.lines;
        EXPECT_EQ(M().Cell(0, c.lines), "") << "the row after the last line stays empty";
    }
    EXPECT_EQ(windows.back()->shown, 1);
}

TEST_F(GridViewTest, CellsHoldTheTextFramedByBlanksAndWidenTheirColumn) {
    scale = 80;
    ASSERT_TRUE(OpenGridView(NoWindow, "t"));
    GridWriteCell("ab");                    // " ab   ": 6 chars of 5 px = 30 px, below the default 64
    GridWriteCell(std::string(20, 'x'));    // 24 chars: 120 px at 80 % = 96
    GridWriteCell(std::string(300, 'y'));   // cut to 255 characters
    GridEndLine("end");                     // a text given to EndLine is a cell of its own
    EXPECT_EQ(M().Cell(0, 0), " ab   ");
    EXPECT_EQ(M().ColumnWidth(0), GridModel::DefaultColumnWidth);
    EXPECT_EQ(M().ColumnWidth(1), 96);
    EXPECT_EQ(M().Cell(2, 0).size(), 255u);
    EXPECT_EQ(M().Cell(2, 0).substr(0, 2), " y");
    EXPECT_EQ(M().ColumnWidth(2), 1020);  // 255 * 5 * 0.8
    EXPECT_EQ(M().Cell(3, 0), " end   ");
    EXPECT_EQ(M().xx, 0);
    EXPECT_EQ(M().yy, 1);
    // A narrower text never narrows the column again.
    GridWriteCell("");
    GridSetCol(1);
    GridWriteCell("z");
    EXPECT_EQ(M().ColumnWidth(1), 96);
}

TEST_F(GridViewTest, ExplicitPositionsSizeTheGridFromColumnThreeAndRowFourOn) {
    ASSERT_TRUE(OpenGridView(NoWindow, "t"));
    GridSetCol(2);
    GridSetRow(3);
    EXPECT_EQ(M().ColumnCount(), 5);
    EXPECT_EQ(M().RowCount(), 5);
    GridSetCol(3);
    GridSetRow(4);
    EXPECT_EQ(M().ColumnCount(), 4) << "the first use of column 3 sets the count to 4";
    EXPECT_EQ(M().RowCount(), 5);
    GridSetCol(7);
    GridSetRow(9);
    GridWriteCell("sist");
    EXPECT_EQ(M().ColumnCount(), 9);  // the write moved on to column 8
    EXPECT_EQ(M().RowCount(), 10);
    EXPECT_EQ(M().Cell(7, 9), " sist   ");
}

TEST_F(GridViewTest, HeadingMarksRowZeroAlwaysAndTheLastOfMoreThan512IsReplaced) {
    ASSERT_TRUE(OpenGridView(NoWindow, "t"));
    EXPECT_TRUE(M().IsHeadingRow(0));
    EXPECT_FALSE(M().IsHeadingRow(1));
    for (int r = 1; r <= 513; ++r) {
        GridSetRow(r * 2);
        GridMarkHeading();
    }
    EXPECT_EQ(M().headc, 512);
    EXPECT_TRUE(M().IsHeadingRow(2));
    EXPECT_TRUE(M().IsHeadingRow(1022));   // the 511th mark
    EXPECT_FALSE(M().IsHeadingRow(1024));  // the 512th, replaced by the 513th
    EXPECT_TRUE(M().IsHeadingRow(1026));
    EXPECT_FALSE(M().IsHeadingRow(3));
}

TEST_F(GridViewTest, TheInterfaceWorksOnTheViewerOpenedLastAndForgetsOneThatWentAway) {
    Report(2, 2);
    FakeWindow* first = windows.back().get();
    ASSERT_TRUE(OpenGridView(NoWindow, "andra"));
    GridWriteCell("x");
    GridStatus("2 rader");
    EXPECT_EQ(first->model.Cell(0, 0), " head0   ");
    EXPECT_EQ(M().Cell(0, 0), " x   ");
    EXPECT_EQ(M().caption, "andra");
    EXPECT_EQ(windows.back()->status, "2 rader");
    EXPECT_EQ(first->status, "");

    windows.pop_back();
    EXPECT_EQ(GridView(), nullptr);
    GridWriteCell("ingen");  // nothing happens, nothing breaks
    GridShow();
    EXPECT_EQ(first->model.Cell(1, 0), " head1   ");

    refuse = true;
    EXPECT_FALSE(OpenGridView(NoWindow, "t"));
    SetGridWindowMaker({});
    EXPECT_FALSE(OpenGridView(NoWindow, "t"));
}

TEST(GridScale, FormScaleAboveHundredIsTakenAtEightTenths) {
    struct Case {
        int form, grid;
    };
    for (const Case c : {Case{125, 100}, Case{90, 90}, Case{100, 100}, Case{150, 120}, Case{106, 85}, Case{101, 81}})
        EXPECT_EQ(GridScaleFor(c.form), c.grid) << c.form;
}

TEST(GridScale, NearestIntegerTiesGoToTheEvenNeighbour) {
    EXPECT_EQ(NearInt(84.8), 85);
    EXPECT_EQ(NearInt(2.5), 2);
    EXPECT_EQ(NearInt(3.5), 4);
    EXPECT_EQ(NearInt(654.545), 655);
}

} // namespace
