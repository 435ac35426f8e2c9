#pragma once
// Printers and fonts at the Qt boundary: the system's printer list, printer
// descriptions in a PrinterInfoBlock (base/config.h) and the FontRec rule.
//
// A description written here holds the print queue as device name (empty: the
// default printer, or a PDF file when the system has no printer), the
// device-mode fields that the system reads (orientation, Windows paper number,
// print quality = horizontal and vertical resolution in dots per inch), the
// page-setup margins in hundredths of a millimetre (flags 8) and the names
// block. A block written on Windows is only read for those fields; its
// driver-private bytes are kept and never interpreted.
#include <QColor>
#include <QFont>
#include <QPrinter>
#include <QString>
#include <QStringList>

#include "base/canvas.h"
#include "base/config.h"
#include "base/report.h"

// --- the system's printers ---
QStringList SystemPrinterNames();
QString SystemDefaultPrinterName();  // empty when there is none
bool HasSystemPrinter();

// --- descriptions ---
// Describes the printer that `printer` is set up for into rec; fonts and the
// column count stay. A QPrinter in PdfFormat is described as the PDF file.
void DescribePrinter(const QPrinter& printer, PrinterInfoBlock& rec);

enum class PrinterChoice {
    Stored,   // the stored print queue
    Default,  // the system's default printer (the stored one cannot be had, or none is stored)
    PdfFile,  // no printer at all: a PDF file at pdfPath
};
// Sets up `printer` from rec: queue, orientation, paper, margins, resolution.
// The block is never changed, so a stored printer that cannot be selected
// stays stored.
PrinterChoice ApplyPrinterInfo(const PrinterInfoBlock& rec, QPrinter& printer, const QString& pdfPath = {});

// The printer of a setting as the report engine takes it (names as stored).
ReportPrinter ReportPrinterFromBlock(const PrinterInfoBlock& rec);

// --- fonts ---
// Face, size, height, pitch and style of rec, in this order, so the stored
// height decides the size: a negative height is the character height and a
// positive one the cell height (ascent + descent), in pixels at 96 per inch;
// height 0 leaves the size in points. The character set has no Qt meaning.
QFont FontRecToFont(const FontRec& rec);
void FontRecToFont(const FontRec& rec, QFont& font);
QColor FontRecColour(const FontRec& rec);  // 0x00BBGGRR; system colours give black
// Stores size (points), height (negative character height at 96 per inch),
// face (Windows-1252, cut to 80), pitch and style; the character set byte
// stays. The colour, when given, too.
void FontToFontRec(const QFont& font, FontRec& rec);
void FontToFontRec(const QFont& font, const QColor& colour, FontRec& rec);
// The same font for the report engine's canvas.
CanvasFont FontRecToCanvasFont(const FontRec& rec);

// --- the printer system behind the configuration ---
class QtPrinterSystem : public PrinterSystem {
public:
    bool DescribeCurrent(PrinterInfoBlock& rec) override;
    bool DescribeDefault(PrinterInfoBlock& rec) override;
    bool Select(const PrinterInfoBlock& rec) override;
    // The queue selected for this run; empty: the default printer.
    QString current() const { return current_; }

private:
    QString current_;
};

// Installs a QtPrinterSystem behind the configuration and passes the
// documents folder (QStandardPaths::DocumentsLocation); call once after the
// QApplication exists and before initdefprini.
void InstallQtConfigServices();
