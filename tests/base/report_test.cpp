// The report engine on a recording canvas with fixed metrics: a font of p
// points steps 11p units per line and is 5p units per character.
#include "base/report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/canvas_recording.h"
#include "base/clock.h"
#include "base/messages.h"
#include "base/window_base.h"
#include "tests/support/kept_canvas.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::KeptCanvas;

// The information boxes shown, with their texts.
struct Boxes : MessageBoxes {
    std::vector<std::string> list;
    // Answers OK whatever the kind, so no message can hold up a job.
    int Show(MessageBoxKind, std::string_view text) override {
        list.emplace_back(text);
        return MsgButtonOk;
    }
    // Matches part of a text, which lets a test name only the piece it cares about.
    bool Has(const std::string& piece) const {
        return std::any_of(list.begin(), list.end(),
                           [&](const std::string& t) { return t.find(piece) != std::string::npos; });
    }
};

// Kept outside the progress window, so its last texts can still be read after the job has
// destroyed the window. A percent of -1 means that none has been set.
struct ProgressLog {
    std::string device, job, sheets, count, total;
    int percent = -1;
    std::string status[6];
    bool open = false;
};

// Writes what the engine reports into the log. The constructor and destructor set and clear the
// open flag, so the flag tells whether the job still holds its window.
class RecordingProgress : public ReportProgress {
public:
    explicit RecordingProgress(ProgressLog* log) : log_(log) { log_->open = true; }
    ~RecordingProgress() override { log_->open = false; }
    void SetDevice(std::string_view t) override { log_->device = t; }
    void SetJob(std::string_view t) override { log_->job = t; }
    void SetSheets(std::string_view t) override { log_->sheets = t; }
    void SetCount(std::string_view c, std::string_view t, int p) override {
        log_->count = c;
        log_->total = t;
        log_->percent = p;
    }
    // The line is used directly as an index, so it must be 0 to 5.
    void SetStatus(int line, std::string_view t) override { log_->status[line] = t; }
    void ProcessEvents() override {}
    // The handle is the address of the log, which a test can compare with the handle on top of the
    // owner stack.
    WindowHandle Window() const override { return WindowHandle{log_}; }

private:
    ProgressLog* log_;
};

CanvasFont Arial(int points) {
    CanvasFont f;
    f.face = "Arial";
    f.pointSize = points;
    f.bold = true;
    return f;
}

// Supplies the engine with canvas, settings, progress window, clock and boxes. A test changes
// proto, printer or settings first, then calls Start, looks at live while the job runs and at done
// after printerexit. With the default margins at 600 dpi the page is 4000 - 300 - 60 = 3640 wide
// and 5600 - 300 = 5300 high.
class ReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        printer.big = Arial(14);
        printer.medium = Arial(10);
        printer.small = Arial(8);
        printer.marginLeft = 500;   // thousandths of an inch: 300 units at 600 dpi
        printer.marginTop = 500;
        printer.marginRight = 100;
        printer.marginBottom = 0;
        settings.footer = "##klubben#www.example.se#kansli@example.se##";
        ReportServices s;
        s.makeCanvas = [this](const ReportPrinter&, const ReportJobInfo&) -> std::unique_ptr<PrintCanvas> {
            // A null canvas makes printerinit return false, so no job starts.
            if (noPrinter) return nullptr;
            auto c = std::make_unique<KeptCanvas>(proto, &done);
            // The job owns the canvas; this pointer is for looking only and must not be used once
            // printerexit has ended the job.
            live = c.get();
            return c;
        };
        // Returns the member as it is at the time of the call, so settings changed in the test
        // body before Start take effect.
        s.pageSettings = [this] { return settings; };
        s.makeProgress = [this](WindowHandle) { return std::make_unique<RecordingProgress>(&progress); };
        s.programName = [] { return std::string("KanvoW64"); };
        SetReportServices(std::move(s));
        SetMessageBoxes(&messages);
        // A fixed time makes the stamp in the page footer predictable: 2031-04-02 19:20:05.
        SetClock([] { return ClockReading{2031, 4, 2, 19, 20, 5, 0, 3}; });
    }
    void TearDown() override {
        // A job still running is ended first, while the services and boxes that refer to this
        // fixture are registered. After a test that has ended its own job this call does nothing.
        printerexit(true);
        SetClock({});
        SetReportServices({});
        SetMessageBoxes(nullptr);
    }

    bool Start(const std::string& title = "medlemslista") { return printerinit(0, title, printer, NoWindow); }

    // Each job's canvas starts as a copy of proto, so resolution, page size and failure flags have
    // to be set before Start.
    RecordingCanvas proto;
    RecordingCanvas done;
    RecordingCanvas* live = nullptr;
    ReportPrinter printer;
    ReportPageSettings settings;
    Boxes messages;
    ProgressLog progress;
    bool noPrinter = false;
};

TEST_F(ReportTest, MarginsFollowTheUnitFlagAndTheResolution) {
    struct Case { bool metric; int margin; int resolution; int expected; };
    // In the metric row 2000 / 2540 * 600 is 472.4, which gives 472 units.
    const Case cases[] = {
        {true, 2000, 600, 472},    // hundredths of a millimetre: 20 mm
        {false, 2000, 600, 1200},  // thousandths of an inch: 2 inches
        {false, 2000, -1, 0},      // a draft setting, not a resolution
    };
    for (const Case& c : cases) {
        proto.resolutionX = proto.resolutionY = c.resolution;
        printer.marginsMetric = c.metric;
        printer.marginLeft = printer.marginTop = printer.marginBottom = c.margin;
        printer.marginRight = 0;
        ASSERT_TRUE(Start());
        EXPECT_EQ(PrintState().leftMargin, c.expected);
        EXPECT_EQ(PrintState().topMargin, c.expected);
        EXPECT_EQ(PrintState().bottomMargin, c.expected);
        // The right margin is 0 here, so only the left one narrows the page, while the height
        // loses both top and bottom.
        EXPECT_EQ(PrintState().pageWidth, 4000 - c.expected);
        EXPECT_EQ(PrintState().pageHeight, 5600 - 2 * c.expected);
        printerexit(true);
    }
}

// Extreme values are brought into range: a huge left margin stops at the paper width of 4000,
// negative margins become 0, the columns stop at 9 and font sizes stay between 1 and 1000.
TEST_F(ReportTest, ADamagedPrinterBlockStillGivesAPageInsideThePaper) {
    auto rec = std::make_unique<PrinterInfoBlock>();
    std::memset(rec.get(), 0, sizeof *rec);
    rec->setPageSetupFlags(PrinterInfoBlock::MarginsInHundredthsMm);
    rec->setMargins(INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN);
    rec->setColumnCount(INT32_MAX);
    for (FontRec& f : rec->fonts) {
        f.setFaceName("Arial");
        f.setSize(INT32_MAX);
        f.setHeight(INT32_MIN);
    }
    ASSERT_TRUE(printerinit(0, "trasig", *rec, NoWindow));
    const ReportState& s = PrintState();
    EXPECT_EQ(s.leftMargin, 4000);
    EXPECT_EQ(s.topMargin, 0);
    EXPECT_EQ(s.bottomMargin, 0);
    EXPECT_EQ(s.columnCount, 9);
    for (const CanvasFont* f : {&s.big, &s.medium, &s.small}) {
        EXPECT_GE(f->pointSize, 1);
        EXPECT_LE(f->pointSize, 1000);
    }
    // With the left margin at the full paper width no room is left for text, yet the lines must
    // still go through and the job must end normally.
    for (int i = 0; i < 20; ++i) {
        NeedLines("", 1);
        PrintLine("rad");
    }
    printerexit(false);
    EXPECT_TRUE(done.ended);
}

TEST_F(ReportTest, TwoColumnsWithoutRightMarginGetAGapOfTwoAndAHalfPercent) {
    printer.columns = 2;
    printer.marginRight = 0;
    ASSERT_TRUE(Start());
    const ReportState& s = PrintState();
    EXPECT_EQ(s.columnCount, 2);
    EXPECT_EQ(s.columnGap, 92);  // (4000 - 300) * 0.05 = 185, halved and rounded to even
    EXPECT_EQ(s.pageWidth, 4000 - 300 - 92);
    EXPECT_EQ(PrintColumnStart(1), 300);
    // 300 + 3608 / 2 + 92 = 2196, and another 1804 from there ends exactly at the paper's edge,
    // 4000.
    EXPECT_EQ(PrintColumnStart(2), 300 + s.pageWidth / 2 + 92);
    // The fonts shrink with the columns: 14, 10 and 8 points become 7, 5 and 4.
    EXPECT_EQ(s.big.pointSize, 7);
    EXPECT_EQ(s.medium.pointSize, 5);
    EXPECT_EQ(s.small.pointSize, 4);
}

// A positive tab counts from the start of the column and a negative one from the cursor. The
// medium font is halved to 5 points here, 25 units per character, so 4 gives 100 units into the
// column and -3 then adds 75.
TEST_F(ReportTest, TabsCountCharactersFromTheColumnOrFromTheCursor) {
    printer.columns = 2;
    ASSERT_TRUE(Start());
    NextColumnOrPage(false, 1, "");  // to column 2
    ASSERT_EQ(PrintState().currentColumn, 2);
    const int cw = PrintState().metrics.avgCharWidth;
    PrintTab(4);
    EXPECT_EQ(PrintState().cursorX, PrintColumnStart(2) + 4 * cw);
    PrintTab(-3);
    EXPECT_EQ(PrintState().cursorX, PrintColumnStart(2) + 7 * cw);
    EXPECT_EQ(PrintPenX(), PrintState().cursorX);
    // Column 0 takes the cursor back to the start of the current column, not of the page; the text
    // printed next shows it.
    PrintGoto(0, 2);
    EXPECT_EQ(PrintState().cursorY, PrintState().topMargin + 2 * (PrintState().metrics.height + PrintState().metrics.externalLeading));
    PrintText("abc");
    EXPECT_EQ(PrintState().cursorX, PrintColumnStart(2) + 3 * cw);
}

// Capitals choose the big or small font at full size, while n takes the medium font at half size:
// 11 points become 5, since the division drops the remainder.
TEST_F(ReportTest, FontStackSelectsByLetterAndHalvesLowerCase) {
    printer.medium = Arial(11);
    ASSERT_TRUE(Start());
    EXPECT_EQ(PrintFontDepth(), 1);  // the job's base font
    PushFont('n');
    EXPECT_EQ(live->font.pointSize, 5);
    PushFont('B');
    EXPECT_EQ(live->font.pointSize, 14);
    EXPECT_EQ(PrintState().metrics.height, 140);
    PushFont('x');
    EXPECT_TRUE(live->font.platformDefault);
    PopFont();
    PopFont();
    EXPECT_EQ(live->font.pointSize, 5);
    PopFont();
    EXPECT_EQ(live->font.pointSize, 11);

    // Beyond twelve the pushes are only counted; the pops come back down to the stored fonts.
    for (int i = 0; i < 14; ++i) PushFont('S');
    // The base font and fourteen pushes make 15. The depth must count the pushes that were not
    // stored too, or the matching pops would go below the base font.
    EXPECT_EQ(PrintFontDepth(), 15);
    for (int i = 0; i < 14; ++i) PopFont();
    EXPECT_EQ(PrintFontDepth(), 1);
    EXPECT_EQ(live->font.pointSize, 11);
}

TEST_F(ReportTest, MissingTextMetricsGoToTheMessageLine) {
    proto.failMetrics = true;
    // The message line is global and may hold text from an earlier test.
    MessageLine = "";
    ASSERT_TRUE(Start());
    EXPECT_EQ(MessageLine.view(), "Kan ej finna textinformation om denna font!");
    NeedLines("", 1);  // the job goes on with what it has
    PrintLine("rad");
}

TEST_F(ReportTest, FontsLeftPushedAreReportedAndEmptiedAtTheEnd) {
    ASSERT_TRUE(Start());
    PushFont('B');
    PushFont('S');
    printerexit(false);
    // Only the two left over are counted, not the job's base font, though that one is removed as
    // well and the depth ends at 0.
    EXPECT_TRUE(messages.Has("  2 savefontc<>0 prexit"));
    EXPECT_EQ(PrintFontDepth(), 0);
    EXPECT_TRUE(done.ended);
}

TEST_F(ReportTest, FullColumnBreaksToTheNextColumnThenToANewPage) {
    printer.columns = 2;
    ASSERT_TRUE(Start());
    int lines = 0;
    // The limit on the count keeps a missing column break from looping for ever.
    while (PrintState().currentColumn == 1 && lines < 1000) {
        // The break happens here, before the line is drawn, so when the loop stops the last number
        // belongs to the first line in column 2.
        NeedLines("Medlemmar", 1);
        PrintLine("rad " + std::to_string(++lines));
    }
    ASSERT_LT(lines, 1000);
    // The line that did not fit opens column 2, below two empty lines, on the same page.
    const CanvasOp* first = live->FindText("rad " + std::to_string(lines));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->page, 1);
    // PrintLine sets its text one character in from the start of the column.
    EXPECT_EQ(first->x, PrintColumnStart(2) + PrintState().metrics.avgCharWidth);
    const int step = PrintState().metrics.height + PrintState().metrics.externalLeading;
    EXPECT_EQ(first->y, PrintState().topMargin + 2 * step);

    while (PrintState().pageNumber == 1 && lines < 2000) {
        NeedLines("Medlemmar", 1);
        PrintLine("rad " + std::to_string(++lines));
    }
    EXPECT_EQ(live->pages, 2);
    // Page 1 ends with the footer: the heading, "forts... ", then the setting's text and the time.
    const std::vector<std::string> p1 = live->Texts(1);
    EXPECT_NE(std::find(p1.begin(), p1.end(), "\"Medlemmar\" forts... "), p1.end());
    EXPECT_NE(std::find(p1.begin(), p1.end(), settings.footer + " 2031-04-02 19:20:05"), p1.end());
    // Page 2 opens with the continuation header in the small font, then the line that did not fit.
    std::vector<std::string> p2 = live->Texts(2);
    // Empty lines are recorded as empty texts; without them the header and the first line stand
    // next to each other.
    p2.erase(std::remove(p2.begin(), p2.end(), std::string()), p2.end());
    ASSERT_GE(p2.size(), 2u);
    EXPECT_EQ(p2[0], "forts.. \"Medlemmar\" sida:   2");
    EXPECT_EQ(p2[1], "rad " + std::to_string(lines));
    // Two dots and a blank find the header on page 2 only, as the footer of page 1 has three dots.
    const CanvasOp* head = live->FindText("forts.. ");
    EXPECT_EQ(head->font.pointSize, PrintState().small.pointSize);
    EXPECT_EQ(PrintState().currentColumn, 1);
    // The header was drawn in the small font, which must be off the stack again before the next
    // line.
    EXPECT_EQ(PrintFontDepth(), 1);
    printerexit(false);
    // The last footer has an empty first line and ends the job.
    EXPECT_EQ(done.Texts(2).back(), settings.footer + " 2031-04-02 19:20:05");
    EXPECT_TRUE(done.ended);
    EXPECT_EQ(done.title, "KanvoW64:medlemslista");
}

TEST_F(ReportTest, NeedLinesBreaksWhenOnlyTwoSmallLinesAreLeft) {
    ASSERT_TRUE(Start());
    const ReportState& s = PrintState();
    const int smallStep = 88, step = 110;
    // Fill so that exactly the reserve of three small lines plus one line no longer fits.
    NeedLines("", 1);
    const double room = s.pageHeight - 1 - s.usedHeight;
    // The reserve is 3 * 88 = 264 units. This request leaves 1 unit beyond it and fits; the next
    // one leaves only 176 and does not.
    EXPECT_TRUE(RoomForLines(false, (room - 3 * smallStep - 1) / step));
    EXPECT_FALSE(RoomForLines(false, (room - 2 * smallStep) / step));
    EXPECT_EQ(s.pageNumber, 1);
    // The same request with true breaks to a new page but still returns false, so the result tells
    // that a break was needed, not that there is no room now.
    EXPECT_FALSE(RoomForLines(true, (room - 2 * smallStep) / step));
    EXPECT_EQ(s.pageNumber, 2);
    // 2 * 88 + 20 = 196 units are used before anything is printed on the new page.
    EXPECT_EQ(s.usedHeight, 2.0 * smallStep + 20);  // two small lines and the medium descent
}

TEST_F(ReportTest, APageThatNeverFitsDoesNotBreakWithoutEnd) {
    proto.pageHeight = 600;  // 300 units of page: less than the reserve and two lines
    printer.columns = 2;
    ASSERT_TRUE(Start());
    for (int i = 0; i < 5; ++i) {
        NeedLines("x", 3);
        PrintLine("rad");
    }
    // At most one break per request, and none at the top of a fresh column.
    EXPECT_LE(live->pages, 4);
    printerexit(false);
    EXPECT_TRUE(done.ended);
    EXPECT_EQ(PrintFontDepth(), 0);
}

TEST_F(ReportTest, TitleIsCentredInTheBigFontAndARuleSpansTheColumn) {
    ASSERT_TRUE(Start());
    PrintTitle("Rapport");
    const CanvasOp* t = live->FindText("Rapport");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->font.pointSize, 14);
    const int chars = PrintState().pageWidth / 70;
    // 3640 / 70 gives 52 characters; (52 - 7) / 2 is 22 whole characters, so the title starts at
    // 300 + 1540 = 1840.
    EXPECT_EQ(t->x, 300 + (chars - 7) / 2 * 70);
    const int y = PrintState().cursorY;
    PrintRule();
    const CanvasOp& rule = live->ops.back();
    ASSERT_EQ(rule.kind, CanvasOp::Line);
    EXPECT_EQ(rule.width, 2);
    // The rule is drawn from right to left, from 3939 to 301.
    EXPECT_EQ(rule.x, 300 + PrintState().pageWidth - 1);
    EXPECT_EQ(rule.x2, 301);
    EXPECT_EQ(rule.y, y);
    EXPECT_EQ(PrintState().cursorY, y + 16);  // the small font's descent
}

TEST_F(ReportTest, PositionStackMovesOnlyThePen) {
    ASSERT_TRUE(Start());
    PrintMoveTo(100, 200);
    PushPrintPos();
    PrintMoveTo(500, 600);
    // Read after the second move, so the check below shows that the pop leaves the cursor alone.
    const int cursorY = PrintState().cursorY;
    PopPrintPos();
    EXPECT_EQ(PrintPenX(), 100);
    EXPECT_EQ(PrintPenY(), 200);
    EXPECT_EQ(PrintState().cursorY, cursorY);
    const std::size_t drawn = live->ops.size();
    PrintLineTo(10, 10, 0);  // width 0 draws nothing
    EXPECT_EQ(live->ops.size(), drawn);
}

TEST_F(ReportTest, UnderlineRunsBelowTheTextSinceTheMark) {
    // Medium 10 points: ascent 80, descent 20, 50 per character; big 14
    // points: ascent 112, descent 28, 70 per character.
    struct Case {
        const char* name;
        std::function<void()> printed;  // between the mark and the underline
        bool drawn;
        int fromPos, toX, below;  // the line: from character position, to x (from the column start), below the top
    };
    // The line runs from the mark to the pen, below the deepest ascent printed in between. In the
    // second case the big font sets the depth, 112 + 9 = 121, and the end is 2900 + 700 = 3600
    // from the column start.
    const Case cases[] = {
        {"one text", [] { PrintText("Anm. datum lokalt"); }, true, 32, 32 * 50 + 17 * 50, 80 + 6},
        {"a total in the big font",
         [] {
             PrintText("Att betala");
             PrintTab(58);
             PushFont('B');
             PrintText("    120.00");
             PopFont();
         },
         true, 32, 58 * 50 + 10 * 70, 112 + 9},
        {"nothing printed", [] {}, false, 0, 0, 0},
        {"the pen went back left", [] { PrintTab(10); }, false, 0, 0, 0},
        {"the mark is on the page before",
         [] {
             PrintText("Anm.");
             // Starts a new page, so the pen ends to the right of the mark's position but on
             // another page; comparing x alone would draw a false line.
             PageFooter(false, 1, "");
             PrintTab(40);
             PrintText("datum");
         },
         false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Start());
        NeedLines("", 1);
        PrintLine("");
        // Puts the mark at 300 + 32 * 50 = 1900.
        PrintTab(32);
        const int top = PrintState().cursorY;
        MarkUnderlineStart();
        c.printed();
        const PrintPoint pen = PrintPenPos();
        const std::size_t before = live->ops.size();
        UnderlineFromMark();
        if (c.drawn) {
            ASSERT_EQ(live->ops.size(), before + 1);
            const CanvasOp& line = live->ops.back();
            EXPECT_EQ(line.kind, CanvasOp::Line);
            EXPECT_EQ(line.width, 1);
            EXPECT_EQ(line.x, 300 + c.fromPos * 50);
            EXPECT_EQ(line.x2, 300 + c.toX);
            EXPECT_EQ(line.y, top + c.below);
            EXPECT_EQ(line.y2, line.y);
        } else {
            EXPECT_EQ(live->ops.size(), before);
        }
        // The pen stands at its own x on the mark's line; the next text is where it would have been.
        EXPECT_EQ(PrintPenX(), pen.x);
        if (c.drawn) {
            EXPECT_EQ(PrintPenY(), top);
        }
        // The underline moves the pen but not the cursor, and PrintText starts from the cursor, so
        // the text that follows is not shifted.
        const int nextX = PrintState().cursorX, nextY = PrintState().cursorY;
        PrintText("X");
        EXPECT_EQ(live->ops.back().x, nextX);
        EXPECT_EQ(live->ops.back().y, nextY);
        printerexit(true);
    }
}

// The pen ends at character 30 and the mark is at 20, but in different columns, so a comparison of
// the positions within a column would wrongly draw.
TEST_F(ReportTest, UnderlineOfAMarkInTheColumnBeforeIsNotDrawn) {
    printer.columns = 2;
    ASSERT_TRUE(Start());
    PrintTab(20);
    MarkUnderlineStart();
    PrintText("Anm.");
    NextColumnOrPage(false, 1, "");
    PrintTab(30);
    PrintText("datum");
    const std::size_t before = live->ops.size();
    UnderlineFromMark();
    EXPECT_EQ(live->ops.size(), before);
}

TEST_F(ReportTest, EndPicturesArePackedRightToLeftAboveTheFooter) {
    proto.resolutionX = proto.resolutionY = -1;  // no margins: the page is 4000 wide
    // The last number n sets the size: a picture is (page width - 2n) / n wide, so n of them and
    // their gaps fill one row.
    settings.pictures[0] = {"", true, 4};
    settings.pictures[1] = {"/no/such/picture.png", true, 4};
    settings.pictures[2] = {"", true, 4};
    ASSERT_TRUE(Start());
    PrintReportPictures();
    std::vector<CanvasOp> pics;
    for (const auto& op : live->ops)
        if (op.kind == CanvasOp::Picture) pics.push_back(op);
    ASSERT_EQ(pics.size(), 3u);
    // (4000 - 8) div 4 = 998 wide; the built-in pictures are 300 x 200, so 665 high.
    const int bottom = 5600 - 3 * 88;
    EXPECT_EQ(pics[0].x, 3000 + 1);
    EXPECT_EQ(pics[0].x2 - pics[0].x, 998 - 2);
    // 5336 - 665 - 2 + 1 = 4670; the picture sits one unit inside its frame on each side.
    EXPECT_EQ(pics[0].y, bottom - 665 - 2 + 1);
    EXPECT_EQ(pics[1].x, 2000 + 1);
    EXPECT_EQ(pics[1].slot, 1);  // a missing file gives the slot's own picture
    EXPECT_EQ(pics[2].x, 1000 + 1);
    EXPECT_EQ(pics[2].y, pics[0].y);
}

TEST_F(ReportTest, PicturePathsReachTheCanvasAsFileSystemBytes) {
    // A name with a letter Windows-1252 lacks, as the setting holds it (UTF-8).
    testsupport::TempDir dir;
    const std::string file = dir.file("m\xC3\xA4rke \xE2\x9C\x93.png");
    testsupport::WriteFileBytes(file, "png");
    // The canvas looks the file up by its exact bytes, so a path converted on the way would not be
    // found and the built-in picture would appear.
    proto.pictureFiles[file] = {400, 100};
    settings.pictures[0] = {file, true, 4};
    ASSERT_TRUE(Start());
    PrintReportPictures();
    ASSERT_EQ(live->ops.back().kind, CanvasOp::Picture);
    EXPECT_EQ(live->ops.back().text, file);
    // -1 marks a picture loaded from a file, not the built-in one of a slot.
    EXPECT_EQ(live->ops.back().slot, -1);
    EXPECT_EQ(progress.status[5], PathForDisplay(file));
    // The progress window gets Windows-1252: ä becomes the single byte E4 and the check mark,
    // which that code page lacks, a question mark. The name is then 11 bytes long.
    EXPECT_EQ(progress.status[5].substr(progress.status[5].size() - 11), "m\xE4rke ?.png");

    // A picture label's file: drawn when it loads, reported when it does not.
    MessageLine = "";
    EXPECT_TRUE(PrintPictureFile(10, 20, 110, 70, file));
    EXPECT_EQ(live->ops.back().text, file);
    EXPECT_EQ(live->ops.back().x2, 110);
    const std::string missing = dir.file("borta \xC3\xB6.bmp");
    EXPECT_FALSE(PrintPictureFile(10, 20, 110, 70, missing));
    EXPECT_EQ(MessageLine.str(), "kan ej ladda filen \"" + PathForDisplay(missing) + "\"");
    PrintAbort();
    MessageLine = "";
    EXPECT_FALSE(PrintPictureFile(10, 20, 110, 70, missing));
    EXPECT_EQ(MessageLine.str(), "");  // nothing is drawn, so nothing is said
}

// Both slots fall back to their built-in picture, but only the file that exists and can't be
// loaded is reported; the absent one, handled after it, must not replace the message.
TEST_F(ReportTest, AnEndPictureThatIsThereButDoesNotLoadIsTold) {
    testsupport::TempDir dir;
    const std::string broken = dir.file("m\xC3\xA4rke.png");  // there, but no picture the canvas can load
    testsupport::WriteFileBytes(broken, "not a picture");
    settings.pictures[0] = {broken, true, 4};
    settings.pictures[1] = {dir.file("borta.png"), true, 4};
    ASSERT_TRUE(Start());
    MessageLine = "";
    PrintReportPictures();
    std::vector<CanvasOp> pics;
    for (const auto& op : live->ops)
        if (op.kind == CanvasOp::Picture) pics.push_back(op);
    ASSERT_EQ(pics.size(), 2u);
    EXPECT_EQ(pics[0].slot, 0);  // the slot's own picture in its place
    EXPECT_EQ(pics[1].slot, 1);
    EXPECT_EQ(MessageLine.str(), "kan ej ladda filen \"" + PathForDisplay(broken) + "\"");
    EXPECT_EQ(progress.status[5], "PrBildres1");
}

TEST_F(ReportTest, AFullPictureRowStartsANewRowAboveInsideTheMargin) {
    // Left margin 300, page 3640 wide: four pictures of 908 and their gaps fill a row from 3940 leftwards.
    for (auto& p : settings.pictures) p = {"", true, 4};
    ASSERT_TRUE(Start());
    PrintReportPictures();
    std::vector<CanvasOp> frames;
    for (const auto& op : live->ops)
        if (op.kind == CanvasOp::Frame) frames.push_back(op);
    ASSERT_EQ(frames.size(), 5u);
    // w is 908 and h is 605, so the first row stands at 3030, 2120, 1210 and 300. A fifth would
    // start at -610 and goes 607 units higher instead.
    const int w = (3640 - 8) / 4, h = 200 * w / 300;
    for (const auto& f : frames) EXPECT_GE(f.x, 300);
    EXPECT_EQ(frames[0].x, 300 + 3640 - w - 2);
    EXPECT_EQ(frames[3].x, 300);  // the last that fits inside the margin
    EXPECT_EQ(frames[3].y, frames[0].y);
    EXPECT_EQ(frames[4].x, 300 + 3640 - 2 - w);  // the second row starts at the right again
    EXPECT_EQ(frames[4].y, frames[0].y - h - 2);
    // Margins are worked out when a job starts, so the first job has to end before the new margin
    // can count.
    printerexit(true);

    // A small picture after two halves would reach into the left margin: it opens a new row instead.
    printer.marginLeft = 2000;  // 1200 units; the page is 2740 wide
    // Empties all slots first, as the two that are not set below would otherwise still print.
    settings.pictures = {};
    settings.pictures[0] = {"", true, 2};
    settings.pictures[1] = {"", true, 2};
    settings.pictures[2] = {"", true, 9};
    ASSERT_TRUE(Start());
    PrintReportPictures();
    frames.clear();
    for (const auto& op : live->ops)
        if (op.kind == CanvasOp::Frame) frames.push_back(op);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[1].x, 1200);
    // Each half takes 1368 + 2 units, which fills the row from 3940 down to 1200. The small one is
    // 302 wide and would start at 896, so it goes to 3636 in the row above.
    EXPECT_EQ(frames[2].x, 1200 + 2740 - 2 - (2740 - 18) / 9);
    EXPECT_LT(frames[2].y, frames[0].y);
}

TEST_F(ReportTest, APictureBelowTheCursorMovesToTheNextColumnOrIsSkipped) {
    proto.resolutionX = proto.resolutionY = -1;
    printer.columns = 2;
    settings.pictures[0] = {"", true, 1};
    ASSERT_TRUE(Start());
    const int step = PrintState().metrics.height + PrintState().metrics.externalLeading;
    // A fraction of a line is allowed, which puts the cursor 300 units above the foot. A picture
    // as wide as the column is far higher than that.
    PrintGoto(0, (PrintState().pageHeight - 300.0) / step);  // nearly at the foot of column 1
    PrintReportPictures();
    ASSERT_EQ(live->ops.back().kind, CanvasOp::Picture);
    EXPECT_GT(live->ops.back().x, PrintColumnStart(2) - PrintState().columnGap);

    NextColumnOrPage(false, 1, "");
    PrintGoto(0, (PrintState().pageHeight - 300.0) / step);
    // The first picture stays recorded, so only operations added from here on are checked.
    const std::size_t before = live->ops.size();
    PrintReportPictures();
    for (std::size_t i = before; i < live->ops.size(); ++i) EXPECT_NE(live->ops[i].kind, CanvasOp::Picture);
}

TEST_F(ReportTest, ProgressWindowShowsPrinterJobSheetsAndCounts) {
    // Only the difference counts, so handles already on the stack don't matter.
    const int depth = OwnerHandleDepth();
    ASSERT_TRUE(Start());
    EXPECT_TRUE(progress.open);
    EXPECT_EQ(OwnerHandleDepth(), depth + 1);
    EXPECT_EQ(TopOwnerHandle(), WindowHandle{&progress});
    EXPECT_EQ(progress.device, "Testskrivare,testdriver,LPT1:");
    EXPECT_EQ(progress.job, "KanvoW64:medlemslista");
    ShowPrintProgress(7, 28);
    EXPECT_EQ(progress.count, "    7");
    EXPECT_EQ(progress.total, "[   28]");
    EXPECT_EQ(progress.percent, 25);
    ShowPrintProgress(3, 0);
    // With a total of 0 there is nothing to divide by, and the count itself is passed on as the
    // percentage.
    EXPECT_EQ(progress.percent, 3);
    NextColumnOrPage(false, 1, "");
    // With a single column the next column is a new page, so the sheet number goes to 2.
    EXPECT_EQ(progress.sheets, "  2");
    ShowPrintStatus3("rad tre");
    EXPECT_EQ(progress.status[3], "rad tre");
    printerexit(false);
    EXPECT_FALSE(progress.open);
    EXPECT_EQ(OwnerHandleDepth(), depth);
}

// Ending without a job, before any start or after a failed one, must neither show a message nor
// leave the aborted state set.
TEST_F(ReportTest, ExitIsHarmlessWithoutAJob) {
    printerexit(false);  // never started
    noPrinter = true;
    EXPECT_FALSE(Start());
    EXPECT_FALSE(PrinterPrinting());
    printerexit(false);
    EXPECT_FALSE(PrintAborted());  // no job runs, so none was cancelled
    EXPECT_TRUE(messages.list.empty());
}

TEST_F(ReportTest, AJobWithoutADeviceCountsAsAborted) {
    proto.failBegin = true;
    // Unlike a missing canvas, a device that can't begin still gives a job: Start succeeds and the
    // error is told in a box. The caller can then print as usual and nothing is drawn until
    // printerexit clears up.
    ASSERT_TRUE(Start());
    EXPECT_TRUE(messages.Has("Kan ej skapa vald skrivare"));
    EXPECT_TRUE(PrintAborted());
    for (int i = 0; i < 200; ++i) {
        NeedLines("", 1);
        PrintLine("rad");
    }
    EXPECT_TRUE(live->ops.empty());
    printerexit(false);
    EXPECT_EQ(PrintFontDepth(), 0);
    EXPECT_FALSE(PrinterPrinting());
}

TEST_F(ReportTest, CancelThrowsTheJobAwayAndStopsDrawing) {
    ASSERT_TRUE(Start());
    NeedLines("", 1);
    PrintLine("före");
    // The canvas is aborted at once, but the job stays until printerexit, so the calls below must
    // be accepted without drawing. The width and pen position read as 0 meanwhile.
    PrintAbort();
    EXPECT_TRUE(PrintAborted());
    EXPECT_TRUE(live->aborted);
    const std::size_t drawn = live->ops.size();
    NeedLines("", 1);
    PrintLine("efter");
    PrintReportPictures();
    EXPECT_EQ(live->ops.size(), drawn);
    EXPECT_EQ(PrinterPageWidth(), 0);
    EXPECT_EQ(PrintPenX(), 0);
    printerexit(false);
    EXPECT_FALSE(done.ended);
    // The aborted state belongs to the job and goes away with it.
    EXPECT_FALSE(PrintAborted());
}

TEST_F(ReportTest, AFailedEndIsReported) {
    proto.failEnd = true;
    ASSERT_TRUE(Start());
    printerexit(false);
    // The box names the job by program and title, the same string the canvas got as its title.
    EXPECT_TRUE(messages.Has("KanvoW64:medlemslista"));
}

}  // namespace
