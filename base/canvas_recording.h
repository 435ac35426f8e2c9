#pragma once
// A print canvas that records what is drawn, with fixed metrics, for tests of
// the layouts that draw on it: a font of p points is 10p units high (ascent 8p,
// descent 2p, external leading p) and every character is 5p units wide. A
// text in a rectangle is one TextBox op with its lines as the shared wrap rule
// (CanvasTextLines) breaks them at those widths.
#include <map>
#include <string>
#include <vector>

#include "base/canvas.h"

struct CanvasOp {
    enum Kind { Text, Line, Frame, Picture, NewPage, TextBox } kind = Text;
    int page = 1;
    int x = 0, y = 0, x2 = 0, y2 = 0;
    int width = 0;        // pen width of a line
    std::string text;     // drawn text, or the picture's file
    int slot = -1;        // the picture's built-in slot
    CanvasFont font;      // font of a text
    // A TextBox: its rectangle (x, y, x2, y2), flags and lines.
    unsigned flags = 0;
    std::vector<std::string> lines;
};

class RecordingCanvas : public PrintCanvas {
public:
    RecordingCanvas(int pageWidth = 4000, int pageHeight = 5600, int resolution = 600);

    // Settings a test may change before the job starts.
    int pageWidth, pageHeight, resolutionX, resolutionY;
    bool failBegin = false;     // BeginDoc gives no device
    bool failEnd = false;       // EndDoc reports a failure
    bool failMetrics = false;   // Metrics is unavailable
    std::string description = "Testskrivare,testdriver,LPT1:";
    // Picture sizes by file; the built-in slots are 300 x 200.
    std::map<std::string, std::pair<int, int>> pictureFiles;

    // What happened.
    std::string title;
    bool begun = false, ended = false, aborted = false;
    int pages = 0;
    std::vector<CanvasOp> ops;
    CanvasFont font;

    // Texts drawn (a TextBox's whole text), in order, optionally only those of one page.
    std::vector<std::string> Texts(int page = 0) const;
    // The first text op that contains the piece, or nullptr.
    const CanvasOp* FindText(const std::string& piece) const;

    std::string Description() const override { return description; }
    void SetTitle(std::string_view t) override { title = std::string(t); }
    bool BeginDoc() override;
    bool HasDevice() const override { return begun && !ended && !aborted; }
    bool NewPage() override;
    bool EndDoc() override;
    void Abort() override { aborted = true; }
    int PageWidth() const override { return pageWidth; }
    int PageHeight() const override { return pageHeight; }
    int ResolutionX() const override { return resolutionX; }
    int ResolutionY() const override { return resolutionY; }
    void SetFont(const CanvasFont& f) override { font = f; }
    bool Metrics(CanvasMetrics& out) const override;
    int TextWidth(std::string_view text) const override;
    void DrawText(int x, int y, std::string_view text) override;
    void DrawLine(int x1, int y1, int x2, int y2, int width) override;
    void DrawFrame(int left, int top, int right, int bottom) override;
    bool PictureSize(const CanvasPicture& picture, int& width, int& height) override;
    void DrawPicture(const CanvasPicture& picture, int left, int top, int right, int bottom) override;
    void DrawTextBox(const CanvasRect& rect, std::string_view text, unsigned flags) override;

private:
    int Points() const;
};
