// The label-sheet engine on a recording canvas: cell edges, the walk over
// cells and sheets, copies, the restore of the setting, picture labels and the
// font-fit rule.
#include "print/label_sheet.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "base/codepage.h"
#include "tests/print/label_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using labeltest::LabelTest;

struct Placed {
    int sheet, row, column;
    std::string text;
    int n;
    void* data;
    friend bool operator==(const Placed&, const Placed&) = default;
};
std::vector<Placed> placed;
std::vector<LabelCell> cells;

void LogCell(void* data, const LabelCell& cell, const allStrng& text, int n) {
    const LabelJobState& s = LabelJob();
    placed.push_back({s.sheetNumber, s.row, s.column, text.str(), n, data});
    cells.push_back(cell);
}

class LabelSheetTest : public LabelTest {
protected:
    void SetUp() override {
        LabelTest::SetUp();
        placed.clear();
        cells.clear();
    }
    // (sheet, row, column) of each cell used.
    std::vector<std::tuple<int, int, int>> Walk() const {
        std::vector<std::tuple<int, int, int>> w;
        for (const Placed& p : placed) w.emplace_back(p.sheet, p.row, p.column);
        return w;
    }
};

using W = std::vector<std::tuple<int, int, int>>;

TEST_F(LabelSheetTest, CellEdgesCentreEachLabelInItsPitchWithHalvesToEven) {
    struct Case {
        int margin, size, pitch, index;
        std::int32_t first, second;  // row: top, bottom; column: left, right
    };
    const Case rows[] = {
        {130, 370, 381, 2, -516, -886},  // gap 5.5: -Near(516.5), -Near(886.5)
        {130, 370, 381, 1, -136, -506},  // -Near(135.5), -Near(505.5)
        {-20, 320, 360, 3, -720, -1040},
    };
    for (const Case& c : rows) {
        LabelConfig->setEtYmarg(c.margin);
        LabelConfig->setEtYh(static_cast<std::uint16_t>(c.size));
        LabelConfig->setEtYdeln(static_cast<std::uint16_t>(c.pitch));
        std::int32_t top = 0, bottom = 0;
        LabelRowEdges(c.index, top, bottom);
        EXPECT_EQ(top, c.first) << "row " << c.index << " pitch " << c.pitch;
        EXPECT_EQ(bottom, c.second) << "row " << c.index << " pitch " << c.pitch;
    }
    const Case columns[] = {
        {0, 700, 700, 3, 1400, 2100},
        {-50, 600, 703, 1, 2, 602},     // gap 51.5: Near(1.5), Near(601.5)
        {-50, 600, 703, 2, 704, 1304},  // Near(704.5), Near(1304.5)
    };
    for (const Case& c : columns) {
        LabelConfig->setEtXmarg(c.margin);
        LabelConfig->setEtXw(static_cast<std::uint16_t>(c.size));
        LabelConfig->setEtXdeln(static_cast<std::uint16_t>(c.pitch));
        std::int32_t left = 0, right = 0;
        LabelColumnEdges(c.index, left, right);
        EXPECT_EQ(left, c.first) << "column " << c.index << " pitch " << c.pitch;
        EXPECT_EQ(right, c.second) << "column " << c.index << " pitch " << c.pitch;
    }
}

TEST_F(LabelSheetTest, CopiesFillConsecutiveCellsAndTheNextTextGoesOnWhereTheLastStopped) {
    Geometry(0, 0, 700, 300, 700, 300, 2, 8, 3);
    int tag = 0;
    ASSERT_TRUE(StartLabelSheet("etiketter", NoWindow));
    RunLabelSheet(LogCell, &tag, "A", 7);
    RunLabelSheet(LogCell, &tag, "B", 8);
    StopLabelSheet();
    EXPECT_EQ(Walk(), (W{{1, 1, 1}, {1, 1, 2}, {1, 2, 1}, {1, 2, 2}, {1, 3, 1}, {1, 3, 2}}));
    for (std::size_t i = 0; i < placed.size(); ++i) {
        EXPECT_EQ(placed[i].text, i < 3 ? "A" : "B");
        EXPECT_EQ(placed[i].n, i < 3 ? 7 : 8);
        EXPECT_EQ(placed[i].data, &tag);
    }
    EXPECT_EQ(cells[3], (LabelCell{700, -300, 1400, -600}));
    EXPECT_EQ(drawn.pages, 1);
    EXPECT_EQ(drawn.title, "KanvoW64:etiketter");
}

TEST_F(LabelSheetTest, CellsReachTheCallbackInTenthsOfAMillimetreAndTheCanvasInItsOwnDots) {
    proto = RecordingCanvas(4960, 7016, 600);  // A4 at 600 dots per inch
    Geometry(0, 0, 600, 320, 703, 360, 3, 8, 1);
    ASSERT_TRUE(StartLabelSheet("etiketter", NoWindow));
    RunLabelSheet(LogCell, nullptr, "A", 0);
    RunLabelSheet(LogCell, nullptr, "B", 0);
    const std::string label = "Kort";
    RunLabelSheet(PrintLabel, const_cast<std::string*>(&label), "", 0);
    const LabelCell third{1458, -20, 2058, -340};
    EXPECT_EQ(LabelToDevice(third), (CanvasRect{3444, 47, 4861, 803}));
    EXPECT_EQ(LabelFromDevice(LabelToDevice(third)), third);
    StopLabelSheet();
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[1], (LabelCell{754, -20, 1354, -340}));  // Near(754.5), Near(1354.5)
    // The third cell's right and bottom edges as dots, y downward.
    const auto boxes = TextBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->x2, 4861);
    EXPECT_EQ(boxes[0]->y2, 803);
}

TEST_F(LabelSheetTest, NineAcrossPrintEightInARowAndTheSettingShowsNineAgainAfterTheJob) {
    Geometry(0, 0, 200, 300, 200, 300, 9, 8, 9);
    ASSERT_TRUE(StartLabelSheet("etiketter", NoWindow));
    RunLabelSheet(LogCell, nullptr, "A", 0);
    EXPECT_EQ(LabelConfig->EtXn(), 8);
    StopLabelSheet();
    ASSERT_EQ(placed.size(), 9u);
    EXPECT_EQ(Walk()[7], std::make_tuple(1, 1, 8));
    EXPECT_EQ(Walk()[8], std::make_tuple(1, 2, 1));
    EXPECT_EQ(LabelConfig->EtXn(), 9);
}

TEST_F(LabelSheetTest, TheCellAfterTheLastOfASheetStartsTheNextSheetAndSaysItsNumber) {
    Geometry(0, 0, 700, 300, 700, 300, 2, 2, 1);
    ASSERT_TRUE(StartLabelSheet("etiketter", NoWindow));
    for (int i = 0; i < 5; ++i) RunLabelSheet(LogCell, nullptr, "A", 0);
    StopLabelSheet();
    EXPECT_EQ(Walk(), (W{{1, 1, 1}, {1, 1, 2}, {1, 2, 1}, {1, 2, 2}, {2, 1, 1}}));
    EXPECT_EQ(progress.sheets, (std::vector<std::string>{"Ark nr:  2"}));
    EXPECT_EQ(drawn.pages, 2);
}

TEST_F(LabelSheetTest, ACellBeyondThePrintableRegionMovesToAFreshSheetAndOneThatNeverFitsStaysBounded) {
    // Rows of 100 mm on a page of 297 mm: the fourth row's top lies below it.
    Geometry(0, 0, 1000, 1000, 1000, 1000, 1, 8, 4);
    ASSERT_TRUE(StartLabelSheet("etiketter", NoWindow));
    RunLabelSheet(LogCell, nullptr, "A", 0);
    StopLabelSheet();
    EXPECT_EQ(Walk(), (W{{1, 1, 1}, {1, 2, 1}, {1, 3, 1}, {2, 1, 1}}));

    // A top margin below the page: no cell ever fits; each is printed in the
    // first cell of a sheet of its own instead of sheets without end.
    placed.clear();
    Geometry(0, 5000, 1000, 300, 1000, 300, 2, 8, 3);
    ASSERT_TRUE(StartLabelSheet("etiketter", NoWindow));
    RunLabelSheet(LogCell, nullptr, "A", 0);
    StopLabelSheet();
    EXPECT_EQ(Walk(), (W{{1, 1, 1}, {2, 1, 1}, {3, 1, 1}}));
    EXPECT_EQ(drawn.pages, 3);
}

TEST_F(LabelSheetTest, CopiesBelowOneAreAskedOncePerJobAndTheSettingKeepsOneAfterwards) {
    Geometry(0, 0, 700, 300, 700, 300, 2, 8, 0);
    ask.numbers.push_back({true, 2});
    ASSERT_TRUE(StartLabelSheet("etiketter", NoWindow));
    RunLabelSheet(LogCell, nullptr, "A", 0);
    RunLabelSheet(LogCell, nullptr, "B", 0);
    StopLabelSheet();
    EXPECT_EQ(ask.askedCaptions, (std::deque<std::string>{"Antal kopior:"}));
    EXPECT_EQ(placed.size(), 4u);
    EXPECT_EQ(LabelConfig->Etcopies(), 1);

    // Cancel keeps the default of one copy.
    placed.clear();
    LabelConfig->setEtcopies(-1);
    ask.numbers.push_back({false, 0});
    ASSERT_TRUE(StartLabelSheet("etiketter", NoWindow));
    RunLabelSheet(LogCell, nullptr, "A", 0);
    StopLabelSheet();
    EXPECT_EQ(placed.size(), 1u);
    EXPECT_EQ(LabelConfig->Etcopies(), 1);
}

TEST_F(LabelSheetTest, AJobThatCannotStartPrintsNothingAndStopStillPutsTheSettingBack) {
    noPrinter = true;
    Geometry(0, 0, 700, 300, 700, 300, 9, 8, 2);
    EXPECT_FALSE(StartLabelSheet("etiketter", NoWindow));
    RunLabelSheet(LogCell, nullptr, "A", 0);
    StopLabelSheet();
    EXPECT_TRUE(placed.empty());
    EXPECT_EQ(LabelConfig->EtXn(), 9);
    EXPECT_EQ(LabelConfig->Etcopies(), 2);
}

TEST_F(LabelSheetTest, ACancelledJobCallsNoMoreCells) {
    Geometry(0, 0, 700, 300, 700, 300, 2, 8, 3);
    ASSERT_TRUE(StartLabelSheet("etiketter", NoWindow));
    RunLabelSheet(LogCell, nullptr, "A", 0);
    PrintAbort();
    RunLabelSheet(LogCell, nullptr, "B", 0);
    StopLabelSheet();
    EXPECT_EQ(placed.size(), 3u);
}

TEST(LabelText, FirstLineAndThePictureNameRule) {
    struct Case {
        std::string text;
        bool picture;
        std::string file;
    } cases[] = {
        {"bitmap /bilder/logga.png\r\nrad 2", true, " /bilder/logga.png"},  // the blank stays
        {"BITMAP/bilder/logga.png\r\n", true, "/bilder/logga.png"},
        {"Klubbens BitMapbild.bmp", true, "bild.bmp"},
        {"Ett\r\nbitmap", false, "Ett"},          // only the first line counts
        {"Ett\rTv\xE5\rbitmap", true, ""},        // a lone CR does not end the first line
        {"Ett\rTv\xE5", false, "Ett\rTv\xE5"},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        std::string file = "?";
        EXPECT_EQ(PictureLabelFile(c.text, file), c.picture) << c.text;
        EXPECT_EQ(file, c.file) << c.text;
    }
    IsamKeyStr key;
    std::string line;
    const std::string first(35, 'k');
    FirstLabelLine(key, first + "\r\nandra", line);
    EXPECT_EQ(line, first);
    EXPECT_EQ(key.view(), first.substr(0, 30));
}

// One label of 100 x 50 mm at the sheet's corner: device (0, 0) .. (1000, 500).
class PrintLabelTest : public LabelTest {
protected:
    void SetUp() override {
        LabelTest::SetUp();
        Geometry(0, 0, 1000, 500, 1000, 500, 1, 5, 1);
    }
    void PrintOne(const std::string& label) {
        if (!PrinterPrinting()) {
            ASSERT_TRUE(StartLabelSheet("etiketter", NoWindow));
        }
        RunLabelSheet(PrintLabel, const_cast<std::string*>(&label), "", 0);
    }
};

TEST_F(PrintLabelTest, ATextThatFitsInTheBigFontStandsCentredAsABlock) {
    // Big font 16 points: 80 a character, 176 a line with the leading.
    PrintOne("Ett\r\nTv\xE5\r\n");
    StopLabelSheet();
    const auto boxes = TextBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    const CanvasOp& op = *boxes[0];
    EXPECT_EQ(op.font.pointSize, 16);
    EXPECT_EQ(op.lines, (std::vector<std::string>{"Ett", "Tv\xE5"}));
    // Left moved by (1000 - 240) / 2, top down by (500 - 352) / 2; right and bottom stay.
    EXPECT_EQ(std::make_tuple(op.x, op.y, op.x2, op.y2), std::make_tuple(380, 74, 1000, 500));
    EXPECT_EQ(op.flags, static_cast<unsigned>(TextWordWrap | TextExternalLeading));
    EXPECT_EQ(progress.status[1], "Ett");
    EXPECT_EQ(progress.status[3], "Antal :  1");
}

TEST_F(PrintLabelTest, EachTryMeasuresInTheRectangleTheTryBeforeMeasured) {
    Geometry(0, 0, 1000, 150, 1000, 150, 1, 5, 1);
    // In the cell's full width the medium font (12 points: 60 a character)
    // would hold the text on one line of 132. But the big font wrapped it to
    // 640 wide, the medium font wraps again inside that, and so on down to the
    // half medium font (6 points), whose two lines of 66 fit.
    PrintOne("aaaa bbbbbbbb");
    StopLabelSheet();
    const auto boxes = TextBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->font.pointSize, 6);
    EXPECT_EQ(boxes[0]->x, 380);  // (1000 - 240) / 2: centred on the measured block
    EXPECT_EQ(boxes[0]->y, 9);
}

TEST_F(PrintLabelTest, ATextThatFitsInNoFontIsDrawnInTheHalfSmallFontFromTheCellsCorner) {
    std::string tall;
    for (int i = 0; i < 20; ++i) tall += "rad\r\n";
    PrintOne(tall);
    EXPECT_EQ(PrintFontDepth(), 1);  // every try popped its font: the job's own stays
    StopLabelSheet();
    const auto boxes = TextBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->font.pointSize, 5);
    EXPECT_EQ(std::make_tuple(boxes[0]->x, boxes[0]->y, boxes[0]->x2, boxes[0]->y2), std::make_tuple(0, 0, 1000, 500));
    EXPECT_EQ(boxes[0]->lines.size(), 20u);
}

TEST_F(PrintLabelTest, AnAddressWithLoneCarriageReturnsIsDrawnOnItsLines) {
    PrintOne("Anna Andersson\rStorgatan 1\r123 45 Byn");
    StopLabelSheet();
    const auto boxes = TextBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->lines, (std::vector<std::string>{"Anna Andersson", "Storgatan 1", "123 45 Byn"}));
}

TEST_F(PrintLabelTest, APictureLabelIsStretchedIntoTheCellAndAMissingPictureIsCountedAndSaid) {
    testsupport::TempDir dir;
    const std::string onDisk = dir.file(AnsiToUtf8("logga_\xE5.png"));  // the file system's bytes
    testsupport::WriteFileBytes(onDisk, "not read by the recording canvas");
    proto.pictureFiles[onDisk] = {300, 200};
    PrintOne("BITMAP" + Utf8ToAnsi(onDisk) + "\r\n");  // the label holds Windows-1252
    PrintOne("BITMAP/finns/inte.png");
    PrintOne("Efter");
    StopLabelSheet();
    std::vector<const CanvasOp*> pictures;
    for (const CanvasOp& op : drawn.ops)
        if (op.kind == CanvasOp::Picture) pictures.push_back(&op);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0]->text, onDisk);
    EXPECT_EQ(std::make_tuple(pictures[0]->x, pictures[0]->y, pictures[0]->x2, pictures[0]->y2),
              std::make_tuple(0, 0, 1000, 500));
    EXPECT_NE(MessageLine.str().find("kan ej ladda filen \"/finns/inte.png\""), std::string::npos) << MessageLine.str();
    EXPECT_EQ(progress.status[3], "Antal :  3");
    EXPECT_EQ(TextBoxes().size(), 1u);  // the run went on
}

} // namespace
