#pragma once
// The print canvas of the program: a QPainter on a QPrinter, either a system
// printer or a PDF file. Text is drawn with its top at the pen, measured with
// the printer's own font metrics. A PDF is written to a temporary file next
// to its target and renamed into place when the job ends, so a cancelled or
// failed job leaves no partial file. A PDF job paints on a thread of its
// own, in the order of the calls, while the report goes on laying out and
// measuring on the caller's; the job's end waits for it.
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/canvas.h"
#include "base/report.h"

class QPrinter;

class QtCanvas : public PrintCanvas {
public:
    // A canvas on the system printer of the setting (by its device name; the
    // default printer when the name is empty or unknown); null when the
    // system has no printer.
    static std::unique_ptr<QtCanvas> ForPrinter(const ReportPrinter& printer);
    // A canvas that writes a PDF file (a local path), with the setting's paper and orientation.
    static std::unique_ptr<QtCanvas> ForPdf(const QString& file, const ReportPrinter& printer, int resolution = 600);
    ~QtCanvas() override;

    std::string Description() const override;
    void SetTitle(std::string_view title) override;
    bool BeginDoc() override;
    bool HasDevice() const override;
    bool NewPage() override;
    bool EndDoc() override;
    void Abort() override;
    int PageWidth() const override;
    int PageHeight() const override;
    int ResolutionX() const override;
    int ResolutionY() const override;
    void SetFont(const CanvasFont& font) override;
    bool Metrics(CanvasMetrics& out) const override;
    int TextWidth(std::string_view text) const override;
    void DrawText(int x, int y, std::string_view text) override;
    void DrawLine(int x1, int y1, int x2, int y2, int width) override;
    void DrawFrame(int left, int top, int right, int bottom) override;
    bool PictureSize(const CanvasPicture& picture, int& width, int& height) override;
    void DrawPicture(const CanvasPicture& picture, int left, int top, int right, int bottom) override;

    QPrinter* printer() const { return printer_.get(); }
    // The painter, once everything asked for so far is painted.
    QPainter* painter();
    const QFont& font() const { return font_; }

    // Widths measured so far in the current font (the cache of TextWidth).
    std::size_t CachedWidths() const;

private:
    QtCanvas();
    const QImage* Picture(const CanvasPicture& picture);
    // Runs a painting step: on the painting thread of a PDF job, else at once.
    void Paint(std::function<void()> step);
    void UsePen(const QPen& pen);   // a painting step's

    // A font of the job as the printer resolves it, with what was measured in
    // it: reports switch between a few fonts thousands of times and measure
    // the same short texts again and again.
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    struct FontSlot {
        FontSlot(const CanvasFont& k, bool first, const QFont& f, const QPaintDevice* device)
            : key(k), initial(first), font(f), metrics(f, device) {}
        CanvasFont key;
        bool initial = false;  // the font before the first SetFont
        QFont font;
        QFontMetrics metrics;
        bool metricsOk = false;
        CanvasMetrics canvasMetrics;
        std::unordered_map<std::string, int, StringHash, std::equal_to<>> widths;
    };
    FontSlot& Slot() const;

    std::unique_ptr<QPrinter> printer_;
    QPainter painter_;
    QFont font_;
    QColor color_;
    mutable std::vector<std::unique_ptr<FontSlot>> slots_;
    mutable std::size_t slot_ = 0;   // the slot of font_ (slots_ is empty until the first use)
    QPen textPen_;                   // the pen of the current font's colour
    QPen pen_;                       // the pen painter_ has (the painting steps')
    class PaintThread;
    std::unique_ptr<PaintThread> thread_;
    QString pdfTarget_;   // empty for a system printer
    QString pdfTemp_;
    QString description_;
    bool begun_ = false;   // BeginDoc started the painter
    int pageWidth_ = 0, pageHeight_ = 0, resolution_ = 0;  // read by BeginDoc
    bool ended_ = false;
    std::map<std::string, QImage> pictures_;
};

// The Qt font of a report font. Arial and Courier New resolve to their
// metric twins through the system's font configuration.
QFont CanvasFontToQFont(const CanvasFont& font);
// The built-in end picture of a slot (0..4), from the program's resources.
QImage ReportPictureResource(int slot);

// Jobs go to this PDF file (a local path) instead of a printer while it is
// set; an empty path gives the printers back.
void SetReportPdfFile(const QString& file);
QString ReportPdfFile();

// Where a report goes when the system has no printer: a PDF named after the
// job in the folder "text" of the program's documents folder; a name already
// taken gets a number, so no earlier report is replaced.
QString DefaultReportPdfFile(std::string_view jobTitle);

// Installs the Qt canvas, the progress window "rapport" and the font rule of
// the configuration as the report engine's services.
void InstallQtReportServices();
