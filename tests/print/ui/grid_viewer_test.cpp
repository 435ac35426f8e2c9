// The grid viewer window offscreen: filled through the report interface,
// its heads, widths and buttons, and the PDF export with real end pictures
// checked by the PDF tools.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>

#include <regex>

#include "base/codepage.h"
#include "base/report.h"
#include "base/ui/cursor_stack.h"
#include "base/ui/kit.h"
#include "base/ui/qt_canvas.h"
#include "print/grid_pdf.h"
#include "print/ui/grid_viewer.h"
#include "tests/print/grid_fixture.h"
#include "tests/support/scripted_file_dialog.h"
#include "tests/support/temp_dir.h"

namespace {

using gridtest::Quote;
using gridtest::Tool;

// A member list as the screen views write it: heads, rows, a marked heading row.
void MemberReport(QWidget* owner, int members) {
    // A failed ASSERT_TRUE in a helper returns from the helper alone, so the calling test runs on
    // after it, with the failure recorded.
    ASSERT_TRUE(OpenGridView(Handle(owner), Ansi("medlemsrapport: OK Ränneslätt")));
    for (const char* h : {"Lnr", "Efternamn", "Förnamn", "Adress", "Postnr", "Adrort"}) GridWriteCell(Ansi(h));
    GridEndLine("");
    for (int m = 1; m <= members; ++m) {
        // The numbers start at 1001, so 170 members end at 1170 and 90 members at 1090. The PDF
        // tests search for these numbers to see that the table came out down to its last row.
        GridWriteCell(std::to_string(1000 + m));
        // Every third member gets the long name, which is what widens column 1. A report of one or
        // two members holds only the short name and stays narrow, as the window size test needs
        // for its small table.
        GridWriteCell(Ansi(m % 3 ? "Åberg" : "Söderström-Lindqvist"));
        GridWriteCell(Ansi("Märta"));
        GridWriteCell(Ansi("storgatan ") + std::to_string(m));
        GridWriteCell("123 45");
        GridWriteCell(Ansi("Växjö"));
        GridEndLine("");
        // Row 0 holds the heads and rows 1 to 4 the members, so the empty line ended here is row 5
        // and the write position moves on to row 6. Stepping back one row marks row 5; stepping
        // forward again keeps member 5 from being written into the heading row. A report of fewer
        // than four members gets no heading row.
        if (m == 4) {
            GridEndLine("");
            GridSetRow(GridView()->Model().yy - 1);
            GridMarkHeading();
            GridSetRow(GridView()->Model().yy + 1);
        }
    }
    GridStatus(std::to_string(members) + " medlemmar");
    GridShow();
}

// Gives each test an installed grid viewer and a shown owner window. The window maker, the picture
// encoder, the report services and the form scale are global, so a test that changes them relies
// on TearDown to put them back.
class GridViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallGridViewer();
        owner.resize(900, 700);
        owner.show();
        // These globals set the page proportions: 792 / 576 = 1.375, the height factor that the
        // PDF test expects.
        PdfPageWidth = 576;
        PdfPageHeight = 792;
    }
    // Services set by a test may hold lambdas that refer to its local variables, so they are
    // dropped here, before another test can call them. The scale goes back to 100 because tests
    // such as the font test take their plain measurements without setting it first.
    void TearDown() override {
        SetGridWindowMaker({});
        SetGridPdfPictureEncoder({});
        SetReportServices({});
        FormScalePercent = 100;
    }
    // Gives the viewer of the report opened last, or null when there is no current view or it is
    // of another type. A test that goes on using an earlier viewer has to keep its own pointer,
    // since the next report changes the answer.
    Tgridform* Viewer() { return dynamic_cast<Tgridform*>(GridView()); }

    // Parent of the viewers, so they are deleted together with the fixture object, after TearDown.
    // Closing a viewer leaves its pointer valid for the rest of the test.
    QWidget owner;
};

TEST_F(GridViewerTest, AReportFillsANonModalViewerWithItsHeadsWidthsAndStatus) {
    MemberReport(&owner, 12);
    Tgridform* v = Viewer();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->isVisible());
    EXPECT_FALSE(v->isModal());
    EXPECT_EQ(v->parentWidget(), &owner);
    EXPECT_EQ(v->windowTitle(), QString::fromUtf8("medlemsrapport: OK Ränneslätt"));
    EXPECT_EQ(CursorDepth(), 0) << "the hourglass is gone";
    EXPECT_GE(v->width(), 625);
    EXPECT_GE(v->height(), 526);

    const GridModel& m = v->Model();
    QTableView* grid = v->estringgrid;
    EXPECT_EQ(grid->model()->columnCount(), m.ColumnCount());
    // Because the heads live in the header, table row 0 is model row 1: index(0, 1) below is the
    // surname of member 1. The texts come back with one blank before and three after, and the
    // width check measures the long name with the same blanks.
    EXPECT_EQ(grid->model()->rowCount(), m.RowCount() - 1) << "row 0 is the header";
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), " Efternamn   ");
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), QString::fromUtf8(" Åberg   "));
    for (int c = 0; c < m.ColumnCount(); ++c) EXPECT_EQ(grid->horizontalHeader()->sectionSize(c), m.ColumnWidth(c));
    // The longest name widened its column beyond the default.
    EXPECT_GT(m.ColumnWidth(1), GridModel::DefaultColumnWidth);
    EXPECT_GE(m.ColumnWidth(1), grid->fontMetrics().horizontalAdvance(QString::fromUtf8(" Söderström-Lindqvist   ")) - 2);
    EXPECT_TRUE(m.IsHeadingRow(5));
    EXPECT_EQ(v->StatusBar1->currentMessage(), "12 medlemmar");

    // A column the user widens is exported as wide.
    grid->horizontalHeader()->resizeSection(2, 211);
    // Dragging a column edge has to reach the model too, because the width of the exported page
    // follows from the model's column widths and not from the table widget.
    EXPECT_EQ(m.ColumnWidth(2), 211);

    v->bnJpg->click();
    EXPECT_EQ(v->StatusBar1->currentMessage(), QString::fromUtf8("ännu ej implementerat"));

    // A second report opens a second viewer; the first stays as it was.
    MemberReport(&owner, 2);
    EXPECT_NE(Viewer(), v);
    EXPECT_TRUE(v->isVisible());
    // The 12 members, the heads and the marked row make 14 written rows, and the model counts one
    // more.
    EXPECT_EQ(v->Model().RowCount(), 15);

    const QString shot = "/tmp/i29_grid_viewer.png";
    v->resize(820, 560);
    // Lets the pending resize and layout events run, so that the picture shows the window at its
    // new size.
    QApplication::processEvents();
    EXPECT_TRUE(v->grab().save(shot));

    v->BitBtn1->click();
    EXPECT_FALSE(v->isVisible()) << "closing hides the viewer; its owner frees it";
}

TEST_F(GridViewerTest, TheViewerScalesToEightTenthsOfALargeFormScale) {
    FormScalePercent = 125;
    MemberReport(&owner, 1);
    // Eight tenths of 125 is exactly 100.
    EXPECT_EQ(GridScalePercent, 100);
    EXPECT_EQ(Viewer()->Model().scalePercent, 100);
    FormScalePercent = 90;
    MemberReport(&owner, 1);
    // A form scale below 100 is taken over unchanged: 90 stays 90, where eight tenths would give
    // 72.
    EXPECT_EQ(GridScalePercent, 90);
    EXPECT_EQ(Viewer()->Model().scalePercent, 90);
}

// At a large form scale the heads, the marked heading rows and the other rows
// share one scaled font, every row is as high as that font needs, and the
// buttons grow with the scale.
TEST_F(GridViewerTest, HeadsAndRowsShareTheScaledFont) {
    MemberReport(&owner, 12);
    // The font size is read while the form scale is still 100, as the base for the factor 1.2
    // below.
    const double plain = Viewer()->estringgrid->font().pointSizeF();
    FormScalePercent = 150;
    MemberReport(&owner, 12);
    Tgridform* v = Viewer();
    // 150 * 0.8 = 120. The later limits are worked out from this figure, so the test stops here if
    // it is wrong.
    ASSERT_EQ(GridScalePercent, 120);
    QTableView* grid = v->estringgrid;
    EXPECT_NEAR(grid->font().pointSizeF(), plain * 1.2, 0.01);
    EXPECT_EQ(grid->horizontalHeader()->font().pointSizeF(), grid->font().pointSizeF());
    EXPECT_GE(grid->horizontalHeader()->height(), QFontMetrics(grid->font()).height());
    EXPECT_GE(grid->rowHeight(0), QFontMetrics(grid->font()).height() + 2);
    // The buttons grow with the scale too.
    for (QPushButton* b : {v->BitBtn1, v->printBtn, v->bnHtm, v->bnXml, v->bnPdf, v->bnJpg}) {
        // At 120 % the integer arithmetic gives at least 90 pixels of width here and 30 of height
        // on the next line.
        EXPECT_GE(b->width(), 75 * 120 / 100) << b->text().toStdString();
        EXPECT_GE(b->height(), 25 * 120 / 100) << b->text().toStdString();
    }
    v->resize(820, 560);
    QApplication::processEvents();
    if (const char* dir = std::getenv("DIALOG_SHOTS")) v->grab().save(QString::fromUtf8(dir) + "/grid_150.png");
}

// A result list of `columns` columns (a name and then results) and `rows` rows.
void ResultReport(QWidget* owner, int columns, int rows) {
    ASSERT_TRUE(OpenGridView(Handle(owner), Ansi("resultat: Vårträffen")));
    GridWriteCell("Namn");
    for (int c = 1; c < columns; ++c) GridWriteCell(Ansi("Sträcka ") + std::to_string(c));
    GridEndLine("");
    for (int r = 1; r <= rows; ++r) {
        GridWriteCell(Ansi("Söderström-Lindqvist, Märta"));
        // The remainders keep each number to one digit, so every time has seven characters
        // whatever the size of the table: column 3 of row 12 reads 1:03:32. The name takes the
        // first column, which leaves columns - 1 results in a row.
        for (int c = 1; c < columns; ++c) GridWriteCell("1:0" + std::to_string(c % 10) + ":3" + std::to_string(r % 10));
        GridEndLine("");
    }
    GridShow();
}

// The viewer opens wide and high enough for its columns and rows, within the
// screen's room and never below its first size, at 100 % and 150 %.
TEST_F(GridViewerTest, TheViewerOpensBigEnoughForItsTableWithinTheScreen) {
    for (const int scale : {100, 150}) {
        FormScalePercent = static_cast<std::int16_t>(scale);
        // The window follows the grid's own scale and not the form scale: 100 stays 100 and 150
        // becomes 120. The limits below are therefore worked out with this value.
        const int grid = GridScaleFor(scale);
        const QRect avail = owner.screen()->availableGeometry();

        // Wider than the first size: every column and row shows, or the
        // viewer takes all the screen's room in that direction.
        ResultReport(&owner, 8, 6);
        Tgridform* v = Viewer();
        QApplication::processEvents();
        QTableView* table = v->estringgrid;
        // Guards the checks that follow: if the table fitted the first size (750 pixels wide at
        // form scale 150), they would pass without the window having grown.
        ASSERT_GT(table->horizontalHeader()->length(), 625 * grid / 100) << "a table wider than the first size";
        EXPECT_TRUE(table->horizontalHeader()->length() <= table->viewport()->width() ||
                    v->frameGeometry().width() >= avail.width() - 20)
            << scale << ": " << table->horizontalHeader()->length() << " in " << table->viewport()->width();
        // Six rows have to fit without scrolling at both scales; unlike the width, there is no way
        // out through a full screen.
        EXPECT_LE(table->verticalHeader()->length(), table->viewport()->height()) << scale;
        EXPECT_TRUE(avail.contains(v->frameGeometry())) << scale;
        if (const char* dir = std::getenv("DIALOG_SHOTS"))
            v->grab().save(QString::fromUtf8(dir) + QStringLiteral("/grid_fit_%1.png").arg(scale));

        // A small table keeps the first size.
        MemberReport(&owner, 2);
        // At form scale 150 this is 750 by 631, since 526 * 120 / 100 = 631.2 is rounded.
        EXPECT_EQ(Viewer()->size(), QSize(625, 526) * grid / 100) << scale;

        // A table larger than the screen takes the screen's room and scrolls.
        ResultReport(&owner, 30, 200);
        v = Viewer();
        QApplication::processEvents();
        EXPECT_TRUE(avail.contains(v->frameGeometry())) << scale;
        // The slack of 20 pixels in width and 40 in height allows for a window that stops a little
        // short of the screen's edges.
        EXPECT_GE(v->frameGeometry().width(), avail.width() - 20) << scale;
        EXPECT_GE(v->frameGeometry().height(), avail.height() - 40) << scale;
        EXPECT_TRUE(v->estringgrid->verticalScrollBar()->isVisible());
    }
}

TEST_F(GridViewerTest, ThreePagePdfWithTwoEndPicturesPassesThePdfTools) {
    // Skipping returns from the test, so on a machine without one of the tools nothing is
    // exported.
    for (const char* tool : {"qpdf", "pdfinfo", "pdffonts", "pdfimages", "pdftotext"})
        if (!gridtest::HaveTool(tool)) GTEST_SKIP() << tool << " missing";
    testsupport::TempDir dir;
    // One picture from a JPEG file, one the built-in picture of its slot.
    QImage photo(240, 120, QImage::Format_ARGB32);
    photo.fill(QColor(30, 120, 200));
    // Draws a yellow diagonal: x runs from 0 to 239 and y = x / 2 from 0 to 119, which stays
    // inside the 240 by 120 picture.
    for (int x = 0; x < 240; ++x) photo.setPixelColor(x, x / 2, Qt::yellow);
    ASSERT_TRUE(photo.save(QString::fromStdString(dir.file("klubbmärke.JPG")), "JPEG"));
    ReportServices services;
    // The lambda refers to the test's own folder, so it may only be called while the test body
    // runs. Slots 0 and 2 are filled and slot 1 is left as it is, which makes two end pictures.
    services.pageSettings = [&] {
        ReportPageSettings s;
        s.pictures[0] = ReportPicture{dir.file("klubbmärke.JPG"), true, 4};
        s.pictures[2] = ReportPicture{dir.file("saknas.png"), true, 4};  // missing: the slot's own picture
        return s;
    };
    SetReportServices(std::move(services));
    testsupport::ScriptedFileDialog dialog;
    dialog.Install();

    MemberReport(&owner, 170);
    Tgridform* v = Viewer();
    // The page is as wide as the viewer's columns and 1.375 times as high.
    int width = 40;
    for (int c = 0; c < v->Model().ColumnCount(); ++c) width += v->Model().ColumnWidth(c);
    ASSERT_LT(width, 792);
    // With columns that add up to 560 the width is 600 and the height 600 * 1.375 = 825, which
    // pdfinfo would print as "600 x 825 pts".
    const std::string size = std::to_string(width) + " x " + std::to_string(NearInt(width * 1.375)) + " pts";
    v->Model().fontPointSize = 8;
    const std::string pdf = dir.file("medlemmar.pdf");
    // The scripted dialog hands this path to the export, so it has to be set before the click. The
    // click returns when the export is done, and the file can be checked at once.
    dialog.answer = pdf;
    v->bnPdf->click();
    ASSERT_TRUE(std::filesystem::exists(pdf));

    const auto check = Tool("qpdf --check " + Quote(pdf));
    EXPECT_EQ(check.rc, 0) << check.out;
    EXPECT_NE(check.out.find("No syntax or stream encoding errors found"), std::string::npos) << check.out;
    EXPECT_EQ(check.out.find("WARNING"), std::string::npos) << check.out;

    const auto info = Tool("pdfinfo " + Quote(pdf));
    // The line break in the pattern keeps a count such as 30 from matching.
    EXPECT_TRUE(std::regex_search(info.out, std::regex("Pages: +3\n"))) << info.out;
    EXPECT_NE(info.out.find(size), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Title:           medlemsrapport: OK R\xc3\xa4nnesl\xc3\xa4tt"), std::string::npos) << info.out;
    EXPECT_EQ(info.out.find("Syntax"), std::string::npos) << info.out;

    const auto fonts = Tool("pdffonts " + Quote(pdf));
    EXPECT_NE(fonts.out.find("Courier"), std::string::npos) << fonts.out;
    EXPECT_NE(fonts.out.find("Type 1"), std::string::npos) << fonts.out;
    EXPECT_NE(fonts.out.find("WinAnsi"), std::string::npos) << fonts.out;

    // Both pictures, as RGB JPEGs, on the last page only (the full pages leave no room).
    const auto images = Tool("pdfimages -list " + Quote(pdf));
    EXPECT_EQ(images.rc, 0) << images.out;
    std::size_t rows = 0;
    for (std::size_t at = images.out.find(" jpeg "); at != std::string::npos; at = images.out.find(" jpeg ", at + 1)) ++rows;
    EXPECT_EQ(rows, 2u) << images.out;
    // The columns are page, number, type, width, height, colour, components, bits and encoding.
    // Number 0 on page 3 is the JPEG file at its own 240 by 120 pixels; number 1 is the built-in
    // picture, whose size is left open.
    EXPECT_TRUE(std::regex_search(images.out, std::regex(R"(\n +3 +0 image +240 +120 +rgb +3 +8 +jpeg)"))) << images.out;
    EXPECT_TRUE(std::regex_search(images.out, std::regex(R"(\n +3 +1 image +\d+ +\d+ +rgb +3 +8 +jpeg)"))) << images.out;

    const auto text = Tool("pdftotext -layout " + Quote(pdf) + " -");
    EXPECT_EQ(text.rc, 0) << text.out;
    // The literal is split after \xb6 because a hex escape takes in all hex digits that follow,
    // and the "de" of the name would become part of it.
    for (const char* piece : {"Sida 1", "Sida 2", "Sida 3", "Efternamn", "1001", "1170", "S\xc3\xb6" "derstr\xc3\xb6m",
                              "V\xc3\xa4xj\xc3\xb6", ": visningar 20"})
        EXPECT_NE(text.out.find(piece), std::string::npos) << piece;
    std::size_t heads = 0;
    for (std::size_t at = text.out.find("Efternamn"); at != std::string::npos; at = text.out.find("Efternamn", at + 1)) ++heads;
    EXPECT_EQ(heads, 3u) << "the heads on every page";
    std::size_t footers = 0;
    for (std::size_t at = text.out.find("visningar 20"); at != std::string::npos; at = text.out.find("visningar 20", at + 1)) ++footers;
    EXPECT_EQ(footers, 3u) << "a footer on every page, inside the page";

    // For looking at it.
    Tool("pdftoppm -png -r 60 " + Quote(pdf) + " /tmp/i29_grid_pdf");
    // Without overwrite_existing, copy_file throws when the copy of an earlier run is still there.
    std::filesystem::copy_file(pdf, "/tmp/i29_grid.pdf", std::filesystem::copy_options::overwrite_existing);
}

TEST_F(GridViewerTest, ThePrintButtonPrintsTheTableThroughTheReportEngine) {
    if (!gridtest::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext missing";
    testsupport::TempDir dir;
    InstallQtReportServices();
    // The Qt services are installed first and then changed in place through this reference, so the
    // members not set here stay as they were installed.
    ReportServices& s = CurrentReportServices();
    s.programName = [] { return std::string("KanvoW64"); };
    s.pageSettings = [] {
        ReportPageSettings p;
        p.footer = "Testklubben";
        p.pictures[1] = {"", true, 4};
        return p;
    };
    s.printerFromBlock = [](const PrinterInfoBlock&) {
        ReportPrinter p;
        // Sets the three fonts through pointers into p: Arial in 16, 11 and 9 points. The block
        // passed in is ignored, so the result doesn't depend on a configured printer.
        for (auto [font, size] : {std::pair{&p.big, 16}, {&p.medium, 11}, {&p.small, 9}}) {
            font->face = "Arial";
            font->pointSize = size;
        }
        p.marginsMetric = true;
        p.marginLeft = p.marginTop = p.marginRight = p.marginBottom = 1500;
        return p;
    };
    const std::string pdf = dir.file("utskrift.pdf");
    SetReportPdfFile(QString::fromStdString(pdf));
    MemberReport(&owner, 90);
    Viewer()->printBtn->click();
    // Cleared before the first ASSERT, which could leave the test early and let later printing go
    // to a file in a folder that is gone.
    SetReportPdfFile({});
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const auto text = Tool("pdftotext -layout " + Quote(pdf) + " -");
    for (const char* piece : {"medlemsrapport: OK R\xc3\xa4nnesl\xc3\xa4tt", "Efternamn", "1001", "1090",
                              "S\xc3\xb6" "derstr\xc3\xb6m-Lindqvist", "Testklubben"})
        EXPECT_NE(text.out.find(piece), std::string::npos) << piece << "\n" << text.out.substr(0, 600);
    EXPECT_FALSE(PrinterPrinting());
    Tool("pdftoppm -png -r 50 " + Quote(pdf) + " /tmp/i29_grid_print");
}

} // namespace
