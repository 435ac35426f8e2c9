// A report printed through the Qt canvas into a PDF file, checked with
// poppler and qpdf; and the progress window "rapport" with its Cancel.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "base/clock.h"
#include "base/messages.h"
#include "base/report.h"
#include "base/config.h"
#include "base/ui/kit.h"
#include "base/ui/printer.h"
#include "base/ui/qt_canvas.h"
#include "base/ui/report_dialog.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::Squeezed;
using testsupport::Tool;
using testsupport::ToolRun;

// The fonts made here are bold whatever their size, so measures taken with them are those of bold
// Arial.
CanvasFont Arial(int points) {
    CanvasFont f;
    f.face = "Arial";
    f.pointSize = points;
    f.bold = true;
    return f;
}

// SetUp sends a job to a PDF file in a temporary folder, with fixed page settings and a fixed
// clock so that the footer can be compared letter by letter. TearDown ends any job still open
// before it resets the file and the clock.
class ReportPdfTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come first: the assignments below replace single services of the set installed
        // here.
        InstallQtReportServices();
        ReportServices& s = CurrentReportServices();
        s.programName = [] { return std::string("KanvoW64"); };
        s.pageSettings = [] {
            ReportPageSettings p;
            p.footer = "##Testklubben#www.example.se#kansli@example.se##";
            // Two end pictures are switched on, which is why the three-page test counts exactly
            // two images.
            p.pictures[0] = {"", true, 4};
            p.pictures[1] = {"", true, 4};
            return p;
        };
        // The footer prints this reading as "2031-04-02 19:20:05".
        SetClock([] { return ClockReading{2031, 4, 2, 19, 20, 5, 0, 3}; });
        pdf = QString::fromStdString(dir.file("rapport.pdf"));
        SetReportPdfFile(pdf);
        printer.columns = 2;
        printer.marginsMetric = true;  // hundredths of a millimetre
        // In hundredths of a millimetre 2000 is 20 mm, so the margins are 20 mm left, 15 mm top
        // and 10 mm right and bottom.
        printer.marginLeft = 2000;
        printer.marginTop = 1500;
        printer.marginRight = 1000;
        printer.marginBottom = 1000;
        printer.big = Arial(20);
        printer.medium = Arial(16);
        printer.small = Arial(12);
    }
    void TearDown() override {
        // Also reached when a failed ASSERT has left a test early, so that its job doesn't stay
        // open into the next test.
        printerexit(true);
        SetReportPdfFile({});
        SetClock({});
    }

    testsupport::TempDir dir;
    QString pdf;
    ReportPrinter printer;
};

TEST_F(ReportPdfTest, ThreePagesInTwoColumnsWithFootersAndEndPictures) {
    QWidget owner;
    owner.show();
    ASSERT_TRUE(printerinit(0, "medlemslista", printer, Handle(&owner)));
    ASSERT_FALSE(PrintAborted());
    // The owner window is disabled as long as the job runs and enabled again by printerexit.
    EXPECT_FALSE(owner.isEnabled());
    ASSERT_NE(CurrentReportWindow(), nullptr);
    EXPECT_EQ(CurrentReportWindow()->windowTitle(), "rapport");
    EXPECT_EQ(CurrentReportWindow()->sbSkrivarJobb->currentMessage(), "KanvoW64:medlemslista");

    PrintTitle("Medlemslista");
    int n = 0;
    // Prints until the third page has begun, however many lines the fonts put on a page. The limit
    // of 5000 ends the loop if the page number stops advancing.
    while (PrintState().pageNumber < 3 && n < 5000) {
        // Asked before a line is printed, so that a page break comes between lines. The title
        // given here returns in the "forts" footer and header around the break.
        NeedLines("Medlemslista", 1);
        PrintTab(1);
        PrintText("Medlem " + std::to_string(++n));
        PrintTab(20);
        PrintLine("Orienteringsklubben");
        ShowPrintProgress(n, 0);
    }
    // Eight more lines put text on the last page, so the highest number must be found there.
    for (int i = 0; i < 8; ++i) {
        NeedLines("Medlemslista", 1);
        PrintLine("  Medlem " + std::to_string(++n));
    }
    PrintReportPictures();
    // The page number is padded with blanks to three places.
    EXPECT_EQ(CurrentReportWindow()->sidorPanel2->text(), "  3");
    printerexit(false);
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_EQ(CurrentReportWindow(), nullptr);
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_FALSE(QFile::exists(pdf + ".part"));

    const ToolRun info = Tool("/usr/bin/pdfinfo", {pdf});
    ASSERT_EQ(info.exitCode, 0) << info.out;
    EXPECT_NE(Squeezed(info.out).find("Pages: 3\n"), std::string::npos) << info.out;
    EXPECT_NE(Squeezed(info.out).find("Title: KanvoW64:medlemslista\n"), std::string::npos) << info.out;

    const ToolRun text = Tool("/usr/bin/pdftotext", {"-layout", pdf, "-"});
    ASSERT_EQ(text.exitCode, 0) << text.out;
    const std::string t = Squeezed(text.out);
    // pdftotext ends a page with a form feed, so the first one marks the end of page 1 and the
    // second the end of page 2.
    const std::size_t page2 = t.find('\f');
    const std::size_t page3 = t.find('\f', page2 + 1);
    // One check covers both searches: without a first form feed page2 is npos, page2 + 1 wraps to
    // 0, and the second search finds nothing either.
    ASSERT_NE(page3, std::string::npos) << t;
    const std::string p1 = t.substr(0, page2), p2 = t.substr(page2, page3 - page2), p3 = t.substr(page3);
    const std::string footer = "##Testklubben#www.example.se#kansli@example.se## 2031-04-02 19:20:05";
    // (The page number stands in three places; the layout text squeezes the blanks.)
    for (const std::string* p : {&p1, &p2, &p3}) EXPECT_NE(p->find(footer), std::string::npos) << *p;
    EXPECT_NE(p1.find("\"Medlemslista\" forts..."), std::string::npos) << p1;
    EXPECT_NE(p2.find("forts.. \"Medlemslista\" sida: 2"), std::string::npos) << p2;
    EXPECT_NE(p3.find("forts.. \"Medlemslista\" sida: 3"), std::string::npos) << p3;
    // The header of page 3 can't match by mistake, since its "forts.." has two dots and then a
    // blank.
    EXPECT_EQ(p3.find("forts..."), std::string::npos) << p3;  // the last footer does not continue
    // The blank at the end keeps "Medlem 10" and its like from matching.
    EXPECT_NE(p1.find("Medlem 1 "), std::string::npos);
    EXPECT_NE(p3.find("Medlem " + std::to_string(n)), std::string::npos);

    const ToolRun images = Tool("/usr/bin/pdfimages", {"-list", pdf});
    ASSERT_EQ(images.exitCode, 0) << images.out;
    // Below the two header lines, one line per image, both on the last page.
    int imageLines = 0, onPage3 = 0;
    // The line of dashes ends the table's header. From here on "at" stands on the line break
    // before the next line to read, or is npos when there is none.
    std::size_t at = images.out.find("\n---");
    at = at == std::string::npos ? at : images.out.find('\n', at + 1);
    // The second condition stops at the final line break, after which no line follows.
    while (at != std::string::npos && at + 1 < images.out.size()) {
        const std::size_t end = images.out.find('\n', at + 1);
        const std::string line = images.out.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        if (!line.empty()) {
            ++imageLines;
            // rfind from position 0 tests for a prefix. The page number is right-aligned in four
            // places, so page 3 reads "   3 " and page 13 would not match.
            if (line.rfind("   3 ", 0) == 0) ++onPage3;
        }
        at = end;
    }
    EXPECT_EQ(imageLines, 2) << images.out;
    EXPECT_EQ(onPage3, 2) << images.out;

    // Checks the structure of the file itself, which the text and image tools may not complain
    // about.
    const ToolRun check = Tool("/usr/bin/qpdf", {"--check", pdf});
    EXPECT_EQ(check.exitCode, 0) << check.out;

    // To look at the pages: REPORT_PDF_COPY=/some/file.pdf
    if (const char* keep = std::getenv("REPORT_PDF_COPY")) QFile::copy(pdf, QString::fromLocal8Bit(keep));
}

// After a cancel the caller is not stopped: its remaining print calls must do no harm, and the
// normal printerexit(false) must still leave no file behind.
TEST_F(ReportPdfTest, CancelLeavesNoFileAndEndsTheJobQuietly) {
    QWidget owner;
    owner.show();
    ASSERT_TRUE(printerinit(0, "avbruten", printer, Handle(&owner)));
    for (int i = 0; i < 30; ++i) {
        NeedLines("", 1);
        PrintLine("rad " + std::to_string(i));
    }
    ASSERT_NE(CurrentReportWindow(), nullptr);
    // click() runs the connected handlers before it returns, so the abort can be checked at once
    // without an event loop.
    CurrentReportWindow()->cancelButton()->click();
    EXPECT_TRUE(PrintAborted());
    NeedLines("", 1);
    PrintLine("efter");
    printerexit(false);
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_FALSE(QFile::exists(pdf + ".part"));
}

// Drives the canvas directly, without printerinit, so there is no progress window, footer or title
// in play.
TEST_F(ReportPdfTest, TextStandsTopAlignedAtThePenInThePrintersMetrics) {
    auto canvas = QtCanvas::ForPdf(pdf, printer);
    ASSERT_TRUE(canvas->BeginDoc());
    EXPECT_EQ(canvas->ResolutionX(), 600);
    // 210 mm / 25.4 * 600 is 4960.6; the tolerance of 2 takes up the rounding.
    EXPECT_NEAR(canvas->PageWidth(), 4960, 2);  // A4 at 600 dots per inch
    canvas->SetFont(Arial(10));
    CanvasMetrics m;
    ASSERT_TRUE(canvas->Metrics(m));
    // 10 points at 600 dpi: a cell of roughly 83 units.
    EXPECT_GT(m.height, 70);
    // 10 / 72 * 600 is 83.3 units. The bounds are wide because ascent plus descent differs from
    // the nominal size and from one installed font to another.
    EXPECT_LT(m.height, 110);
    EXPECT_EQ(m.height, m.ascent + m.descent);
    // The same number of letters must differ in width, which fails if a fixed-pitch font has been
    // put in Arial's place.
    EXPECT_GT(canvas->TextWidth("WWWW"), canvas->TextWidth("iiii"));
    canvas->DrawText(100, 100, "Test");
    EXPECT_TRUE(canvas->EndDoc());
    EXPECT_TRUE(QFile::exists(pdf));
    // The built-in pictures are in the resources.
    for (int k = 0; k < 5; ++k) EXPECT_FALSE(ReportPictureResource(k).isNull()) << k;
}

TEST_F(ReportPdfTest, TheDefaultPdfIsNamedAfterTheReport) {
    // The program name goes, and so does the long version text before the last colon. A slash
    // becomes an underscore so that it can't name a folder, and an empty title falls back to
    // "rapport". A file of the same name already in the folder would change the ending.
    const struct { const char* title; const char* leaf; } cases[] = {
        {"KanvoW64:klasslista", "/text/klasslista.pdf"},
        {"KanvoW64:KanvoW64.2024 240416 g++ 12.2.0 x86_64 Linux: giroregister", "/text/giroregister.pdf"},
        {"KanvoW64:a/b", "/text/a_b.pdf"},
        {"KanvoW64:", "/text/rapport.pdf"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(DefaultReportPdfFile(c.title).endsWith(c.leaf)) << c.title << " -> "
                                                                     << DefaultReportPdfFile(c.title).toStdString();
}

TEST_F(ReportPdfTest, ASettingWithoutAnyPrinterPrintsToAPdfInTheDocumentsFolder) {
    if (HasSystemPrinter()) GTEST_SKIP() << "this system has a printer";
    // Drops the file chosen in SetUp, so that printerinit has to find the default name itself.
    SetReportPdfFile({});
    auto setting = std::make_unique<PrintSettingBlock>();
    auto main = std::make_unique<ConfigMainBlock>();
    PrintSettingDefaultsInto(1, *setting, *main);
    setting->setFottext("Klubbens sidfot");
    // PrintConfig is a global pointer and will point at a block this test owns, so the old value
    // is kept and put back before the block is destroyed.
    PrintSettingBlock* saved = PrintConfig;
    PrintConfig = setting.get();
    CurrentReportServices().pageSettings = nullptr;  // the footer and pictures of PrintConfig
    // Asked before printing: once the file exists the same question gives "klasslista (2).pdf", as
    // checked further down.
    const QString file = DefaultReportPdfFile("KanvoW64:klasslista");
    EXPECT_TRUE(file.endsWith("/text/klasslista.pdf")) << file.toStdString();
    ASSERT_TRUE(printerinit(0, "klasslista", PrintConfig->printer, NoWindow));
    // The stored fonts by the font rule, each for one column.
    EXPECT_EQ(PrintState().medium.pointSize, FontRecToCanvasFont(setting->printer.mediumFont()).pointSize);
    EXPECT_EQ(PrintState().medium.face, "Arial");
    NeedLines("", 1);
    PrintLine("Klass H21");
    PrintReportPictures();
    printerexit(false);
    PrintConfig = saved;
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_TRUE(DefaultReportPdfFile("KanvoW64:klasslista").endsWith("/text/klasslista (2).pdf"));
    const ToolRun text = Tool("/usr/bin/pdftotext", {"-layout", file, "-"});
    EXPECT_NE(text.out.find("Klass H21"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Klubbens sidfot 2031-04-02 19:20:05"), std::string::npos) << text.out;
    // End picture 0 of the defaults is active: one image.
    const ToolRun images = Tool("/usr/bin/pdfimages", {"-list", file});
    EXPECT_NE(images.out.find("image"), std::string::npos) << images.out;
    // The first and the last occurrence are the same, so the word stands there exactly once.
    EXPECT_EQ(images.out.find("image"), images.out.rfind("image")) << images.out;
    // This file lies outside the test's temporary folder. Left behind, it would turn the name into
    // "klasslista (2).pdf" in the next run.
    QFile::remove(file);
}

}  // namespace
