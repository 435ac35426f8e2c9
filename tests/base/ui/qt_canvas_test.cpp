// The Qt canvas keeps what it measured per font and the painter's pen and
// font between calls: the measures stay those of the printer's font metrics
// whatever the order of fonts, and the page shows each text in its colour,
// each line black, and an underline under a text's blanks too.
#include <QApplication>
#include <QColor>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QPrinter>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/report.h"
#include "base/ui/qt_canvas.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::TempDir;
using testsupport::Tool;

CanvasFont Font(const char* face, int points, bool bold = false, int pitch = 0) {
    CanvasFont f;
    f.face = face;
    f.pointSize = points;
    f.bold = bold;
    f.pitch = pitch;
    return f;
}

QString Qt(const std::string& ansi) { return QString::fromStdString(AnsiToUtf8(ansi)); }

class QtCanvasTest : public ::testing::Test {
protected:
    TempDir dir;
    QString pdf = QString::fromStdString(dir.file("canvas.pdf"));
    ReportPrinter printer;
};

TEST_F(QtCanvasTest, MeasuresAsThePrintersFontMetricsInAnyOrderOfFonts) {
    auto canvas = QtCanvas::ForPdf(pdf, printer);
    ASSERT_TRUE(canvas->BeginDoc());
    const std::vector<CanvasFont> fonts = {Font("Arial", 10), Font("Arial", 14, true), Font("Courier New", 9, false, 2),
                                           Font("Arial", 10)};
    const std::vector<std::string> texts = {"", " ", "WWW", "iii", "Anna-Lena Svensson   ", "  12,50",
                                            Ansi("Åsa Ängström öst"), "AV Te r.", "\x80 100"};
    // Twice round: the second time the widths come from what was measured.
    for (int round = 0; round < 2; ++round)
        for (const CanvasFont& f : fonts) {
            canvas->SetFont(f);
            const QFontMetrics fm(CanvasFontToQFont(f), canvas->printer());
            CanvasMetrics m;
            ASSERT_TRUE(canvas->Metrics(m));
            EXPECT_EQ(m.ascent, fm.ascent()) << f.face;
            EXPECT_EQ(m.height, fm.ascent() + fm.descent()) << f.face;
            EXPECT_EQ(m.avgCharWidth, fm.averageCharWidth()) << f.face;
            for (const std::string& t : texts) EXPECT_EQ(canvas->TextWidth(t), fm.horizontalAdvance(Qt(t))) << t;
            canvas->DrawText(100, 100, "x");
        }
    EXPECT_TRUE(canvas->EndDoc());
}

// A job far ahead of its painting: the caller waits for room now and then,
// the end has every page and text, and a job thrown away leaves no file.
TEST_F(QtCanvasTest, AJobFarAheadOfItsPaintingEndsWholeOrLeavesNothing) {
    for (const bool keep : {true, false}) {
        auto canvas = QtCanvas::ForPdf(pdf, printer);
        ASSERT_TRUE(canvas->BeginDoc());
        canvas->SetFont(Font("Arial", 8));
        for (int page = 1; page <= 10; ++page) {
            if (page > 1) {
                ASSERT_TRUE(canvas->NewPage());
            }
            for (int row = 0; row < 2000; ++row)
                canvas->DrawText(100 + (row % 4) * 1000, 100 + (row / 4) * 12,
                                 "p" + std::to_string(page) + "r" + std::to_string(row));
        }
        if (!keep) {
            canvas->Abort();
            EXPECT_FALSE(canvas->HasDevice());
            EXPECT_FALSE(QFile::exists(pdf));
            EXPECT_FALSE(QFile::exists(pdf + ".part"));
            continue;
        }
        ASSERT_NE(canvas->painter(), nullptr);  // once all of it is painted
        ASSERT_TRUE(canvas->EndDoc());
        EXPECT_FALSE(QFile::exists(pdf + ".part"));
        const std::string pages = Tool("/usr/bin/qpdf", {"--show-npages", pdf}).out;
        EXPECT_EQ(pages, "10\n");
        const std::string last = Tool("/usr/bin/pdftotext", {"-f", "10", "-l", "10", "-raw", pdf, "-"}).out;
        EXPECT_NE(last.find("p10r1999"), std::string::npos);
        EXPECT_EQ(last.find("p9r"), std::string::npos);
        QFile::remove(pdf);
    }
}

// The colour of the page at (x, y) in device units of 600 dpi, rendered at 60.
QColor At(const QImage& page, int x, int y) { return page.pixelColor(x / 10, y / 10); }

bool Reddish(QColor c) { return c.red() > 150 && c.green() < 110 && c.blue() < 110; }
bool Bluish(QColor c) { return c.blue() > 150 && c.red() < 110 && c.green() < 110; }
bool Dark(QColor c) { return c.red() < 90 && c.green() < 90 && c.blue() < 90; }

// Whether any pixel of the band (device units) satisfies the test.
template <typename Test>
bool AnyIn(const QImage& page, int left, int top, int right, int bottom, Test test) {
    for (int y = top; y < bottom; y += 10)
        for (int x = left; x < right; x += 10)
            if (test(At(page, x, y))) return true;
    return false;
}

TEST_F(QtCanvasTest, TextsKeepTheirColoursLinesStayBlackAndUnderlinesRunUnderBlanks) {
    auto canvas = QtCanvas::ForPdf(pdf, printer);
    ASSERT_TRUE(canvas->BeginDoc());
    CanvasFont red = Font("Arial", 40, true);
    red.color = 0x0000FF;  // 0x00BBGGRR
    CanvasFont blue = red;
    blue.color = 0xFF0000;
    CanvasFont underlined = Font("Arial", 40, true);
    underlined.underline = true;
    canvas->SetFont(red);
    canvas->DrawText(300, 300, "MMMM");
    canvas->DrawLine(300, 1000, 4000, 1000, 40);
    canvas->DrawText(300, 1300, "MMMM   ");
    canvas->SetFont(blue);
    canvas->DrawText(300, 2300, "MMMM");
    canvas->DrawLine(300, 3000, 4000, 3000, 40);
    canvas->SetFont(underlined);
    canvas->DrawText(300, 3500, "MM          ");
    EXPECT_TRUE(canvas->EndDoc());

    const std::string png = dir.file("page");
    ASSERT_EQ(Tool("/usr/bin/pdftoppm", {"-r", "60", "-png", "-singlefile", pdf, QString::fromStdString(png)}).exitCode,
              0);
    QImage page(QString::fromStdString(png + ".png"));
    ASSERT_FALSE(page.isNull());
    const int h = 400;  // more than a 40-point cell at 600 dpi
    EXPECT_TRUE(AnyIn(page, 300, 300, 1500, 300 + h, Reddish));
    EXPECT_TRUE(Dark(At(page, 2000, 1000)));
    EXPECT_TRUE(AnyIn(page, 300, 1300, 1500, 1300 + h, Reddish));
    EXPECT_FALSE(AnyIn(page, 300, 1300, 1500, 1300 + h, Bluish));
    EXPECT_TRUE(AnyIn(page, 300, 2300, 1500, 2300 + h, Bluish));
    EXPECT_TRUE(Dark(At(page, 2000, 3000)));
    // Under the blanks after "MM", far right of the letters: the underline.
    EXPECT_TRUE(AnyIn(page, 1500, 3500, 1600, 3500 + h, Dark));
    EXPECT_FALSE(AnyIn(page, 1500, 3500, 1600, 3500 + h / 2, Dark));  // no letter there

    // The texts as they were, but for the blanks at their ends.
    const std::string text = Tool("/usr/bin/pdftotext", {"-raw", pdf, "-"}).out;
    EXPECT_EQ(text, "MMMM\nMMMM\nMMMM\nMM\n\f") << text;
}

}  // namespace
