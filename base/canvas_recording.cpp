/*
 * Stands in for a printer by appending one CanvasOp to ops for a NewPage or drawing call, stamped
 * with the page current at that moment. BeginDoc, EndDoc and Abort set the flags that together
 * decide HasDevice, and the fail flags make single steps refuse. Widths and heights follow from
 * the font size alone, so a layout gives exact, repeatable numbers. Texts and FindText search the
 * recorded ops afterwards.
 */
#include "base/canvas_recording.h"

RecordingCanvas::RecordingCanvas(int w, int h, int resolution)
    : pageWidth(w), pageHeight(h), resolutionX(resolution), resolutionY(resolution) {}

// A point size below 1 counts as 1, so metrics stay above zero; the platform default font counts
// as 10 whatever its pointSize.
int RecordingCanvas::Points() const {
    if (font.platformDefault) return 10;
    return font.pointSize > 0 ? font.pointSize : 1;
}

bool RecordingCanvas::BeginDoc() {
    if (failBegin) return false;
    begun = true;
    // The first page gets no NewPage op; the first such op carries page 2.
    pages = 1;
    return true;
}

bool RecordingCanvas::NewPage() {
    if (!HasDevice()) return false;
    ++pages;
    CanvasOp op;
    op.kind = CanvasOp::NewPage;
    op.page = pages;
    ops.push_back(op);
    return true;
}

bool RecordingCanvas::EndDoc() {
    if (!HasDevice()) return false;
    // The job counts as ended even when failEnd makes the result false, so HasDevice is false
    // either way.
    ended = true;
    return !failEnd;
}

bool RecordingCanvas::Metrics(CanvasMetrics& out) const {
    if (failMetrics) return false;
    const int p = Points();
    // A 12-point font gives height 120, ascent 96, descent 24, external leading 12 and average
    // width 60.
    out.height = 10 * p;
    out.ascent = 8 * p;
    out.descent = 2 * p;
    out.externalLeading = p;
    out.avgCharWidth = 5 * p;
    return true;
}

int RecordingCanvas::TextWidth(std::string_view text) const {
    // One byte is one character, so "abc" at 10 points is 3 * 5 * 10 = 150 units.
    return static_cast<int>(text.size()) * 5 * Points();
}

void RecordingCanvas::DrawText(int x, int y, std::string_view text) {
    CanvasOp op;
    op.kind = CanvasOp::Text;
    op.page = pages;
    op.x = x;
    op.y = y;
    op.text = std::string(text);
    op.font = font;
    ops.push_back(op);
}

void RecordingCanvas::DrawLine(int x1, int y1, int x2, int y2, int width) {
    CanvasOp op;
    op.kind = CanvasOp::Line;
    op.page = pages;
    op.x = x1;
    op.y = y1;
    op.x2 = x2;
    op.y2 = y2;
    op.width = width;
    ops.push_back(op);
}

void RecordingCanvas::DrawFrame(int left, int top, int right, int bottom) {
    CanvasOp op;
    op.kind = CanvasOp::Frame;
    op.page = pages;
    op.x = left;
    op.y = top;
    op.x2 = right;
    op.y2 = bottom;
    ops.push_back(op);
}

bool RecordingCanvas::PictureSize(const CanvasPicture& picture, int& width, int& height) {
    if (picture.file.empty()) {
        if (picture.slot < 0 || picture.slot > 4) return false;
        width = 300;
        height = 200;
        return true;
    }
    // A file not listed in pictureFiles counts as one that cannot be loaded.
    const auto it = pictureFiles.find(picture.file);
    if (it == pictureFiles.end()) return false;
    width = it->second.first;
    height = it->second.second;
    return true;
}

void RecordingCanvas::DrawPicture(const CanvasPicture& picture, int left, int top, int right, int bottom) {
    CanvasOp op;
    op.kind = CanvasOp::Picture;
    op.page = pages;
    op.x = left;
    op.y = top;
    op.x2 = right;
    op.y2 = bottom;
    op.text = picture.file;
    op.slot = picture.slot;
    ops.push_back(op);
}

void RecordingCanvas::DrawTextBox(const CanvasRect& rect, std::string_view text, unsigned flags) {
    CanvasOp op;
    op.kind = CanvasOp::TextBox;
    op.page = pages;
    op.x = rect.left;
    op.y = rect.top;
    op.x2 = rect.right;
    op.y2 = rect.bottom;
    op.text = std::string(text);
    op.font = font;
    op.flags = flags;
    // Lines are broken with the font of this moment. The base version would have recorded a
    // separate Text op for each line instead.
    op.lines = CanvasTextLines(*this, text, rect.right - rect.left, flags);
    ops.push_back(op);
}

static bool IsText(const CanvasOp& op) { return op.kind == CanvasOp::Text || op.kind == CanvasOp::TextBox; }

std::vector<std::string> RecordingCanvas::Texts(int page) const {
    std::vector<std::string> out;
    for (const auto& op : ops)
        if (IsText(op) && (page == 0 || op.page == page)) out.push_back(op.text);
    return out;
}

// The pointer goes into ops, so a later drawing call may invalidate it.
const CanvasOp* RecordingCanvas::FindText(const std::string& piece) const {
    for (const auto& op : ops)
        if (IsText(op) && op.text.find(piece) != std::string::npos) return &op;
    return nullptr;
}
