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

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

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

// The painting steps of a job, run in order on a thread of their own. A step
// that fails (a page Qt could not start) stops the rest; the job's end tells.
class QtCanvas::PaintThread {
public:
    PaintThread() : thread_([this] { Run(); }) {}
    ~PaintThread() { Finish(true, nullptr); }

    void Post(std::function<void()> step) {
        std::unique_lock<std::mutex> lock(mutex_);
        // A report far ahead of its painting waits, so that the steps stay few.
        room_.wait(lock, [this] { return queue_.size() < MaxQueued; });
        queue_.push_back(std::move(step));
        if (queue_.size() == 1) work_.notify_one();
    }
    // Waits until every step posted so far has run.
    void Drain() {
        std::unique_lock<std::mutex> lock(mutex_);
        room_.wait(lock, [this] { return queue_.empty() && !busy_; });
    }
    // Runs the steps posted so far (none more when skipping), then the last
    // step, which always runs, and ends the thread. The painter must end on
    // the thread that painted: its fonts are that thread's.
    void Finish(bool skipRest, std::function<void()> last) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_) return;
            if (skipRest) failed_ = true;
            last_ = std::move(last);
            stop_ = true;
        }
        work_.notify_one();
        thread_.join();
    }
    void Fail() {  // from a step, on the thread
        std::lock_guard<std::mutex> lock(mutex_);
        failed_ = true;
    }
    // After Finish: whether every step ran.
    bool Failed() const { return failed_; }

private:
    static constexpr std::size_t MaxQueued = 4096;

    void Run() {
        std::vector<std::function<void()>> steps;
        std::function<void()> last;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                busy_ = false;
                room_.notify_all();
                work_.wait(lock, [this] { return !queue_.empty() || stop_; });
                if (queue_.empty()) {
                    last = std::move(last_);
                    break;
                }
                steps.swap(queue_);
                busy_ = true;
                room_.notify_all();
            }
            for (auto& step : steps) {
                bool skip;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    skip = failed_;
                }
                if (!skip) step();
            }
            steps.clear();
        }
        if (last) last();
    }

    std::mutex mutex_;
    std::condition_variable work_, room_;
    std::vector<std::function<void()>> queue_;
    std::function<void()> last_;
    bool busy_ = false, stop_ = false, failed_ = false;
    std::thread thread_;  // last: it starts once the rest is there
};

QtCanvas::QtCanvas() = default;

QtCanvas::~QtCanvas() {
    if (begun_ && !ended_) Abort();
}

void QtCanvas::Paint(std::function<void()> step) {
    if (ended_) return;
    if (thread_) thread_->Post(std::move(step));
    else step();
}

QPainter* QtCanvas::painter() {
    if (thread_) thread_->Drain();
    return painter_.isActive() ? &painter_ : nullptr;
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
    if (!begun_) printer_->setDocName(FromAnsi(title));
}

bool QtCanvas::BeginDoc() {
    if (begun_) return true;
    if (!painter_.begin(printer_.get())) return false;
    begun_ = true;
    pen_ = QPen(Qt::black, 1, Qt::SolidLine);
    painter_.setPen(pen_);
    painter_.setFont(font_);
    // Qt paints onto a PDF printer from any thread; the page's size is read
    // here, before it starts.
    resolution_ = printer_->resolution();
    const QRect page = printer_->pageLayout().paintRectPixels(resolution_);
    pageWidth_ = page.width();
    pageHeight_ = page.height();
    if (!pdfTarget_.isEmpty()) thread_ = std::make_unique<PaintThread>();
    return true;
}

bool QtCanvas::HasDevice() const { return begun_ && !ended_; }

bool QtCanvas::NewPage() {
    if (!HasDevice()) return false;
    if (!thread_) return printer_->newPage();
    // A page that cannot be started fails the job at its end.
    Paint([this] {
        if (!printer_->newPage()) thread_->Fail();
    });
    return true;
}

bool QtCanvas::EndDoc() {
    if (!HasDevice()) return false;
    ended_ = true;
    bool painted = true, closed = false;
    if (thread_) {
        thread_->Finish(false, [this, &closed] { closed = painter_.end(); });
        painted = !thread_->Failed();
    } else {
        closed = painter_.end();
    }
    const bool ok = closed && painted && printer_->printerState() != QPrinter::Error;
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
    if (thread_) thread_->Finish(true, [this] { painter_.end(); });
    if (!pdfTarget_.isEmpty()) {
        if (painter_.isActive()) painter_.end();
        QFile::remove(pdfTemp_);
        return;
    }
    // A system printer may not take an abort; then what was drawn is sent as it is.
    printer_->abort();
    if (painter_.isActive()) painter_.end();
}

int QtCanvas::PageWidth() const {
    return begun_ ? pageWidth_ : printer_->pageLayout().paintRectPixels(printer_->resolution()).width();
}
int QtCanvas::PageHeight() const {
    return begun_ ? pageHeight_ : printer_->pageLayout().paintRectPixels(printer_->resolution()).height();
}
int QtCanvas::ResolutionX() const { return begun_ ? resolution_ : printer_->resolution(); }
int QtCanvas::ResolutionY() const { return ResolutionX(); }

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
    if (!begun_) return;
    if (!thread_) {
        painter_.setFont(font_);
        return;
    }
    // A font of the painting thread's own: a QFont is not shared between threads.
    Paint([this, f] { painter_.setFont(CanvasFontToQFont(f)); });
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
    Paint([this, at = QPoint(x, y + Slot().metrics.ascent()), q = FromAnsi(text), pen = textPen_] {
        UsePen(pen);
        painter_.drawText(at, q);
    });
}

void QtCanvas::DrawLine(int x1, int y1, int x2, int y2, int width) {
    if (!HasDevice()) return;
    Paint([=, this] {
        UsePen(QPen(Qt::black, width, Qt::SolidLine, Qt::FlatCap));
        painter_.drawLine(x1, y1, x2, y2);
    });
}

void QtCanvas::DrawFrame(int left, int top, int right, int bottom) {
    if (!HasDevice()) return;
    Paint([=, this] {
        // The white area is the frame's own; the painter's pen comes back with the rest.
        painter_.save();
        painter_.setPen(QPen(Qt::black, 1));
        painter_.setBrush(Qt::white);
        painter_.drawRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
        painter_.restore();
    });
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
    // A copy shares the loaded picture, which nothing changes.
    Paint([this, rect = QRect(left, top, right - left, bottom - top), image = *img] { painter_.drawImage(rect, image); });
}

QString DefaultReportPdfFile(std::string_view jobTitle) {
    std::string name(jobTitle);
    // The file is named after the report, the text after the job title's
    // last colon: a register's title carries the main window's caption too.
    const std::size_t colon = name.rfind(':');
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
