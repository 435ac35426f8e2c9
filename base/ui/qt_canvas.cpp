#include "base/ui/qt_canvas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <cstdio>

#include "base/codepage.h"
#include "base/config.h"
#include "base/messages.h"
#include "base/ui/kit.h"
#include "base/ui/printer.h"
#include "base/ui/report_dialog.h"

namespace {

// Every Windows-1252 character has a UTF-16 code unit of its own.
QString FromAnsi(std::string_view s) {
    QString q(static_cast<qsizetype>(s.size()), Qt::Uninitialized);
    QChar* out = q.data();
    for (const char c : s) *out++ = QChar(static_cast<char16_t>(AnsiToUnicode(static_cast<unsigned char>(c))));
    return q;
}

// Texts measured per font before the cache starts over; a long report
// measures a few thousand different texts.
constexpr std::size_t MaxCachedWidths = 1 << 16;
// Fonts kept per job; reports use a handful.
constexpr std::size_t MaxFontSlots = 64;

QString& PdfFile() {
    static QString file;
    return file;
}

// The Windows paper number as Qt knows it; A4 for a number Qt does not know.
QPageSize PageSizeOf(int paper) {
    const QPageSize::PageSizeId id = paper > 0 ? QPageSize::id(paper) : QPageSize::Custom;
    return QPageSize(id == QPageSize::Custom ? QPageSize::A4 : id);
}

void ApplyLayout(QPrinter& p, const ReportPrinter& r, bool keepPaper) {
    if (!keepPaper || r.paperSize != 0) p.setPageSize(PageSizeOf(r.paperSize));
    p.setPageOrientation(r.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
}

} // namespace

QFont CanvasFontToQFont(const CanvasFont& f) {
    if (f.platformDefault) return QGuiApplication::font();
    QFont q(FromAnsi(f.face));
    q.setPointSize(f.pointSize > 0 ? f.pointSize : 1);
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    q.setStrikeOut(f.strikeOut);
    if (f.pitch == 2) {
        q.setFixedPitch(true);
        q.setStyleHint(QFont::TypeWriter);
    }
    return q;
}

// The resources of a static library are registered only when asked for.
static void InitReportPictures() { Q_INIT_RESOURCE(report_pictures); }

QImage ReportPictureResource(int slot) {
    static const bool registered = (InitReportPictures(), true);
    (void)registered;
    if (slot < 0 || slot > 4) return {};
    return QImage(QStringLiteral(":/report/bild%1.png").arg(slot));
}

void SetReportPdfFile(const QString& file) { PdfFile() = file; }
QString ReportPdfFile() { return PdfFile(); }

QtCanvas::QtCanvas() = default;

QtCanvas::~QtCanvas() {
    if (painter_.isActive() && !ended_) Abort();
}

std::unique_ptr<QtCanvas> QtCanvas::ForPrinter(const ReportPrinter& r) {
    const QList<QPrinterInfo> all = QPrinterInfo::availablePrinters();
    if (all.isEmpty()) return nullptr;
    QPrinterInfo info = r.device.empty() ? QPrinterInfo() : QPrinterInfo::printerInfo(QString::fromStdString(r.device));
    if (info.isNull()) info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) info = all.front();
    std::unique_ptr<QtCanvas> c(new QtCanvas);
    c->printer_ = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    ApplyLayout(*c->printer_, r, true);
    c->description_ = info.printerName() + "," + info.makeAndModel() + "," + info.location();
    return c;
}

std::unique_ptr<QtCanvas> QtCanvas::ForPdf(const QString& file, const ReportPrinter& r, int resolution) {
    std::unique_ptr<QtCanvas> c(new QtCanvas);
    c->printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    c->printer_->setOutputFormat(QPrinter::PdfFormat);
    c->printer_->setResolution(resolution);
    c->printer_->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    ApplyLayout(*c->printer_, r, false);
    c->pdfTarget_ = file;
    c->pdfTemp_ = file + ".part";
    c->printer_->setOutputFileName(c->pdfTemp_);
    c->description_ = "PDF," + QFileInfo(file).fileName() + "," + QFileInfo(file).absolutePath();
    return c;
}

std::string QtCanvas::Description() const {
    std::string s = Utf8ToAnsi(description_.toStdString());
    if (s.size() > 160) s.resize(160);
    return s;
}

void QtCanvas::SetTitle(std::string_view title) {
    if (!painter_.isActive()) printer_->setDocName(FromAnsi(title));
}

bool QtCanvas::BeginDoc() {
    if (painter_.isActive()) return true;
    if (!painter_.begin(printer_.get())) return false;
    pen_ = QPen(Qt::black, 1, Qt::SolidLine);
    painter_.setPen(pen_);
    painter_.setFont(font_);
    return true;
}

bool QtCanvas::HasDevice() const { return painter_.isActive() && !ended_; }

bool QtCanvas::NewPage() {
    if (!HasDevice()) return false;
    return printer_->newPage();
}

bool QtCanvas::EndDoc() {
    if (!HasDevice()) return false;
    ended_ = true;
    const bool ok = painter_.end() && printer_->printerState() != QPrinter::Error;
    if (pdfTarget_.isEmpty()) return ok;
    if (!ok || !QFileInfo(pdfTemp_).isFile() || QFileInfo(pdfTemp_).size() == 0) {
        QFile::remove(pdfTemp_);
        return false;
    }
    // rename(2) replaces an older file of the same name in one step.
    if (std::rename(QFile::encodeName(pdfTemp_).constData(), QFile::encodeName(pdfTarget_).constData()) != 0) {
        QFile::remove(pdfTemp_);
        return false;
    }
    return true;
}

void QtCanvas::Abort() {
    if (ended_) return;
    ended_ = true;
    if (!pdfTarget_.isEmpty()) {
        if (painter_.isActive()) painter_.end();
        QFile::remove(pdfTemp_);
        return;
    }
    // A system printer may not take an abort; then what was drawn is sent as it is.
    printer_->abort();
    if (painter_.isActive()) painter_.end();
}

int QtCanvas::PageWidth() const { return printer_->pageLayout().paintRectPixels(printer_->resolution()).width(); }
int QtCanvas::PageHeight() const { return printer_->pageLayout().paintRectPixels(printer_->resolution()).height(); }
int QtCanvas::ResolutionX() const { return printer_->resolution(); }
int QtCanvas::ResolutionY() const { return printer_->resolution(); }

QtCanvas::FontSlot& QtCanvas::Slot() const {
    if (slots_.empty()) {
        slots_.push_back(std::make_unique<FontSlot>(CanvasFont{}, true, font_, printer_.get()));
        slot_ = 0;
    }
    return *slots_[slot_];
}

void QtCanvas::SetFont(const CanvasFont& f) {
    const std::uint32_t c = f.color;
    color_ = QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
    textPen_ = QPen(color_);
    std::size_t found = slots_.size();
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (!slots_[i]->initial && slots_[i]->key == f) {
            found = i;
            break;
        }
    if (!slots_.empty() && found == slot_) return;  // the font it has
    if (found == slots_.size()) {
        if (slots_.size() >= MaxFontSlots) {
            slots_.clear();
            found = 0;
        }
        const QFont q = CanvasFontToQFont(f);
        slots_.push_back(std::make_unique<FontSlot>(f, false, q, printer_.get()));
    }
    slot_ = found;
    font_ = slots_[slot_]->font;
    if (painter_.isActive()) painter_.setFont(font_);
}

bool QtCanvas::Metrics(CanvasMetrics& out) const {
    FontSlot& slot = Slot();
    if (!slot.metricsOk) {
        const QFontMetrics& fm = slot.metrics;
        if (fm.height() <= 0) return false;
        CanvasMetrics& m = slot.canvasMetrics;
        m.ascent = fm.ascent();
        m.descent = fm.descent();
        m.height = fm.ascent() + fm.descent();
        m.externalLeading = std::max(0, fm.leading());
        m.avgCharWidth = std::max(1, fm.averageCharWidth());
        slot.metricsOk = true;
    }
    out = slot.canvasMetrics;
    return true;
}

int QtCanvas::TextWidth(std::string_view text) const {
    FontSlot& slot = Slot();
    if (const auto it = slot.widths.find(text); it != slot.widths.end()) return it->second;
    const int w = slot.metrics.horizontalAdvance(FromAnsi(text));
    if (slot.widths.size() >= MaxCachedWidths) slot.widths.clear();
    slot.widths.emplace(text, w);
    return w;
}

std::size_t QtCanvas::CachedWidths() const { return Slot().widths.size(); }

void QtCanvas::UsePen(const QPen& pen) {
    if (pen == pen_) return;
    pen_ = pen;
    painter_.setPen(pen_);
}

void QtCanvas::DrawText(int x, int y, std::string_view text) {
    if (!HasDevice()) return;
    // Blanks at the end leave no mark, unless a line runs under or through them.
    if (!font_.underline() && !font_.strikeOut()) {
        const std::size_t end = text.find_last_not_of(' ');
        text = end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
    }
    if (text.empty()) return;
    UsePen(textPen_);
    painter_.drawText(QPoint(x, y + Slot().metrics.ascent()), FromAnsi(text));
}

void QtCanvas::DrawLine(int x1, int y1, int x2, int y2, int width) {
    if (!HasDevice()) return;
    UsePen(QPen(Qt::black, width, Qt::SolidLine, Qt::FlatCap));
    painter_.drawLine(x1, y1, x2, y2);
}

void QtCanvas::DrawFrame(int left, int top, int right, int bottom) {
    if (!HasDevice()) return;
    // The white area is the frame's own; the painter's pen comes back with the rest.
    painter_.save();
    painter_.setPen(QPen(Qt::black, 1));
    painter_.setBrush(Qt::white);
    painter_.drawRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    painter_.restore();
}

const QImage* QtCanvas::Picture(const CanvasPicture& p) {
    const std::string key = p.file.empty() ? "slot:" + std::to_string(p.slot) : "file:" + p.file;
    auto it = pictures_.find(key);
    if (it == pictures_.end()) {
        QImage img;
        if (p.file.empty()) {
            img = ReportPictureResource(p.slot);
        } else {
            QImageReader reader(QFile::decodeName(QByteArray::fromStdString(p.file)));
            reader.setAutoTransform(true);
            img = reader.read();
        }
        it = pictures_.emplace(key, img).first;
    }
    return it->second.isNull() ? nullptr : &it->second;
}

bool QtCanvas::PictureSize(const CanvasPicture& picture, int& width, int& height) {
    const QImage* img = Picture(picture);
    if (!img) return false;
    width = img->width();
    height = img->height();
    return true;
}

void QtCanvas::DrawPicture(const CanvasPicture& picture, int left, int top, int right, int bottom) {
    if (!HasDevice()) return;
    const QImage* img = Picture(picture);
    if (!img || right <= left || bottom <= top) return;
    painter_.drawImage(QRect(left, top, right - left, bottom - top), *img);
}

QString DefaultReportPdfFile(std::string_view jobTitle) {
    std::string name(jobTitle);
    const std::size_t colon = name.find(':');
    if (colon != std::string::npos) name = name.substr(colon + 1);
    for (char& c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32) c = '_';
    while (!name.empty() && (name.front() == '.' || name.front() == ' ')) name.erase(0, 1);
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
    if (name.empty()) name = "rapport";
    const QString folder = QString::fromStdString(DocumentsFolder()) + "/" + ToQt(CompanyFolderName.view()) + "/text";
    QDir().mkpath(folder);
    // An earlier report of the same name is kept: the new one gets a number.
    QString file = folder + "/" + ToQt(name) + ".pdf";
    for (int n = 2; QFileInfo::exists(file) && n < 10000; ++n)
        file = folder + "/" + ToQt(name) + QStringLiteral(" (%1).pdf").arg(n);
    return file;
}

void InstallQtReportServices() {
    ReportServices& s = CurrentReportServices();
    s.makeCanvas = [](const ReportPrinter& printer, const ReportJobInfo& job) -> std::unique_ptr<PrintCanvas> {
        if (!ReportPdfFile().isEmpty()) return QtCanvas::ForPdf(ReportPdfFile(), printer);
        if (std::unique_ptr<QtCanvas> c = QtCanvas::ForPrinter(printer)) return c;
        // Without any printer the report becomes a PDF file in the documents folder.
        const QString file = DefaultReportPdfFile(job.title);
        MessageLine = "Utskrift till " + PathForDisplay(QFile::encodeName(file).toStdString());
        return QtCanvas::ForPdf(file, printer);
    };
    s.makeProgress = [](WindowHandle owner) -> std::unique_ptr<ReportProgress> {
        return MakeReportProgressWindow(WidgetOf(owner));
    };
    s.printerFromBlock = [](const PrinterInfoBlock& rec) { return ReportPrinterFromBlock(rec); };
}
