#pragma once
// The print canvas under the report engine: one print job on one device,
// drawn in device units. The program's canvas is a QPainter on a QPrinter
// (base/ui/qt_canvas.h); tests use RecordingCanvas (base/canvas_recording.h).
// Texts are Windows-1252 bytes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct CanvasFont {
    std::string face;            // Windows-1252; ignored when platformDefault
    int pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int pitch = 0;               // 0 default, 1 variable, 2 fixed
    int charset = 0;
    std::uint32_t color = 0;     // 0x00BBGGRR
    bool platformDefault = false;  // the platform's default font

    friend bool operator==(const CanvasFont&, const CanvasFont&) = default;
};

// Metrics of the current font in device units.
struct CanvasMetrics {
    int height = 0;            // ascent + descent
    int ascent = 0;
    int descent = 0;
    int externalLeading = 0;
    int avgCharWidth = 0;
};

// A picture to draw: a file (a path in the local file-name encoding), or,
// when file is empty, the built-in picture of a slot (0..4).
struct CanvasPicture {
    std::string file;
    int slot = -1;
};

// A rectangle in device units (y grows downward).
struct CanvasRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const CanvasRect&, const CanvasRect&) = default;
};

// How a text is laid out in a rectangle (flags may be or-ed).
enum CanvasTextFlag : unsigned {
    TextAlignLeft = 0,
    TextAlignRight = 1,
    TextAlignCenter = 2,
    TextWordWrap = 4,         // a line breaks between words at the rectangle's width
    TextExternalLeading = 8,  // the line step adds the font's external leading
};

class PrintCanvas;

// The lines of a text as it stands in a rectangle `width` wide. CR LF, a lone
// CR and a lone LF each end a line; a break at the very end starts no further
// line. With TextWordWrap a line wider than `width` breaks at the last blank
// that keeps it inside (the blanks at the break are dropped); a word wider
// than `width` stands alone on its line, whole.
std::vector<std::string> CanvasTextLines(const PrintCanvas& canvas, std::string_view text, int width, unsigned flags);

class PrintCanvas {
public:
    virtual ~PrintCanvas() = default;

    // The printer as the progress window shows it (device, driver, port).
    virtual std::string Description() const = 0;
    // The job title; takes effect when set before BeginDoc.
    virtual void SetTitle(std::string_view title) = 0;
    // Starts the job; false when the device cannot be had. The first page is open afterwards.
    virtual bool BeginDoc() = 0;
    // Whether the job has a drawing surface (after a successful BeginDoc, before the end).
    virtual bool HasDevice() const = 0;
    virtual bool NewPage() = 0;
    // Ends the job; false when the output could not be finished.
    virtual bool EndDoc() = 0;
    // Throws the job away: nothing more is drawn and no partial output stays.
    virtual void Abort() = 0;

    // Printable size of the page and resolution in dots per inch (0 or less: unknown).
    virtual int PageWidth() const = 0;
    virtual int PageHeight() const = 0;
    virtual int ResolutionX() const = 0;
    virtual int ResolutionY() const = 0;

    virtual void SetFont(const CanvasFont& font) = 0;
    virtual bool Metrics(CanvasMetrics& out) const = 0;
    virtual int TextWidth(std::string_view text) const = 0;
    // Draws the text with its top at y (the top of the font's cell).
    virtual void DrawText(int x, int y, std::string_view text) = 0;
    // A solid black line of the given width.
    virtual void DrawLine(int x1, int y1, int x2, int y2, int width) = 0;
    // A frame with a black pen of width 1 around a white area.
    virtual void DrawFrame(int left, int top, int right, int bottom) = 0;
    // Size of a picture in its own pixels; false when it cannot be loaded.
    virtual bool PictureSize(const CanvasPicture& picture, int& width, int& height) = 0;
    // Stretches the picture into the rectangle.
    virtual void DrawPicture(const CanvasPicture& picture, int left, int top, int right, int bottom) = 0;

    // Text in a rectangle (CanvasTextLines), in the current font. Measuring
    // keeps left and top and gives right = left + the widest line and bottom =
    // top + the lines' height, as drawing would take them; drawing puts each
    // line below the last from the rectangle's top, aligned within left..right,
    // and clips nothing. A canvas may draw them its own way.
    virtual CanvasRect MeasureTextBox(const CanvasRect& rect, std::string_view text, unsigned flags) const;
    virtual void DrawTextBox(const CanvasRect& rect, std::string_view text, unsigned flags);
};
