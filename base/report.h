#pragma once
// The report print engine: paged reports written line by line through a
// cursor on a print canvas, in 1 to 9 columns, with three report fonts on a
// font stack, column and page breaks, a two-line footer, a continuation
// header on every later page and framed end pictures above the last footer.
// One job at a time. All lengths are device units of the canvas. Texts are
// Windows-1252 bytes; file paths and printer names are the file system's bytes
// (UTF-8), as the configuration holds them, and are converted only for display.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/canvas.h"
#include "base/config.h"
#include "base/window_base.h"

// What a job needs of a printer setting.
struct ReportPrinter {
    std::string device, driver, port;  // the printer (system bytes); an empty device means the default printer
    int columns = 1;                   // 1..9
    int orientation = 1;               // 1 portrait, 2 landscape
    int paperSize = 0;                 // the printer's paper number; 0 keeps the printer's own
    bool marginsMetric = false;        // margins in hundredths of a millimetre, else thousandths of an inch
    int marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    CanvasFont big, medium, small;     // the report fonts before the column scaling
};

struct ReportPicture {
    std::string path;  // the file system's bytes, as the setting holds it
    bool active = false;
    int divisor = 1;   // the picture takes 1/divisor of the column width
};

// The footer and the end pictures of the current print setting.
struct ReportPageSettings {
    std::string footer;
    std::array<ReportPicture, 5> pictures;
};

// The progress window of a running job.
class ReportProgress {
public:
    virtual ~ReportProgress() = default;  // closes the window and enables the owner again
    virtual void SetDevice(std::string_view text) = 0;
    virtual void SetJob(std::string_view text) = 0;
    virtual void SetSheets(std::string_view text) = 0;
    virtual void SetCount(std::string_view count, std::string_view total, int percent) = 0;
    virtual void SetStatus(int line, std::string_view text) = 0;  // line 1..5
    // Lets the program handle pending events (so that Cancel is heard).
    virtual void ProcessEvents() = 0;
    // The window, which owns message boxes while the job runs.
    virtual WindowHandle Window() const { return NoWindow; }
};

// The job a canvas is made for.
struct ReportJobInfo {
    std::string title;   // as the spooler gets it
    WindowHandle owner;
};

// What the program installs once (the Qt canvas and window; tests install
// recording doubles). Without a canvas maker no job can start.
struct ReportServices {
    // A canvas for the printer, or null when the system has no printer for it.
    std::function<std::unique_ptr<PrintCanvas>(const ReportPrinter&, const ReportJobInfo&)> makeCanvas;
    // The progress window for the owner (may be null: no window).
    std::function<std::unique_ptr<ReportProgress>(WindowHandle owner)> makeProgress;
    // The footer and end pictures of the current print setting (null: those of PrintConfig).
    std::function<ReportPageSettings()> pageSettings;
    // The program's base name that heads job titles (null: CompanyFolderName).
    std::function<std::string()> programName;
    // A stored printer description as the engine takes it, with the fonts by
    // the configuration's font rule (null: the point sizes as stored).
    std::function<ReportPrinter(const PrinterInfoBlock&)> printerFromBlock;
};
void SetReportServices(ReportServices services);
ReportServices& CurrentReportServices();
// A stored printer description as the engine takes it (names as stored),
// each report font made by font.
ReportPrinter PlainPrinter(const PrinterInfoBlock& rec, CanvasFont (*font)(const FontRec&));

// --- job ---
// owner: the window that starts the job; it is disabled while the job runs.
bool printerinit(int continueJob, std::string_view title, const ReportPrinter& printer, WindowHandle owner);
// The same for the printer of a setting (PrintConfig->printer, LabelConfig->printer).
bool printerinit(int continueJob, std::string_view title, const PrinterInfoBlock& printer, WindowHandle owner);
// The footer and end pictures of a print setting.
ReportPageSettings PageSettingsOf(const PrintSettingBlock& setting);
// The footer and end pictures a job started now would use.
ReportPageSettings CurrentPageSettings();
// May be called whatever printerinit returned; a job that never started is left alone.
void printerexit(bool noFooter, int unused = 0);
// The running job was cancelled (or has no device); false while no job runs.
bool PrintAborted();
// Cancels the running job (the progress window's Cancel): the output is thrown away.
void PrintAbort();
bool PrinterPrinting();
PrintCanvas* PrintCanvasPtr();   // null when no job runs
bool PrintCanvasHasDevice();
void PrintBeginDoc();
void PrintEndDoc();
void PrintNewPage();
void PrinterRefresh();
void SetPrintTitle(std::string_view text);
int PrinterPageWidth();
int PrinterPageHeight();
int PrintAreaWidth();
int PrintAreaHeight();

// --- cursor and drawing ---
void PrintMoveTo(int x, int y);
void PrintLineTo(int x, int y, int width);
void PrintTextOut(int x, int y, std::string_view text);
struct PrintPoint { int x = 0, y = 0; };
PrintPoint PrintPenPos();
int PrintPenX();
int PrintPenY();
int PrintTextWidth(std::string_view text);
void PrintTab(int n);
void PrintTabUnits(int x);
void PrintGoto(int x, double y);
void PrintText(std::string_view text);
void PrintLine(std::string_view text);
void PrintRule();
void PrintTitle(std::string_view text);
int PrintColumnWidth();
int PrintColumnChars();
void PushPrintPos();
void PopPrintPos();
// Remembers the pen position for UnderlineFromMark.
void MarkUnderlineStart();
// Draws a thin line from the mark's x to the pen's x, just below the baseline
// of the text printed since the mark (nothing when the pen is not right of
// the mark, or the mark is on an earlier page or column); the pen then stands
// at its own x and the mark's y.
void UnderlineFromMark();

// --- fonts ---
// B big, N or ? medium, S small; b, n, s the same at half their point size;
// any other code the platform's default font.
void PushFont(char code);
void PopFont();
int PrintFontDepth();

// --- lines, columns and pages ---
void NeedLines(std::string_view heading, double n);
bool RoomForLines(bool force, double n);
void NextColumnOrPage(bool noFooter, int continueJob, std::string_view heading);
void PageFooter(bool noFooter, int continueJob, std::string_view heading);

// --- pictures and progress ---
void PrintReportPictures();
// path: the file system's bytes (a caller with a Windows-1252 record text
// converts it first). False, with "kan ej ladda filen" on the message line,
// when the picture cannot be loaded; false and quiet while nothing is drawn.
bool PrintPictureFile(int left, int top, int right, int bottom, std::string_view path);
void ShowPrintProgress(int n, int total);
void ShowPrintStatus1(std::string_view text);
void ShowPrintStatus2(std::string_view text);
void ShowPrintStatus3(std::string_view text);
void ShowPrintStatus4(std::string_view text);
void ShowPrintStatus5(std::string_view text);
void ShowSheetCount();

// --- state, for the pieces that lay out their own lines and for tests ---
struct ReportState {
    int pageWidth = 1000, pageHeight = 1414;
    int leftMargin = 0, topMargin = 0, bottomMargin = 0;
    int columnGap = 0;
    int columnCount = 1, currentColumn = 1;
    int cursorX = 0, cursorY = 0;
    double usedHeight = 0;
    int pageNumber = 1, sheetCount = 1;
    int pictureX = 0, pictureBottom = 0, pictureRowHeight = 0;
    std::string jobTitle;
    CanvasMetrics metrics;
    CanvasFont big, medium, small;
};
const ReportState& PrintState();
// Start of column k (1-based) on the page.
int PrintColumnStart(int column);
