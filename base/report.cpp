/*
 * Lays out a report and prints it on a canvas, with one static Engine holding the canvas, fonts,
 * cursor, margins and page counts, so a single job runs at a time. printerinit opens the document,
 * derives the print area and leaves the medium font pushed as the base font. Callers reserve
 * height with NeedLines or RoomForLines before printing, because PrintLine moves the cursor
 * without counting height or breaking. Breaks run through NextColumnOrPage and, after the last
 * column, PageFooter. After an abort the drawing calls do nothing, but the font stack is still
 * kept in balance until printerexit releases the canvas.
 */
#include "base/report.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "base/codepage.h"
#include "base/datetext.h"
#include "base/messages.h"
#include "base/text.h"

namespace {

constexpr int FontStackSize = 12;
constexpr int PosStackSize = 12;

// Rounded to the nearest (ties to even); saturated, so that damaged numbers
// from a file give a wrong size rather than an overflow.
int RoundInt(double v) { return Near(v); }

// Report fonts stay between 1 and 1000 points, whatever a damaged setting says.
constexpr int MaxPoints = 1000;

struct SavedFont {
    CanvasFont font;
    char code = 0;
};

// The services outlive the jobs; printerinit resets the job's own state. The cursor in st and the
// pen are separate: moving the pen leaves the cursor where it was, and PrintText copies the pen
// back after drawing.
struct Engine {
    ReportServices services;
    ReportState st;

    std::unique_ptr<PrintCanvas> canvas;
    std::unique_ptr<ReportProgress> progress;
    bool running = false;   // between a successful printerinit and printerexit
    bool aborted = false;
    bool docOpen = false;   // BeginDoc done, EndDoc not yet
    // Records that PushOwnerHandle was called, so that printerexit pops exactly what this job
    // pushed.
    bool ownerPushed = false;
    // A copy taken when the job starts; settings changed during the job do not reach its footers
    // or pictures.
    ReportPageSettings page;

    CanvasFont font;        // the canvas font now
    SavedFont fontStack[FontStackSize];
    // May grow beyond FontStackSize: deeper levels are counted but not saved, so pushes and pops
    // still pair up.
    int fontDepth = 0;
    PrintPoint posStack[PosStackSize];
    int posDepth = 0;
    PrintPoint pen;
    // The underline mark: where it was set, on which page and column, and
    // the tallest text printed since (the underline goes below its baseline).
    PrintPoint underlineMark;
    bool underlineMarked = false;
    int underlinePage = 0, underlineColumn = 0;
    int underlineAscent = 0, underlineDescent = 0;
    bool underlineText = false;
    int pagesStarted = 0;   // new pages of the job so far
    int smallStep = 0;      // line step of the small font
    int smallDescent = 0;

    // Used height right after the last break: a column that has taken no
    // lines since is fresh and is never broken again.
    double freshTop = 0;
    bool freshColumn = true;
};

Engine& E() {
    static Engine engine;
    return engine;
}

std::string ProgramName() {
    return E().services.programName ? E().services.programName() : CompanyFolderName.str();
}

// A stored font with its point size as stored, or from a negative (character) height at 96 per inch.
CanvasFont PlainFont(const FontRec& rec) {
    CanvasFont f;
    f.face = rec.faceName();
    f.platformDefault = f.face.empty();
    f.pointSize = rec.size();
    // A height of -16 gives 16 * 72 / 96 = 12 points. The negation is done in double, where the
    // smallest integer cannot overflow.
    if (rec.height() < 0) f.pointSize = RoundInt(-static_cast<double>(rec.height()) * 72.0 / 96.0);
    // A size of zero or less that no negative height replaced becomes 10 points.
    if (f.pointSize <= 0) f.pointSize = 10;
    f.pointSize = std::min(f.pointSize, MaxPoints);
    f.bold = rec.style() & FontRec::Bold;
    f.italic = rec.style() & FontRec::Italic;
    f.underline = rec.style() & FontRec::Underline;
    f.strikeOut = rec.style() & FontRec::StrikeOut;
    f.pitch = rec.pitch();
    f.charset = rec.charset();
    f.color = static_cast<std::uint32_t>(rec.colour());
    return f;
}

// The gate of the drawing calls. It turns false on an abort while running stays true, which is why
// the font functions test running instead.
bool Drawing() { return E().running && !E().aborted && E().canvas; }

// Depends on the font selected now, so the same number of lines needs a different height after
// PushFont or PopFont.
int LineStep() { return E().st.metrics.height + E().st.metrics.externalLeading; }

void ReadMetrics() {
    Engine& e = E();
    if (!e.canvas) return;
    CanvasMetrics m;
    // When the canvas cannot tell, the metrics of the previous font stay in force and line steps
    // go on with them.
    if (e.canvas->Metrics(m)) {
        e.st.metrics = m;
    } else {
        ShowMessageCode(1, "Kan ej finna textinformation om denna font!");
    }
}

// Metrics must be read again with each font change, since line steps, tabs and underlines are
// computed from them.
void SelectFont(const CanvasFont& f) {
    Engine& e = E();
    e.font = f;
    if (e.canvas) e.canvas->SetFont(f);
    ReadMetrics();
}

CanvasFont HalfSize(CanvasFont f) {
    f.pointSize = std::max(1, f.pointSize / 2);
    return f;
}

// With 3 columns a 10-point font becomes 3 points (3.33 rounded); the result never falls below 1.
CanvasFont ScaledFont(CanvasFont f, int columns) {
    f.pointSize = std::max(1, RoundInt(static_cast<double>(f.pointSize) / columns));
    return f;
}

void ProcessEvents() {
    if (E().progress) E().progress->ProcessEvents();
}

// A column that has taken no lines since its break is not broken again, so a
// page too small for the lines asked for cannot break without end.
bool MayBreak() {
    const Engine& e = E();
    // The second test catches height added without NeedLines, as PrintRule does, which leaves
    // freshColumn set.
    return !e.freshColumn || e.st.usedHeight > e.freshTop;
}

void MarkFresh() {
    E().freshColumn = true;
    E().freshTop = E().st.usedHeight;
}

// Needs the page size, margins, column count and fonts already set. It also runs for a job without
// a device, so the base font is on the stack there too.
void StartReportSection(std::string_view title) {
    Engine& e = E();
    if (!e.running) return;
    ReportState& s = e.st;
    s.pageNumber = 1;
    s.usedHeight = 0;
    s.cursorX = 0;
    s.cursorY = 0;
    s.currentColumn = 1;
    std::string t = ProgramName() + ":" + std::string(title);
    if (t.size() > 64) t.resize(64);
    s.jobTitle = t;
    SetPrintTitle(t);
    if (e.progress) e.progress->SetJob(t);
    // This font stays pushed for the whole section; PageFooter pops it when continueJob is 0 or
    // negative.
    PushFont('N');
    PrintGoto(0, 0);
    PushFont('S');
    // The same height as the footer's rule in PageFooter, so pictures stack upward from the
    // footer. The small font is pushed just to get its line step.
    s.pictureBottom = s.pageHeight + s.topMargin - 3 * LineStep();
    // The right edge of the first column: pictures fill a row from right to left.
    s.pictureX = s.pageWidth / s.columnCount + s.leftMargin;
    s.pictureRowHeight = 0;
    PopFont();
    MarkFresh();
}

// Scales a picture to 1/n of the column width and finds it a place, trying the current column and
// then the later ones. w and h come in as the natural size and go out scaled; they may be changed
// even when the result is false.
bool PlacePicture(int n, int& w, int& h, int& x, int& y) {
    ReportState& s = E().st;
    if (n < 1) n = 1;
    const int cw = s.pageWidth / s.columnCount;
    const int w0 = w, h0 = h;
    for (int col = s.currentColumn; col <= s.columnCount; ++col) {
        const int savedX = s.pictureX, savedBottom = s.pictureBottom, savedRow = s.pictureRowHeight;
        // Each picture takes target + 2 units, so n of them fit in a row. With cw 2000 and n 4,
        // target is 498, and a 1000 x 500 picture becomes 498 x 249.
        const int target = (cw - 2 * n) / n;
        if (w0 <= 0 || h0 <= 0 || target <= 0) return false;
        // The product is formed in long long, since a large picture times the target could
        // overflow an int.
        w = static_cast<int>(static_cast<long long>(w0) * target / w0);
        h = static_cast<int>(static_cast<long long>(h0) * target / w0);
        // A picture goes left of the previous one while it stays inside the left margin.
        if (s.pictureX - w - 2 >= s.leftMargin) {
            s.pictureX = s.pictureX - w - 2;
        } else {
            if (s.pictureRowHeight == 0) s.pictureRowHeight = h;
            // A new row starts above the tallest picture of the row just filled, with 2 units
            // between them.
            s.pictureBottom = s.pictureBottom - s.pictureRowHeight - 2;
            s.pictureRowHeight = 0;
            s.pictureX = s.leftMargin + cw - 2 - w;
        }
        s.pictureRowHeight = std::max(s.pictureRowHeight, h);
        // pictureX is kept as a position in the first column; the offset of a later column goes
        // into the result alone.
        x = s.pictureX + (col - 1) * cw;
        y = s.pictureBottom - h - 2;
        // Text stands above the cursor only in the current column; a later one is still empty.
        const int textBottom = col == s.currentColumn ? s.cursorY : s.topMargin;
        if (y >= textBottom) return true;
        // A failed try is undone, so the next column starts from the same row position and a
        // picture that fits nowhere takes no room.
        s.pictureX = savedX;
        s.pictureBottom = savedBottom;
        s.pictureRowHeight = savedRow;
    }
    return false;
}

// Uses the canvas without a test, so callers must have checked Drawing() first. The picture is
// drawn one unit inside its frame on each side.
void PrintPicture(const CanvasPicture& picture, int divisor) {
    Engine& e = E();
    int w = 0, h = 0;
    if (!e.canvas->PictureSize(picture, w, h)) return;
    int x = 0, y = 0;
    if (!PlacePicture(divisor, w, h, x, y)) return;
    e.canvas->DrawFrame(x, y, x + w, y + h);
    e.canvas->DrawPicture(picture, x + 1, y + 1, x + w - 1, y + h - 1);
}

bool FileExists(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    // The error_code form makes a path that cannot be examined count as missing instead of
    // throwing.
    return std::filesystem::is_regular_file(std::filesystem::path(path), ec);
}

} // namespace

// The font conversion is passed in, so a caller can replace it while the other fields are read the
// same way. Orientation values other than 2 become 1, and negative paper sizes become 0.
ReportPrinter PlainPrinter(const PrinterInfoBlock& rec, CanvasFont (*font)(const FontRec&)) {
    ReportPrinter p;
    // Names stay the system's bytes: the queue is found by them.
    p.device = rec.deviceName();
    p.driver = rec.driverName();
    p.port = rec.portName();
    p.columns = rec.columnCount();
    p.orientation = rec.orientation() == 2 ? 2 : 1;
    p.paperSize = rec.paperSize() > 0 ? rec.paperSize() : 0;
    p.marginsMetric = (rec.pageSetupFlags() & PrinterInfoBlock::MarginsInHundredthsMm) != 0;
    p.marginLeft = rec.marginLeft();
    p.marginTop = rec.marginTop();
    p.marginRight = rec.marginRight();
    p.marginBottom = rec.marginBottom();
    p.big = font(rec.bigFont());
    p.medium = font(rec.mediumFont());
    p.small = font(rec.smallFont());
    return p;
}

void SetReportServices(ReportServices services) { E().services = std::move(services); }
ReportServices& CurrentReportServices() { return E().services; }

const ReportState& PrintState() { return E().st; }

int PrintColumnStart(int column) {
    const ReportState& s = E().st;
    const int k = std::clamp(column, 1, std::max(1, s.columnCount)) - 1;
    // With left margin 100, page width 1900, 2 columns and gap 50, column 2 starts at 100 + 950 +
    // 50 = 1100. Column numbers out of range are clamped to the nearest column.
    return s.leftMargin + k * (s.pageWidth / s.columnCount) + k * s.columnGap;
}

// --- job ---

bool printerinit(int /*continueJob*/, std::string_view title, const ReportPrinter& printer, WindowHandle owner) {
    Engine& e = E();
    if (e.running) printerexit(true);  // one job at a time: a forgotten job is ended first
    if (!e.services.makeCanvas) return false;
    std::string spoolTitle = ProgramName();
    if (spoolTitle.size() > 10) spoolTitle.resize(10);
    spoolTitle += ":";
    spoolTitle += std::string(title.substr(0, 64));
    // The canvas is held locally until it is known to exist, so a failure leaves the engine's
    // state unchanged.
    std::unique_ptr<PrintCanvas> canvas = e.services.makeCanvas(printer, ReportJobInfo{spoolTitle, owner});
    if (!canvas) return false;

    ReportState& s = e.st;
    // At least 1, because the column width is found by dividing by this count.
    s.columnCount = std::clamp(printer.columns, 1, 9);
    s.currentColumn = 1;
    s.sheetCount = 1;
    e.fontDepth = 0;
    e.posDepth = 0;
    e.pen = {};
    e.underlineMarked = false;
    e.pagesStarted = 0;
    e.aborted = false;
    e.docOpen = false;
    e.canvas = std::move(canvas);
    e.page = CurrentPageSettings();
    // Set after the canvas is in place and before PrintBeginDoc, which does nothing unless a job
    // is running.
    e.running = true;

    const std::string description = e.canvas->Description();
    e.canvas->SetTitle(spoolTitle);

    PrinterRefresh();
    PrintBeginDoc();
    const bool device = e.canvas->HasDevice();
    if (device) PrintTextOut(0, 0, "  ");
    else ShowMessagePlain(201, Ansi("Kan ej skapa vald skrivare enligt inställningar"));

    if (e.services.makeProgress) e.progress = e.services.makeProgress(owner);
    if (e.progress) e.progress->SetDevice(description);

    if (device) {
        // Paired with PopOwnerHandle in printerexit, which runs before the progress window is
        // destroyed.
        PushOwnerHandle(e.progress ? e.progress->Window() : NoWindow);
        e.ownerPushed = true;
        // Divides the resolution into dots per margin unit, hundredths of a millimetre or
        // thousandths of an inch. At 600 dots per inch a metric margin of 1000 gives 236 dots, and
        // an inch margin of 500 gives 300.
        const double d = printer.marginsMetric ? 2540.0 : 1000.0;
        const double rx = e.canvas->ResolutionX() / d;
        const double ry = e.canvas->ResolutionY() / d;
        int right = 0;
        if (rx > 0 && ry > 0) {
            // A margin never reaches beyond the page (a damaged setting may say so).
            const int pw = std::max(0, e.canvas->PageWidth()), ph = std::max(0, e.canvas->PageHeight());
            s.leftMargin = std::clamp(RoundInt(rx * printer.marginLeft), 0, pw);
            s.topMargin = std::clamp(RoundInt(ry * printer.marginTop), 0, ph);
            right = std::clamp(RoundInt(rx * printer.marginRight), 0, pw);
            s.bottomMargin = std::clamp(RoundInt(ry * printer.marginBottom), 0, ph);
        } else {
            s.leftMargin = s.topMargin = s.bottomMargin = 0;
        }
        // Several columns without a right margin would touch, so 5 percent of the remaining width
        // is used: page width 4960 and left margin 160 give 240, which is a gap of 120 for 2
        // columns.
        if (s.columnCount > 1 && right == 0) right = RoundInt((e.canvas->PageWidth() - s.leftMargin) * 0.05);
        s.columnGap = RoundInt(static_cast<double>(right) / s.columnCount);
        // Both areas are computed from the margins and the gap, which must be final here; they
        // also need Drawing() to be true, or the page sizes read as 0.
        s.pageWidth = PrintAreaWidth();
        s.pageHeight = PrintAreaHeight();
        s.medium = ScaledFont(printer.medium, s.columnCount);
        s.big = ScaledFont(printer.big, s.columnCount);
        s.small = ScaledFont(printer.small, s.columnCount);
        // The small font's step sets the reserve of every break.
        SelectFont(s.small);
        e.smallStep = LineStep();
        e.smallDescent = s.metrics.descent;
    } else {
        // A job without a device draws nothing: it counts as cancelled.
        e.aborted = true;
    }
    // True is returned even without a device; a caller learns from PrintAborted that nothing will
    // be drawn.
    StartReportSection(title);
    return true;
}

bool printerinit(int continueJob, std::string_view title, const PrinterInfoBlock& printer, WindowHandle owner) {
    const ReportServices& s = E().services;
    const ReportPrinter p = s.printerFromBlock ? s.printerFromBlock(printer) : PlainPrinter(printer, PlainFont);
    return printerinit(continueJob, title, p, owner);
}

ReportPageSettings PageSettingsOf(const PrintSettingBlock& setting) {
    ReportPageSettings p;
    p.footer = setting.fottext();
    for (int k = 0; k < PrintSettingBlock::PictureCount; ++k) {
        ReportPicture& pic = p.pictures[static_cast<std::size_t>(k)];
        pic.path = setting.pictureFile(k);
        pic.active = setting.pictureActive(k);
        pic.divisor = setting.pictureDivisor(k);
    }
    return p;
}

ReportPageSettings CurrentPageSettings() {
    const ReportServices& s = E().services;
    // The installed service wins over PrintConfig; with neither, the footer text and pictures keep
    // their defaults.
    if (s.pageSettings) return s.pageSettings();
    return PrintConfig ? PageSettingsOf(*PrintConfig) : ReportPageSettings{};
}

void printerexit(bool noFooter, int /*unused*/) {
    Engine& e = E();
    if (!e.running) return;
    // With continueJob 0 this draws the last footer, pops the base font and ends the document, so
    // it must run while the canvas still exists.
    PageFooter(noFooter, 0, "");
    if (e.ownerPushed) PopOwnerHandle();
    e.ownerPushed = false;
    e.progress.reset();
    // A depth left here means a PushFont without its PopFont. The loop must run before running is
    // cleared: PopFont returns at once without a running job, and the depth would never reach 0.
    if (e.fontDepth != 0) {
        ShowMessageCode(201, BlankPadInt(e.fontDepth, 3) + " savefontc<>0 prexit");
        while (e.fontDepth > 0) PopFont();
    }
    if (e.docOpen && e.canvas) e.canvas->Abort();  // never left half open
    e.docOpen = false;
    e.canvas.reset();
    e.running = false;
    e.fontDepth = 0;
}

// False while no job runs: the e-mail dialog polls it outside any print job.
bool PrintAborted() { return E().running && E().aborted; }

// Cancels the output but not the job: running stays true and the canvas stays alive until
// printerexit. Clearing docOpen keeps printerexit from aborting the document a second time.
void PrintAbort() {
    Engine& e = E();
    if (!e.running || e.aborted) return;
    e.aborted = true;
    if (e.canvas && e.docOpen) e.canvas->Abort();
    e.docOpen = false;
}

bool PrinterPrinting() { return E().running; }
// The engine keeps ownership; the pointer is good until printerexit or until a new printerinit
// ends the job.
PrintCanvas* PrintCanvasPtr() { return E().running ? E().canvas.get() : nullptr; }
bool PrintCanvasHasDevice() { return E().running && E().canvas && E().canvas->HasDevice(); }

void PrintBeginDoc() {
    Engine& e = E();
    if (!e.running || !e.canvas || e.docOpen) return;
    e.docOpen = e.canvas->BeginDoc();
}

void PrintEndDoc() {
    Engine& e = E();
    if (!Drawing() || !e.docOpen) return;
    // Cleared before the call, so a failed EndDoc is not followed by an Abort in printerexit.
    e.docOpen = false;
    if (!e.canvas->EndDoc()) {
        e.aborted = true;
        ShowMessagePlain(201, Ansi("Utskriften kunde inte avslutas: ") + e.st.jobTitle);
    }
}

void PrintNewPage() {
    Engine& e = E();
    if (!Drawing()) return;
    // A page that cannot be started cancels the whole job, and pagesStarted does not count it.
    if (!e.canvas->NewPage()) {
        PrintAbort();
        return;
    }
    ++e.pagesStarted;
    PrinterRefresh();
}

void PrinterRefresh() {
    // The canvas asks the system for its printer when it is made; nothing is cached here.
}

void SetPrintTitle(std::string_view text) {
    if (E().running && E().canvas) E().canvas->SetTitle(text);
}

int PrinterPageWidth() { return Drawing() ? E().canvas->PageWidth() : 0; }
int PrinterPageHeight() { return Drawing() ? E().canvas->PageHeight() : 0; }
// The gap is derived from the right margin and equals it when there is one column, so the margin
// is not subtracted separately.
int PrintAreaWidth() { return PrinterPageWidth() - E().st.leftMargin - E().st.columnGap; }
int PrintAreaHeight() { return PrinterPageHeight() - E().st.topMargin - E().st.bottomMargin; }

// --- cursor and drawing ---

void PrintMoveTo(int x, int y) {
    if (!Drawing()) return;
    E().pen = {x, y};
}

// The pen ends at the line's end, so calls can be chained; a width of 0 or less draws nothing and
// leaves the pen alone.
void PrintLineTo(int x, int y, int width) {
    if (!Drawing() || width <= 0) return;
    Engine& e = E();
    e.canvas->DrawLine(e.pen.x, e.pen.y, x, y, width);
    e.pen = {x, y};
}

void PrintTextOut(int x, int y, std::string_view text) {
    if (!Drawing()) return;
    Engine& e = E();
    e.canvas->DrawText(x, y, text);
    e.pen = {x + e.canvas->TextWidth(text), y};
    // Collects the tallest ascent and descent since the mark, for UnderlineFromMark to place its
    // line below mixed font sizes.
    if (e.underlineMarked) {
        e.underlineAscent = std::max(e.underlineAscent, e.st.metrics.ascent);
        e.underlineDescent = std::max(e.underlineDescent, e.st.metrics.descent);
        e.underlineText = true;
    }
}

PrintPoint PrintPenPos() { return Drawing() ? E().pen : PrintPoint{}; }
int PrintPenX() { return PrintPenPos().x; }
int PrintPenY() { return PrintPenPos().y; }

int PrintTextWidth(std::string_view text) {
    if (!Drawing()) return 0;
    // Limited before the cast, so a very wide text gives 32767 instead of wrapping to a negative
    // width.
    return static_cast<short>(std::min(E().canvas->TextWidth(text), 32767));
}

void PrintTabUnits(int x) {
    if (!Drawing()) return;
    ReportState& s = E().st;
    // Zero or more is a distance from the column's start; a negative value moves right from the
    // cursor, so -20 at 500 gives 520.
    if (x >= 0) s.cursorX = PrintColumnStart(s.currentColumn) + x;
    else s.cursorX = s.cursorX - x;
    PrintMoveTo(s.cursorX, s.cursorY);
}

void PrintTab(int n) { PrintTabUnits(n * E().st.metrics.avgCharWidth); }

// x counts average characters and y lines of the current font. Values from 0 up are measured from
// the column's start and the top margin, negative ones move right or down from the cursor. With
// top margin 100 and step 40, y = 2 gives 180, and then y = -1 gives 220.
void PrintGoto(int x, double y) {
    if (!Drawing()) return;
    ReportState& s = E().st;
    const int step = LineStep();
    if (x >= 0) s.cursorX = PrintColumnStart(s.currentColumn) + x * s.metrics.avgCharWidth;
    else s.cursorX = s.cursorX - x * s.metrics.avgCharWidth;
    if (y >= 0) s.cursorY = RoundInt(s.topMargin + y * step);
    else s.cursorY = RoundInt(s.cursorY - y * step);
    PrintMoveTo(s.cursorX, s.cursorY);
}

void PrintText(std::string_view text) {
    if (!Drawing()) return;
    ReportState& s = E().st;
    PrintTextOut(s.cursorX, s.cursorY, text);
    // The cursor follows the pen, so the next PrintText continues on the same line.
    s.cursorX = E().pen.x;
    s.cursorY = E().pen.y;
}

void PrintLine(std::string_view text) {
    PrintText(text);
    // One line down and one character in from the column's start, with the step of the font
    // selected now.
    PrintGoto(1, -1);
    ProcessEvents();
}

void PrintRule() {
    if (!Drawing()) return;
    Engine& e = E();
    ReportState& s = e.st;
    PushFont('S');
    const int start = PrintColumnStart(s.currentColumn);
    PrintMoveTo(start + PrintColumnWidth() - 1, s.cursorY);
    PrintLineTo(start + 1, s.cursorY, 2);
    s.cursorY += s.metrics.descent;
    // The rule's height is added directly, without a break test, so the caller must have left room
    // for it.
    s.usedHeight += s.metrics.descent;
    PrintTab(1);
    PopFont();
    // Repeated because a character of the restored font has another width than one of the small
    // font.
    PrintTab(1);
}

void PrintTitle(std::string_view text) {
    PushFont('B');
    // Called after the push so that the line is measured in the big font; the blank line below is
    // measured in the restored one. A 10-character title in a column of 40 starts at character 15.
    NeedLines("", 1);
    // A title wider than the column starts at the column's start.
    PrintTab(std::max(0, (PrintColumnChars() - static_cast<int>(text.size())) / 2));
    PrintLine(text);
    PopFont();
    NeedLines("", 1);
    PrintLine("");
}

int PrintColumnWidth() { return E().st.pageWidth / std::max(1, E().st.columnCount); }

int PrintColumnChars() {
    const int cw = E().st.metrics.avgCharWidth;
    return cw > 0 ? PrintColumnWidth() / cw : 0;
}

void PushPrintPos() {
    Engine& e = E();
    ++e.posDepth;
    // Positions beyond the stack's size are counted but not kept, and their pop leaves the pen
    // where it is. Only the pen is saved, not the cursor.
    if (e.posDepth <= PosStackSize) e.posStack[e.posDepth - 1] = e.pen;
}

void PopPrintPos() {
    Engine& e = E();
    if (e.posDepth >= 1 && e.posDepth <= PosStackSize) PrintMoveTo(e.posStack[e.posDepth - 1].x, e.posStack[e.posDepth - 1].y);
    if (e.posDepth > 0) --e.posDepth;
}

void MarkUnderlineStart() {
    Engine& e = E();
    e.underlineMark = e.pen;
    if (!Drawing()) return;
    e.underlineMarked = true;
    e.underlinePage = e.pagesStarted;
    e.underlineColumn = e.st.currentColumn;
    e.underlineAscent = e.underlineDescent = 0;
    e.underlineText = false;
}

void UnderlineFromMark() {
    Engine& e = E();
    if (!Drawing()) return;
    const PrintPoint from = e.underlineMark, to = e.pen;
    // A mark left behind on an earlier page or column has nothing under it here.
    if (e.underlineMarked && e.underlinePage == e.pagesStarted && e.underlineColumn == e.st.currentColumn &&
        to.x > from.x) {
        // Below the baseline of the tallest text since the mark (a total in the
        // big font after a label in the medium one), a third of its descent
        // down: clear of the letters, inside the line, not into the next one.
        int ascent = e.underlineAscent, descent = e.underlineDescent;
        // With no text since the mark, the current font decides the height.
        if (!e.underlineText) {
            ascent = e.st.metrics.ascent;
            descent = e.st.metrics.descent;
        }
        // A mark at y 200 with ascent 30 and descent 9 gives a line at 233; a tiny descent still
        // puts it 1 below the baseline.
        const int y = from.y + ascent + std::max(1, descent / 3);
        // The thinnest line the engine draws, as the page footer's.
        e.canvas->DrawLine(from.x, y, to.x, y, 1);
    }
    // The pen returns to the mark's height at the end of the text, whether or not a line was
    // drawn.
    PrintMoveTo(to.x, from.y);
}

// --- fonts ---

void PushFont(char code) {
    Engine& e = E();
    if (!e.running) return;
    ++e.fontDepth;
    if (e.fontDepth <= FontStackSize) e.fontStack[e.fontDepth - 1] = {e.font, code};
    const ReportState& s = e.st;
    CanvasFont f;
    switch (code) {
    case 'B': f = s.big; break;
    case 'N': case '?': f = s.medium; break;
    case 'S': f = s.small; break;
    case 'b': f = HalfSize(s.big); break;
    case 'n': f = HalfSize(s.medium); break;
    case 's': f = HalfSize(s.small); break;
    default: f.platformDefault = true; break;
    }
    SelectFont(f);
}

void PopFont() {
    Engine& e = E();
    if (!e.running || e.fontDepth <= 0) return;
    // A level that was too deep to be saved keeps the font selected now.
    if (e.fontDepth <= FontStackSize) SelectFont(e.fontStack[e.fontDepth - 1].font);
    --e.fontDepth;
}

int PrintFontDepth() { return E().fontDepth; }

// --- lines, columns and pages ---

void NeedLines(std::string_view heading, double n) {
    Engine& e = E();
    if (!Drawing()) return;
    const double need = n * LineStep();
    const double reserve = 3.0 * e.smallStep;
    // The reserve is the footer's three small lines. With page height 1000, step 40 and small step
    // 30, two lines need 80 + 90, so a break comes from a used height of 829.
    if (e.st.usedHeight + need + reserve >= e.st.pageHeight - 1 && MayBreak()) {
        NextColumnOrPage(false, 1, heading);
    }
    e.st.usedHeight += need;
    // A request for 0 lines leaves the column fresh, so it cannot set off a break of an empty
    // column.
    if (e.st.usedHeight > e.freshTop) e.freshColumn = false;
}

// Tests without reserving: unless it breaks, usedHeight is unchanged and the caller still has to
// count its lines. The result tells whether there was room before the break, so it is false even
// when force has just made room.
bool RoomForLines(bool force, double n) {
    Engine& e = E();
    if (!Drawing()) return true;  // nothing is drawn, so nothing needs a break
    const double need = n * LineStep();
    const double reserve = 3.0 * e.smallStep;
    const bool room = e.st.pageHeight - 1 > e.st.usedHeight + need + reserve;
    if (force && !room && MayBreak()) {
        const int descent = e.st.metrics.descent;
        NextColumnOrPage(false, 1, "");
        // Replaces the height counted for the new column or page top; MarkFresh must follow so
        // that freshTop agrees with it.
        e.st.usedHeight = 2.0 * e.smallStep + descent;
        MarkFresh();
    }
    return room;
}

void NextColumnOrPage(bool noFooter, int continueJob, std::string_view heading) {
    Engine& e = E();
    ReportState& s = e.st;
    // Raised before PrintGoto, which takes its horizontal start from the current column.
    ++s.currentColumn;
    if (s.currentColumn > s.columnCount) {
        s.currentColumn = 1;
        PageFooter(noFooter, continueJob, heading);
        return;
    }
    PrintGoto(0, 0);
    s.usedHeight = 0;
    // Needed before NeedLines: a column not yet marked fresh could break again from inside this
    // break, without end.
    MarkFresh();
    NeedLines("", 2);
    PrintLine("");
    PrintLine("");
    // The two blank lines now count as the column's empty state, so they alone do not permit
    // another break.
    MarkFresh();
}

// Ends a page. A positive continueJob starts a new page with a continuation heading unless
// noFooter is set, 0 ends the document, and a negative value starts a new page without a heading.
// After an abort the drawing is skipped, but fonts and counts are still handled.
void PageFooter(bool noFooter, int continueJob, std::string_view heading) {
    Engine& e = E();
    if (!e.running) return;
    ReportState& s = e.st;
    PushFont('S');
    const int step = LineStep();
    const int y = s.pageHeight + s.topMargin - 3 * step;
    if (!noFooter && Drawing()) {
        PrintMoveTo(s.leftMargin + s.pageWidth - 1, y);
        PrintLineTo(s.leftMargin + 1, y, 1);
        std::string one;
        if (!heading.empty()) one += "\"" + std::string(heading) + "\" ";
        if (continueJob > 0) one += "forts... ";
        NowText();
        const std::string two = e.page.footer + " " + DateTimeText(21);
        PrintTextOut(s.leftMargin + (s.pageWidth - PrintTextWidth(one)) / 2, y + step, one);
        PrintTextOut(s.leftMargin + (s.pageWidth - PrintTextWidth(two)) / 2, y + 2 * step, two);
    }
    PopFont();
    // Takes off the base font that StartReportSection pushed; on a continued page it stays.
    if (continueJob <= 0) PopFont();
    if (continueJob == 0) {
        PrintEndDoc();
        return;
    }
    PrintNewPage();
    // The heading is printed in the small font, and both branches below pop it again.
    if (continueJob > 0) PushFont('S');
    s.usedHeight = 0;
    // Keeps the heading's own NeedLines from breaking the new page.
    MarkFresh();
    ++s.sheetCount;
    ++s.pageNumber;
    ShowSheetCount();
    if (continueJob > 0 && !noFooter) {
        PrintGoto(0, 0);
        NeedLines("", 2);
        std::string head = "forts.. ";
        if (!heading.empty()) head += "\"" + std::string(heading) + "\"";
        head += " sida: " + BlankPadInt(s.pageNumber, 3);
        PrintTab(std::max(0, (PrintColumnChars() - static_cast<int>(head.size())) / 2));
        PrintLine(head);
        PrintRule();
        PrintLine("");
        PopFont();
        // Done after the pop, so the indent uses the character width of the font the caller goes
        // on with.
        PrintTab(1);
    } else if (continueJob > 0) {
        PopFont();
    }
    // The heading's height becomes the new starting point; without this, a page too small for the
    // next lines would break again and again.
    MarkFresh();
}

// --- pictures and progress ---

static void TellPictureNotLoaded(std::string_view path) {
    ShowMessagePlain(1, "kan ej ladda filen \"" + PathForDisplay(path) + "\"");
}

void PrintReportPictures() {
    Engine& e = E();
    if (!Drawing()) return;
    ReportState& s = e.st;
    // Starts a row at the right edge of the first column; pictureBottom keeps the height it has.
    s.pictureX = s.leftMargin + s.pageWidth / s.columnCount;
    s.pictureRowHeight = 0;
    for (int k = 0; k < 5 && !PrintAborted(); ++k) {
        const ReportPicture& p = e.page.pictures[static_cast<std::size_t>(k)];
        if (!p.active) continue;
        CanvasPicture picture;
        int w = 0, h = 0;
        if (FileExists(p.path)) {
            picture.file = p.path;
            ShowPrintStatus5(PathForDisplay(p.path).substr(0, 128));
        }
        // A file that is missing, or that cannot be read, gives the slot's own
        // picture; one that is there but does not load is told.
        if (picture.file.empty() || !e.canvas->PictureSize(picture, w, h)) {
            if (!picture.file.empty()) TellPictureNotLoaded(p.path);
            picture = CanvasPicture{"", k};
            ShowPrintStatus5("PrBildres" + std::to_string(k));
        }
        // Kept within 1 to 9, so the divisor cannot be zero or shrink the picture without limit.
        PrintPicture(picture, std::clamp(p.divisor, 1, 9));
    }
}

bool PrintPictureFile(int left, int top, int right, int bottom, std::string_view path) {
    if (!Drawing()) return false;
    // The index -1 names no slot: a file that fails here is told and gives false, with no
    // replacement picture.
    const CanvasPicture picture{std::string(path), -1};
    int w = 0, h = 0;
    if (!FileExists(picture.file) || !E().canvas->PictureSize(picture, w, h)) {
        TellPictureNotLoaded(path);
        return false;
    }
    E().canvas->DrawPicture(picture, left, top, right, bottom);
    return true;
}

void ShowPrintProgress(int n, int total) {
    Engine& e = E();
    if (!e.progress) return;
    // 30 of 120 gives 25. Without a positive total, n itself is passed on as the percentage.
    const int percent = total > 0 ? RoundInt(static_cast<double>(n) / total * 100.0) : n;
    e.progress->SetCount(BlankPadInt(n, 5), "[" + BlankPadInt(total, 5) + "]", percent);
    e.progress->ProcessEvents();
}

// The text is dropped when there is no progress window, as before printerinit makes one and after
// printerexit.
static void Status(int line, std::string_view text) {
    if (E().progress) E().progress->SetStatus(line, text);
}
void ShowPrintStatus1(std::string_view text) { Status(1, text); }
void ShowPrintStatus2(std::string_view text) { Status(2, text); }
void ShowPrintStatus3(std::string_view text) { Status(3, text); }
void ShowPrintStatus4(std::string_view text) { Status(4, text); }
void ShowPrintStatus5(std::string_view text) { Status(5, text); }

void ShowSheetCount() {
    // Starts at 1 for the job and grows with each new page in PageFooter.
    if (E().progress) E().progress->SetSheets(BlankPadInt(E().st.sheetCount, 3));
}
