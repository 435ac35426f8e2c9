/*
 * Prints text lines one after another as a single job on a canvas of its own, kept in one shared
 * state between calls. The state takes the canvas only once its document has begun, so a held
 * canvas is the sign of an open list, and lines that come without one are dropped. Each line moves
 * the print position down and may open a new page; ending the list takes the canvas out and closes
 * the document.
 */
#include "base/report_loglist.h"

#include <algorithm>
#include <memory>

#include "base/canvas.h"
#include "base/codepage.h"
#include "base/messages.h"
#include "base/report.h"

namespace {

struct LogList {
    std::unique_ptr<PrintCanvas> canvas;
    int left = 0;
    int lineHeight = 0;
    int y = 0;
    int bottom = 0;
};

LogList& L() {
    static LogList list;
    return list;
}

} // namespace

bool LogListStarted() { return L().canvas != nullptr; }

void LogListBegin(std::string_view title) {
    LogList& l = L();
    if (l.canvas) LogListEnd();
    const ReportServices& s = CurrentReportServices();
    if (!s.makeCanvas) return;
    std::unique_ptr<PrintCanvas> canvas = s.makeCanvas(ReportPrinter{}, ReportJobInfo{std::string(title), NoWindow});  // the default printer
    if (!canvas) return;
    CanvasFont font;
    font.face = "Courier New";
    font.pointSize = 10;
    font.bold = true;
    font.pitch = 2;
    canvas->SetTitle(title);
    if (!canvas->BeginDoc()) return;
    canvas->SetFont(font);
    CanvasMetrics m;
    if (!canvas->Metrics(m)) m.height = 1;
    l.left = canvas->TextWidth("WWWWWW");
    // Spacing is 1.2 times the font height in whole units, so 40 gives 48; the floor of 1 keeps
    // the position moving.
    l.lineHeight = std::max(1, m.height * 6 / 5);
    l.y = 2 * l.lineHeight;
    l.bottom = canvas->PageHeight() - 2 * l.lineHeight;
    l.canvas = std::move(canvas);
}

void LogListLine(std::string_view text) {
    LogList& l = L();
    if (!l.canvas) return;
    l.canvas->DrawText(l.left, l.y, text);
    l.y += l.lineHeight;
    if (l.y > l.bottom) {
        // The same job goes on, so every page is on the same paper and, without
        // a printer, in the same file.
        if (!l.canvas->NewPage()) {
            ShowMessagePlain(201, Ansi("Utskriften av logglistan kunde inte fortsätta på en ny sida"));
            l.canvas->Abort();
            l.canvas.reset();
            return;
        }
        l.y = 2 * l.lineHeight;
    }
}

void LogListEnd() {
    LogList& l = L();
    if (!l.canvas) return;
    // Moved out first, so the list already counts as ended while EndDoc runs and the message is
    // shown.
    std::unique_ptr<PrintCanvas> canvas = std::move(l.canvas);
    if (!canvas->EndDoc()) ShowMessagePlain(201, "Utskriften av logglistan kunde inte avslutas");
}

std::string LogListEnsure(std::string_view text) {
    if (!L().canvas) LogListBegin("logglista");
    return std::string(text);
}
