/*
 * Checks how printer settings travel between a QPrinter and the fixed block stored in the
 * configuration, and how font records turn into QFont and back. The usual path is to describe a
 * printer into a block, apply the block to a new printer and compare the two. Blocks filled in by
 * hand stand for those written on Windows. The last part starts the whole configuration with the
 * Qt folders and printers and reads the resulting block as the report engine does. The tests allow
 * for machines with and without a system printer, where a PDF file takes the printer's place.
 */
#include "base/ui/printer.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "base/codepage.h"
#include "base/messages.h"
#include "tests/support/temp_dir.h"

namespace {

// The raw bytes of the block, zeros included, so that one comparison covers every field and also
// the areas no accessor reads.
std::string At(const PrinterInfoBlock& rec) { return std::string(reinterpret_cast<const char*>(&rec), sizeof rec); }

TEST(PrinterDescription, RoundTripThroughAPdfPrinter) {
    testsupport::TempDir tmp;
    QPrinter source(QPrinter::HighResolution);
    // A PDF printer needs no print queue, so the source is the same on every machine.
    source.setOutputFormat(QPrinter::PdfFormat);
    source.setOutputFileName(QString::fromStdString(tmp.file("a.pdf")));
    source.setPageSize(QPageSize(QPageSize::A5));
    source.setPageOrientation(QPageLayout::Landscape);
    source.setResolution(600);
    // Qt refuses margins that don't fit the page; the expected numbers below would then be wrong.
    ASSERT_TRUE(source.setPageMargins(QMarginsF(12.5, 20, 5, 7.5), QPageLayout::Millimeter));

    auto rec = std::make_unique<PrinterInfoBlock>();
    // Starts from zeros, so that what DescribePrinter leaves alone has a known value.
    std::memset(rec.get(), 0, sizeof *rec);
    rec->setColumnCount(2);
    rec->bigFont().setFaceName("Arial");
    DescribePrinter(source, *rec);
    EXPECT_TRUE(rec->stored());
    EXPECT_EQ(rec->deviceName(), "");
    EXPECT_EQ(rec->driverName(), "PDF");
    EXPECT_EQ(rec->orientation(), 2);
    EXPECT_EQ(rec->paperSize(), 11);  // A5
    EXPECT_EQ(rec->printQuality(), 600);
    EXPECT_EQ(rec->yResolution(), 600);
    // With this flag the margins count hundredths of a millimetre, so 12.5 mm is stored as 1250.
    EXPECT_EQ(rec->pageSetupFlags(), 8u);
    EXPECT_EQ(rec->marginLeft(), 1250);
    EXPECT_EQ(rec->marginTop(), 2000);
    EXPECT_EQ(rec->marginRight(), 500);
    EXPECT_EQ(rec->marginBottom(), 750);
    EXPECT_EQ(rec->columnCount(), 2);                  // not part of the description
    EXPECT_EQ(rec->bigFont().faceName(), "Arial");     // neither
    std::string drv, dev, port;
    // The names must also be readable from the raw bytes in the Windows layout, not just through
    // the accessors.
    DevNamesToNames(rec->bytes() + PrinterInfoBlock::DevNamesAt, PrinterInfoBlock::DevNamesSize, drv, dev, port);
    EXPECT_EQ(drv, "PDF");

    QPrinter target(QPrinter::HighResolution);
    const QString pdf = QString::fromStdString(tmp.file("b.pdf"));
    const PrinterChoice choice = ApplyPrinterInfo(*rec, target, pdf);
    // With a system printer the choice depends on the machine and isn't checked. The page layout
    // below has to come through either way.
    if (!HasSystemPrinter()) {
        EXPECT_EQ(choice, PrinterChoice::PdfFile);
        EXPECT_EQ(target.outputFormat(), QPrinter::PdfFormat);
    }
    const QPageLayout layout = target.pageLayout();
    EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);
    EXPECT_EQ(layout.pageSize().id(), QPageSize::A5);
    EXPECT_EQ(target.resolution(), 600);
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    EXPECT_NEAR(m.left(), 12.5, 0.01);
    EXPECT_NEAR(m.top(), 20, 0.01);
    EXPECT_NEAR(m.right(), 5, 0.01);
    EXPECT_NEAR(m.bottom(), 7.5, 0.01);

    // Begins as a copy, because the column count and the fonts aren't written by DescribePrinter
    // and would otherwise differ.
    auto again = std::make_unique<PrinterInfoBlock>(*rec);
    DescribePrinter(target, *again);
    // A system printer would put its own names in the block, so only the PDF case can match byte
    // for byte.
    if (target.outputFormat() == QPrinter::PdfFormat) {
        EXPECT_EQ(At(*again), At(*rec));
    }

    // Without any printer the job still prints, to the PDF file.
    if (choice == PrinterChoice::PdfFile) {
        QPainter painter;
        ASSERT_TRUE(painter.begin(&target));
        painter.drawText(100, 100, "Medlemslista");
        painter.end();
        EXPECT_GT(QFileInfo(pdf).size(), 0);
    }
}

// Each number must give the Qt size and come back as the same number.
TEST(PrinterDescription, WindowsPaperNumbers) {
    const struct { int windowsId; QPageSize::PageSizeId id; } cases[] = {
        {1, QPageSize::Letter}, {8, QPageSize::A3}, {9, QPageSize::A4}, {11, QPageSize::A5},
        {27, QPageSize::EnvelopeDL}, {40, QPageSize::FanFoldGerman},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.windowsId);
        PrinterInfoBlock rec{};
        // Fills in a complete block first; only the paper number is then replaced.
        DescribePdfPrinter(rec);
        rec.setPaperSize(static_cast<std::int16_t>(c.windowsId));
        QPrinter printer(QPrinter::HighResolution);
        ApplyPrinterInfo(rec, printer, "");
        EXPECT_EQ(printer.pageLayout().pageSize().id(), c.id);
        PrinterInfoBlock back{};
        DescribePrinter(printer, back);
        EXPECT_EQ(back.paperSize(), c.windowsId);
    }
}

TEST(PrinterDescription, WindowsBlockIsReadForItsFieldsOnly) {
    PrinterInfoBlock rec{};
    rec.setDriverName("winspool");
    rec.setDeviceName("\\\\server\\HP LaserJet 4 \xE5");  // Windows-1252 on Windows
    rec.setPortName("Ne01:");
    rec.setStored(true);
    rec.setDevModeSize(220);
    rec.setDriverExtra(100);
    // Driver data with a recognisable pattern, so that the comparison further down would show any
    // change to it.
    for (int i = 0; i < 100; ++i) rec.bytes()[PrinterInfoBlock::DriverDataAt + i] = static_cast<unsigned char>(i);
    rec.setOrientation(1);
    rec.setPaperSize(9);
    rec.setPrintQuality(-3);  // a draft setting, not a resolution
    rec.setPageSetupFlags(0x402);  // thousandths of an inch
    rec.setMargins(1000, 500, 0, 0);
    const std::string before = At(rec);

    QPrinter printer(QPrinter::HighResolution);
    // Read before the block is applied, to show that a negative quality leaves the printer's own
    // resolution in place.
    const int dpi = printer.resolution();
    const PrinterChoice choice = ApplyPrinterInfo(rec, printer, "");
    // No queue of this name is expected here, so another printer or the PDF file is chosen.
    EXPECT_NE(choice, PrinterChoice::Stored);
    // Applying only reads the block; the names and the driver data stay as Windows wrote them.
    EXPECT_EQ(At(rec), before);
    EXPECT_EQ(printer.resolution(), dpi);
    const QMarginsF m = printer.pageLayout().margins(QPageLayout::Millimeter);
    // 1000 thousandths are one inch, 25.4 mm, and 500 are 12.7 mm.
    EXPECT_NEAR(m.left(), 25.4, 0.01);
    EXPECT_NEAR(m.top(), 12.7, 0.01);
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);
}

TEST(FontRecRule, StoredHeightDecidesTheSize) {
    FontRec rec{};
    rec.setFaceName("Arial");
    rec.setSize(30);
    rec.setHeight(-16);
    rec.setStyle(FontRec::Bold | FontRec::Underline);
    QFont f = FontRecToFont(rec);
    EXPECT_EQ(f.family(), "Arial");
    // A negative height is the character height in pixels at 96 to the inch: 16 * 72 / 96 = 12
    // points. The stored size of 30 isn't used.
    EXPECT_DOUBLE_EQ(f.pointSizeF(), 12.0);
    EXPECT_TRUE(f.bold());
    EXPECT_FALSE(f.italic());
    EXPECT_TRUE(f.underline());
    EXPECT_FALSE(f.strikeOut());

    rec.setHeight(0);
    // With no height the stored size counts.
    EXPECT_DOUBLE_EQ(FontRecToFont(rec).pointSizeF(), 30.0);

    // A positive height is the cell height: a smaller character than the same
    // number as character height.
    rec.setHeight(14);
    const qreal cell = FontRecToFont(rec).pointSizeF();
    // As a character height 14 would be 14 * 72 / 96 = 10.5 points. The cell also holds the space
    // around the letters, so the result must be smaller.
    EXPECT_LT(cell, 10.5);
    EXPECT_GT(cell, 7.0);

    // Damaged numbers give a font between 1 and 1000 points.
    rec.setSize(INT32_MAX);
    // The lowest 32-bit number has no positive counterpart in 32 bits, so its sign can't simply be
    // turned before the limit is applied.
    rec.setHeight(INT32_MIN);
    EXPECT_DOUBLE_EQ(FontRecToFont(rec).pointSizeF(), 1000.0);
    rec.setHeight(INT32_MAX);
    EXPECT_DOUBLE_EQ(FontRecToFont(rec).pointSizeF(), 1000.0);
    // Back to ordinary numbers, so that the rest is about pitch and style only.
    rec.setSize(14);
    rec.setHeight(14);

    rec.setFaceName("Courier 10cpi");
    rec.setPitch(2);
    rec.setStyle(FontRec::Italic | FontRec::StrikeOut);
    f = FontRecToFont(rec);
    EXPECT_TRUE(f.fixedPitch());
    EXPECT_TRUE(f.italic());
    EXPECT_TRUE(f.strikeOut());
    EXPECT_FALSE(f.bold());
}

TEST(FontRecRule, FontToFontRecAndBack) {
    QFont f("Courier New");
    f.setPointSize(12);
    f.setBold(true);
    f.setItalic(true);
    FontRec rec{};
    // A QFont has no such number, so the value already in the record has to survive.
    rec.setCharset(238);
    FontToFontRec(f, QColor(1, 2, 3), rec);
    EXPECT_EQ(rec.size(), 12);
    // 12 points are 12 * 96 / 72 = 16 pixels, stored as negative because it is a character height.
    EXPECT_EQ(rec.height(), -16);
    EXPECT_EQ(rec.faceName(), "Courier New");
    EXPECT_EQ(rec.style(), FontRec::Bold | FontRec::Italic);
    // Red lies in the lowest byte, so (1, 2, 3) becomes 0x030201.
    EXPECT_EQ(rec.colour(), 0x030201);
    EXPECT_EQ(rec.charset(), 238);
    const QFont back = FontRecToFont(rec);
    EXPECT_DOUBLE_EQ(back.pointSizeF(), 12.0);
    EXPECT_TRUE(back.bold());
    EXPECT_TRUE(back.italic());
    EXPECT_EQ(FontRecColour(rec), QColor(1, 2, 3));
    // The high bit marks an index into the system's colours instead of a mixture, and such a value
    // is read as black.
    rec.setColour(static_cast<std::int32_t>(0x80000008u));  // a system colour
    EXPECT_EQ(FontRecColour(rec), QColor(Qt::black));

    // Face names are Windows-1252 and at most 80 characters.
    QFont swedish(QString::fromUtf8("Lärarfont ") + QString(90, 'x'));
    FontToFontRec(swedish, rec);
    EXPECT_EQ(rec.faceName().size(), 80u);
    EXPECT_EQ(rec.faceName().substr(0, 10), Ansi("Lärarfont "));
    EXPECT_EQ(FontRecToFont(rec).family().left(10), QString::fromUtf8("Lärarfont "));
}

// Starts the configuration services on the Qt folders. The working directory is noted first and
// put back last, so a test may change it without moving the ones that follow.
class QtConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        char buf[4096];
        ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
        oldCwd_ = buf;
        CompanyFolderName = "KanvoW64";
        InstallQtConfigServices();
    }
    void TearDown() override {
        // A test that stopped before the configuration was opened has nothing to close.
        if (MainConfig) ExitConfig();
        SetPrinterSystem(nullptr);
        SetDocumentsFolder("");
        ASSERT_EQ(chdir(oldCwd_.c_str()), 0);
    }
    std::string oldCwd_;
};

TEST_F(QtConfigTest, StartUsesTheQtFoldersAndPrinters) {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    initdefprini(OwnAppSlot, true, "MEDL");
    EXPECT_EQ(std::string(ConfigFileName.view()), (config + "/KanvoW64/KanvoW64.P64").toStdString());
    // The file has its full fixed size from the first start.
    EXPECT_EQ(std::filesystem::file_size(std::string(ConfigFileName.view())), ConfigFileSize);
    EXPECT_EQ(std::string(DataRootDir.view()), (docs + "/KanvoW64/data").toStdString());
    EXPECT_TRUE(QDir(docs + "/KanvoW64/text").exists());
    EXPECT_TRUE(DefaultPrinter.stored());
    EXPECT_GT(DefaultPrinter.printQuality(), 0);
    EXPECT_EQ(DefaultPrinter.pageSetupFlags(), 8u);
    if (!HasSystemPrinter()) {
        EXPECT_EQ(DefaultPrinter.driverName(), "PDF");
    }
    EXPECT_TRUE(PrinterInfo->stored());

    // The defaults of print setting 1 as the report engine takes them.
    const ReportPrinter rp = ReportPrinterFromBlock(PrintConfig->printer);
    EXPECT_EQ(rp.columns, 1);
    EXPECT_TRUE(rp.marginsMetric);
    // Hundredths of a millimetre again: 5 mm to the left and 1 mm to the right.
    EXPECT_EQ(rp.marginLeft, 500);
    EXPECT_EQ(rp.marginRight, 100);
    EXPECT_EQ(rp.orientation, 1);
    EXPECT_EQ(rp.big.face, "Arial");
    EXPECT_TRUE(rp.big.bold);
    EXPECT_GT(rp.big.pointSize, rp.small.pointSize);
    // A copy, so that the new name doesn't reach the configuration.
    PrinterInfoBlock named = PrintConfig->printer;
    named.setDeviceName("Skrivare \xC3\xB6");
    // The bytes are ö in UTF-8 and must pass unchanged. Read as Windows-1252 they would become two
    // characters and name another queue.
    EXPECT_EQ(ReportPrinterFromBlock(named).device, "Skrivare \xC3\xB6");  // the queue's own name

    // A queue that is not there cannot be selected; the block stays as it is.
    PrintConfig->printer.setDeviceName("Borta");
    const std::string before = At(PrintConfig->printer);
    // Fails without falling back to another printer, so the stored choice isn't lost while its
    // queue is away.
    EXPECT_FALSE(SelectStoredPrinter());
    EXPECT_EQ(At(PrintConfig->printer), before);
    QPrinter printer(QPrinter::HighResolution);
    // A job can still be prepared from the same block, but the result tells the caller that it
    // isn't the stored printer.
    EXPECT_NE(ApplyPrinterInfo(PrintConfig->printer, printer, "x.pdf"), PrinterChoice::Stored);
}

} // namespace
