/*
 * Lays labels out cell by cell on sheets and draws a text or a picture in each. StartLabelSheet
 * resets the job and copies the label setting, RunLabelSheet walks the cells and calls back for
 * each copy, and StopLabelSheet ends the printing and puts the setting back; they must be called
 * in that order. The position lives in one static job, so successive runs go on filling the same
 * sheet. Cells are measured in 0.1 mm with y negative downwards, and are converted to device dots
 * for measuring and drawing.
 */
#include "print/label_sheet.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "base/ask_dialogs.h"
#include "base/codepage.h"
#include "base/config.h"
#include "base/report.h"
#include "base/text.h"

namespace {

struct Job {
    LabelJobState st;
    std::unique_ptr<LabelSettingBlock> saved;  // the setting as it was at the start
};

Job& J() {
    static Job job;
    return job;
}

// Device dots per 0.1 mm; a canvas that does not know its resolution is
// taken to draw in 0.1 mm.
double DotsPer01(bool vertical) {
    const PrintCanvas* c = PrintCanvasPtr();
    const int dpi = c ? (vertical ? c->ResolutionY() : c->ResolutionX()) : 0;
    // An inch is 254 tenths of a millimetre, so 508 dpi gives 2 dots per 0.1 mm.
    return dpi > 0 ? dpi / 254.0 : 1.0;
}

bool Drawing() { return PrintCanvasPtr() != nullptr && !PrintAborted(); }

// The printable region in 0.1 mm.
std::int32_t AreaWidth01() { return Near(PrintAreaWidth() / DotsPer01(false)); }
std::int32_t AreaHeight01() { return Near(PrintAreaHeight() / DotsPer01(true)); }

void NewSheet() {
    LabelJobState& s = J().st;
    ++s.sheetNumber;
    ShowPrintStatus2("Ark nr:" + BlankPadInt(s.sheetNumber, 3));
    // The font is popped before the page break and pushed anew after it, which keeps the font
    // stack at the same depth.
    PopFont();
    PrintNewPage();
    PushFont('N');
    s.row = 1;
}

} // namespace

const LabelJobState& LabelJob() { return J().st; }

CanvasRect LabelToDevice(const LabelCell& c) {
    const double fx = DotsPer01(false), fy = DotsPer01(true);
    // The sign of y turns: at 508 dpi a top of -100 becomes device row 200. LabelFromDevice turns
    // it back.
    return {Near(c.left * fx), Near(-c.top * fy), Near(c.right * fx), Near(-c.bottom * fy)};
}

LabelCell LabelFromDevice(const CanvasRect& r) {
    const double fx = DotsPer01(false), fy = DotsPer01(true);
    return {Near(r.left / fx), -Near(r.top / fy), Near(r.right / fx), -Near(r.bottom / fy)};
}

bool StartLabelSheet(std::string_view title, WindowHandle owner) {
    Job& j = J();
    const std::string t(title.substr(0, std::min<std::size_t>(title.size(), 64)));
    j.st = LabelJobState{};
    // Dropped before the setting is tested, so that after a failed start StopLabelSheet cannot put
    // back the copy of an earlier job.
    j.saved.reset();
    if (!LabelConfig) return false;
    j.saved = std::make_unique<LabelSettingBlock>(*LabelConfig);
    // Set before the printer is started and not taken back if that fails, which is why
    // RunLabelSheet also asks PrinterPrinting.
    j.st.started = true;
    j.st.copies = LabelConfig->Etcopies();
    // The answer goes into the job only, not into the setting; below 1 it makes RunLabelSheet draw
    // nothing.
    if (j.st.copies < 1) j.st.copies = AskNumber(owner, 1, "Antal kopior:");
    // The label setting's fonts become the job's B, N and S.
    return printerinit(0, t, LabelConfig->printer, owner);
}

// The gap between labels is shared equally by both sides of a cell. With margin 100, pitch 400 and
// height 360 half the gap is 20, so row 1 runs from -120 to -480 and row 2 starts at -520.
void LabelRowEdges(int row, std::int32_t& top, std::int32_t& bottom) {
    const LabelSettingBlock& s = *LabelConfig;
    const double halfGap = (static_cast<double>(s.EtYdeln()) - s.EtYh()) / 2.0;
    const std::int64_t pitch = s.EtYdeln(), margin = s.EtYmarg();
    top = -Near(static_cast<double>(margin + (row - 1) * pitch) + halfGap);
    bottom = -Near(static_cast<double>(margin + row * pitch) - halfGap);
}

// Rows count from 1 and so do columns, but x grows to the right: margin 50, pitch 700 and width
// 660 put column 2 from 770 to 1430.
void LabelColumnEdges(int column, std::int32_t& left, std::int32_t& right) {
    const LabelSettingBlock& s = *LabelConfig;
    const double halfGap = (static_cast<double>(s.EtXdeln()) - s.EtXw()) / 2.0;
    const std::int64_t pitch = s.EtXdeln(), margin = s.EtXmarg();
    left = Near(static_cast<double>(margin + (column - 1) * pitch) + halfGap);
    right = Near(static_cast<double>(margin + column * pitch) - halfGap);
}

void RunLabelSheet(LabelCellCallback callback, void* data, std::string_view text, int n) {
    Job& j = J();
    if (!j.st.started || !LabelConfig || !PrinterPrinting()) return;
    LabelJobState& s = j.st;
    const allStrng copy(text);
    // This changes the live setting; StopLabelSheet undoes it from the copy made at the start.
    if (LabelConfig->EtXn() > 8) LabelConfig->setEtXn(8);
    const int across = LabelConfig->EtXn();
    const int rows = LabelConfig->EtYn();
    bool notFitting = false;
    // Only a drawn cell counts as done, so a cell skipped for not fitting costs no copy.
    for (int done = 0; done < s.copies && !PrintAborted();) {
        ++s.column;
        // With 3 across, column 4 becomes column 1 of the next row. After a cell that did not fit,
        // the walk goes straight to a new sheet, even if rows remain, and NewSheet sets the row
        // back to 1.
        if (s.column > across || notFitting) {
            s.column = 1;
            ++s.row;
            if (s.row > rows || notFitting) NewSheet();
        }
        LabelCell cell;
        LabelRowEdges(s.row, cell.top, cell.bottom);
        LabelColumnEdges(s.column, cell.left, cell.right);
        // Only the top-left corner is tested. The first cell of a sheet is
        // used whatever the test says: a fresh sheet would not fit it better,
        // and the walk must not start sheets without end.
        const bool fits = -cell.top <= AreaHeight01() && cell.left <= AreaWidth01();
        const bool firstOfSheet = s.row == 1 && s.column == 1;
        if (!fits && !firstOfSheet) {
            notFitting = true;
            continue;
        }
        callback(data, cell, copy, n);
        notFitting = false;
        ++done;
    }
}

void StopLabelSheet() {
    Job& j = J();
    printerexit(true, 0);
    if (j.saved && LabelConfig) *LabelConfig = *j.saved;
    // Comes after the restore, since the saved copy may itself hold a count below 1; a 0 leaves
    // here as 1.
    if (LabelConfig && LabelConfig->Etcopies() < 1) LabelConfig->setEtcopies(1);
    // Without the copy, a second stop cannot overwrite later changes to the setting.
    j.saved.reset();
    j.st.started = false;
}

void FirstLabelLine(IsamKeyStr& key, std::string_view text, std::string& line) {
    const std::size_t end = text.find("\r\n");
    // Without a CR LF, find gives npos and the whole text is the line. A lone CR or LF does not
    // end it.
    line = std::string(text.substr(0, std::min(end, text.size())));
    if (line.size() > 255) line.resize(255);
    key = IsamKeyStr(line);
}

bool PictureLabelFile(std::string_view text, std::string& file) {
    IsamKeyStr key;
    std::string line;
    FirstLabelLine(key, text, line);
    // The word is found in either case and anywhere in the line, and what stands before it is
    // dropped: "bitmap/x/a.png" gives "/x/a.png". The position is used on the original line to
    // keep the path's case, so UpCaseStr must not change the length.
    const std::size_t at = UpCaseStr(line).find("BITMAP");
    if (at == std::string::npos) {
        file = line;
        return false;
    }
    file = line.substr(at + 6);
    return true;
}

void CountLabel() {
    LabelJobState& s = J().st;
    ++s.labelCount;
    ShowPrintStatus3("Antal :" + BlankPadInt(s.labelCount, 3));
}

bool PrintLabelPicture(const LabelCell& cell, std::string_view file) {
    // Label texts are Windows-1252; the file system's names are UTF-8.
    const CanvasRect r = LabelToDevice(cell);
    return PrintPictureFile(r.left, r.top, r.right, r.bottom, AnsiToUtf8(file));
}

// Tries the six fonts in order and draws with the first whose measured text stays inside the box;
// the last is used even when the text is too large, from the box's own corner. Each push has its
// pop on both ways out of the round.
void FitLabelText(const LabelCell& box, std::string_view text, unsigned flags, bool watchAbort) {
    if (text.empty()) return;
    PrintCanvas* canvas = PrintCanvasPtr();
    if (!canvas) return;
    static constexpr char Fonts[] = {'B', 'N', 'S', 'b', 'n', 's'};
    // Starting from the box means that an abort before the first measurement counts as fitting;
    // the loop then ends at once and Drawing() keeps the text off the page.
    LabelCell measured = box;
    for (std::size_t i = 0; i < sizeof Fonts; ++i) {
        PushFont(Fonts[i]);
        if (!(watchAbort && PrintAborted())) {
            measured = LabelFromDevice(canvas->MeasureTextBox(LabelToDevice(measured), text, flags));
        }
        // As y is negative downwards, a bottom of -400 fits a box ending at -480, and -500 does
        // not.
        const bool fits = measured.right <= box.right && measured.bottom >= box.bottom;
        const bool last = i + 1 == sizeof Fonts;
        if (fits || last) {
            LabelCell at = box;
            if (fits) {
                // Half the room left over goes before the text: a box ending at 700 and a text
                // ending at 600 move left by 50. Downwards, -480 against -400 moves top by -40.
                at.left += Near((box.right - measured.right) / 2.0);
                at.top += Near((box.bottom - measured.bottom) / 2.0);
            }
            if (Drawing()) canvas->DrawTextBox(LabelToDevice(at), text, flags);
            PopFont();
            return;
        }
        PopFont();
    }
}

void PrintLabel(void* data, const LabelCell& cell, const allStrng& /*text*/, int /*n*/) {
    if (!data) return;
    const std::string& whole = *static_cast<const std::string*>(data);
    // The cut precedes the search for a picture, so the line shown and the path come from the same
    // 255 bytes at most.
    const std::string label = whole.substr(0, std::min<std::size_t>(whole.size(), 255));
    IsamKeyStr key;
    std::string line;
    FirstLabelLine(key, label, line);
    ShowPrintStatus1(line);
    std::string file;
    if (PictureLabelFile(label, file)) {
        // A picture that does not load is counted all the same; its message
        // stands in the message line and the run goes on.
        PrintLabelPicture(cell, file);
        CountLabel();
        return;
    }
    // Counted before drawing, so a label is counted even if an abort then keeps its text from
    // being drawn.
    CountLabel();
    FitLabelText(cell, label, TextAlignLeft | TextWordWrap | TextExternalLeading, true);
}
