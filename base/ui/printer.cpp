/*
 * Translates between the stored printer blocks and font records and Qt's QPrinter, QFont and
 * QColor. DescribePrinter writes a printer's setup into a block and ApplyPrinterInfo sets up a
 * printer from one, falling back from the stored queue to the default printer and then to PDF. The
 * font functions convert both ways at 96 pixels per inch. QtPrinterSystem remembers the selected
 * queue by name and looks it up again at each use, since queues can come and go.
 */
#include "base/ui/printer.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinterInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

#include "base/ui/kit.h"

namespace {

std::string Utf8(const QString& s) {
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

QString FromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Rounds rather than truncates: 0.29 * 100 is slightly below 29 in floating point and would
// otherwise be stored as 28.
std::int32_t Hundredths(qreal mm) { return static_cast<std::int32_t>(std::lround(mm * 100.0)); }

constexpr qreal kScreenDpi = 96.0;

// Between 1 and 1000 points, whatever a damaged setting says.
qreal SanePoints(qreal points) { return std::clamp(points, 1.0, 1000.0); }

} // namespace

QStringList SystemPrinterNames() { return QPrinterInfo::availablePrinterNames(); }

QString SystemDefaultPrinterName() { return QPrinterInfo::defaultPrinterName(); }

bool HasSystemPrinter() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

void DescribePrinter(const QPrinter& printer, PrinterInfoBlock& rec) {
    PrinterDescription d;
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        d.driver = "PDF";
    } else {
        d.device = Utf8(printer.printerName());
        const QPrinterInfo info = QPrinterInfo::printerInfo(printer.printerName());
        d.driver = info.isNull() || info.makeAndModel().isEmpty() ? std::string("CUPS") : Utf8(info.makeAndModel());
    }
    const QPageLayout layout = printer.pageLayout();
    d.orientation = layout.orientation() == QPageLayout::Landscape ? 2 : 1;
    const QPageSize size = layout.pageSize();
    d.paper = static_cast<std::int16_t>(size.windowsId());
    // A QPageSize does not turn with the orientation: A4 gives 21000 by 29700 in landscape too.
    // The measures are stored beside the paper number so that ApplyPrinterInfo can rebuild a paper
    // whose number Qt does not know.
    const QSizeF mm = size.size(QPageSize::Millimeter);
    d.paperWidth = Hundredths(mm.width());
    d.paperHeight = Hundredths(mm.height());
    const int dpi = printer.resolution();
    // The field has 16 bits. A resolution that does not fit, such as 40000, is stored as 0, which
    // ApplyPrinterInfo takes as "leave the printer's own".
    d.resolution = static_cast<std::int16_t>(dpi > 0 && dpi <= 32767 ? dpi : 0);
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    d.marginLeft = Hundredths(m.left());
    d.marginTop = Hundredths(m.top());
    d.marginRight = Hundredths(m.right());
    d.marginBottom = Hundredths(m.bottom());
    WritePrinterDescription(d, rec);
}

PrinterChoice ApplyPrinterInfo(const PrinterInfoBlock& rec, QPrinter& printer, const QString& pdfPath) {
    const PrinterDescription d = ReadPrinterDescription(rec);
    PrinterChoice choice;
    const QString stored = FromUtf8(d.device);
    const QString fallback = SystemDefaultPrinterName();
    if (!stored.isEmpty() && !QPrinterInfo::printerInfo(stored).isNull()) {
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(stored);
        choice = PrinterChoice::Stored;
    } else if (!fallback.isEmpty()) {
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(fallback);
        choice = PrinterChoice::Default;
    } else {
        printer.setOutputFormat(QPrinter::PdfFormat);
        if (!pdfPath.isEmpty()) printer.setOutputFileName(pdfPath);
        choice = PrinterChoice::PdfFile;
    }

    // The paper number goes first (9 gives A4). If Qt does not know it, the stored measures are
    // used, and if those are missing too, the printer keeps the paper it has.
    const QPageSize::PageSizeId id = d.paper > 0 ? QPageSize::id(d.paper) : QPageSize::Custom;
    if (id != QPageSize::Custom) {
        printer.setPageSize(QPageSize(id));
    } else if (d.paperWidth > 0 && d.paperHeight > 0) {
        printer.setPageSize(QPageSize(QSizeF(d.paperWidth / 100.0, d.paperHeight / 100.0), QPageSize::Millimeter));
    }
    printer.setPageOrientation(d.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (d.resolution > 0) printer.setResolution(d.resolution);
    // Margins come after queue, paper and orientation because Qt checks them against the page and
    // the least margins in force at that moment.
    const QMarginsF margins(d.marginLeft / 100.0, d.marginTop / 100.0, d.marginRight / 100.0,
                            d.marginBottom / 100.0);
    if (!printer.setPageMargins(margins, QPageLayout::Millimeter)) {
        // Below the printer's least margins: keep them as the full page allows.
        printer.setFullPage(true);
        printer.setPageMargins(margins, QPageLayout::Millimeter);
    }
    return choice;
}

// ---------------------------------------------------------------- fonts ---

void FontRecToFont(const FontRec& rec, QFont& font) {
    const std::string face = rec.faceName();
    if (!face.empty()) font.setFamily(ToQt(face));
    if (rec.size() > 0) font.setPointSizeF(SanePoints(rec.size()));
    if (rec.height() < 0) {
        // A height of -16 gives 16 * 72 / 96 = 12 points. The cast comes before the minus so that
        // the lowest integer cannot overflow when negated.
        font.setPointSizeF(SanePoints(-static_cast<qreal>(rec.height()) * 72.0 / kScreenDpi));
    } else if (rec.height() > 0) {
        // Cell height: the character height that gives this ascent + descent.
        QFont probe = font;
        // The ratio of cell height to character height is measured at 100 pixels with the face
        // already set. If the cell measures 125, the ratio is 1.25, and a stored height of 20
        // gives 16 pixels, or 12 points.
        probe.setPixelSize(100);
        const qreal cell = QFontMetricsF(probe).height();
        const qreal ratio = cell > 0 ? cell / 100.0 : 1.0;
        font.setPointSizeF(SanePoints(rec.height() / ratio * 72.0 / kScreenDpi));
    }
    const std::uint8_t pitch = rec.pitch();
    font.setFixedPitch(pitch == 2);
    if (pitch == 2) font.setStyleHint(QFont::TypeWriter);
    const std::uint8_t style = rec.style();
    font.setBold(style & FontRec::Bold);
    font.setItalic(style & FontRec::Italic);
    font.setUnderline(style & FontRec::Underline);
    font.setStrikeOut(style & FontRec::StrikeOut);
}

// Starts from the application's default font, so an empty face, or a size and height of 0, keep
// that font's values.
QFont FontRecToFont(const FontRec& rec) {
    QFont font;
    FontRecToFont(rec, font);
    return font;
}

QColor FontRecColour(const FontRec& rec) {
    const auto c = static_cast<std::uint32_t>(rec.colour());
    // A value in the top byte marks something other than a plain colour. Otherwise red is the
    // lowest byte: 0x000000FF is pure red.
    if (c & 0xFF000000u) return QColor(Qt::black);
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

void FontToFontRec(const QFont& font, FontRec& rec) {
    qreal points = font.pointSizeF();
    // pointSizeF is -1 for a font sized in pixels. Such a size is converted at 96 per inch, and
    // QFontInfo is the last resort.
    if (points <= 0 && font.pixelSize() > 0) points = font.pixelSize() * 72.0 / kScreenDpi;
    if (points <= 0) points = QFontInfo(font).pointSizeF();
    rec.setSize(static_cast<std::int32_t>(std::lround(points)));
    // Whole pixels lose a little: 10 points become -13, which FontRecToFont reads back as 9.75
    // points, because the height overrides the stored size of 10.
    rec.setHeight(-static_cast<std::int32_t>(std::lround(points * kScreenDpi / 72.0)));
    std::string face = FromQtLossy(font.family());
    // Windows-1252 has one byte per character, so the cut cannot split one.
    if (face.size() > 80) face.resize(80);
    rec.setFaceName(face);
    if (font.fixedPitch()) rec.setPitch(2);
    else if (rec.pitch() != 1) rec.setPitch(0);
    std::uint8_t style = 0;
    if (font.bold()) style |= FontRec::Bold;
    if (font.italic()) style |= FontRec::Italic;
    if (font.underline()) style |= FontRec::Underline;
    if (font.strikeOut()) style |= FontRec::StrikeOut;
    rec.setStyle(style);
}

void FontToFontRec(const QFont& font, const QColor& colour, FontRec& rec) {
    rec.setColour(static_cast<std::int32_t>((colour.blue() << 16) | (colour.green() << 8) | colour.red()));
    FontToFontRec(font, rec);
}

// Goes through FontRecToFont so that the stored height decides the size here too, then rounds to
// whole points: 9.75 becomes 10. With an empty face platformDefault is set, and CanvasFontToQFont
// then returns the application font, ignoring size and style.
CanvasFont FontRecToCanvasFont(const FontRec& rec) {
    const QFont f = FontRecToFont(rec);
    CanvasFont c;
    c.face = rec.faceName();
    c.pointSize = static_cast<int>(std::lround(f.pointSizeF()));
    c.bold = f.bold();
    c.italic = f.italic();
    c.underline = f.underline();
    c.strikeOut = f.strikeOut();
    c.pitch = rec.pitch();
    c.charset = rec.charset();
    const QColor colour = FontRecColour(rec);
    c.color = static_cast<std::uint32_t>((colour.blue() << 16) | (colour.green() << 8) | colour.red());
    c.platformDefault = c.face.empty();
    return c;
}

ReportPrinter ReportPrinterFromBlock(const PrinterInfoBlock& rec) { return PlainPrinter(rec, FontRecToCanvasFont); }

// ------------------------------------------------------- printer system ---

namespace {

// Returns false with rec untouched when the name is empty or the system no longer has that queue.
bool DescribeQueue(const QString& name, PrinterInfoBlock& rec) {
    if (name.isEmpty() || QPrinterInfo::printerInfo(name).isNull()) return false;
    QPrinter printer(QPrinterInfo::printerInfo(name), QPrinter::HighResolution);
    DescribePrinter(printer, rec);
    return true;
}

} // namespace

bool QtPrinterSystem::DescribeCurrent(PrinterInfoBlock& rec) {
    if (DescribeQueue(current_, rec)) return true;
    return DescribeDefault(rec);
}

// Tries the default queue, then the first one listed, then the PDF description, so it returns true
// even on a system without printers.
bool QtPrinterSystem::DescribeDefault(PrinterInfoBlock& rec) {
    if (DescribeQueue(SystemDefaultPrinterName(), rec)) return true;
    const QStringList all = SystemPrinterNames();
    if (!all.isEmpty() && DescribeQueue(all.front(), rec)) return true;
    DescribePdfPrinter(rec);
    return true;
}

bool QtPrinterSystem::Select(const PrinterInfoBlock& rec) {
    const QString name = FromUtf8(rec.deviceName());
    if (name.isEmpty()) {
        current_.clear();
        return true;
    }
    // An unknown queue is refused and the earlier selection stays, whereas an empty name above
    // clears it, which means the default printer.
    if (QPrinterInfo::printerInfo(name).isNull()) return false;
    current_ = name;
    return true;
}

void InstallQtConfigServices() {
    // Only the address is passed on, so the object, and the selection it holds, must last for the
    // whole run.
    static QtPrinterSystem system;
    SetPrinterSystem(&system);
    SetDocumentsFolder(Utf8(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
}
