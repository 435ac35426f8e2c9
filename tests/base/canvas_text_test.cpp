// Text in a rectangle: the line rule (line breaks, word wrap) and the
// measuring and drawing of the default canvas, on the recording canvas's fixed
// metrics (a font of p points: 5p per character, 10p high, leading p).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/canvas.h"
#include "base/canvas_recording.h"

namespace {

using Lines = std::vector<std::string>;

RecordingCanvas TenPoints() {
    RecordingCanvas c;
    CanvasFont f;
    f.face = "Arial";
    f.pointSize = 10;  // 50 per character
    c.SetFont(f);
    return c;
}

// The canvas's own drawing of a text box, through DrawText, as a canvas
// without its own DrawTextBox does it.
class LineCanvas : public RecordingCanvas {
public:
    void DrawTextBox(const CanvasRect& rect, std::string_view text, unsigned flags) override {
        PrintCanvas::DrawTextBox(rect, text, flags);
    }
};

TEST(CanvasTextLines, BreaksAndWrapping) {
    const RecordingCanvas c = TenPoints();
    struct Case {
        const char* name;
        std::string text;
        int width;
        unsigned flags;
        Lines lines;
    } cases[] = {
        {"CR LF", "Ett\r\nTvå", 1000, 0, {"Ett", "Två"}},
        {"lone CR", "Ett\rTvå\rTre", 1000, 0, {"Ett", "Två", "Tre"}},
        {"lone LF", "Ett\nTvå", 1000, 0, {"Ett", "Två"}},
        {"CR CR is an empty line", "Ett\r\rTvå", 1000, 0, {"Ett", "", "Två"}},
        {"break at the end adds no line", "Ett\r\nTvå\r\n", 1000, 0, {"Ett", "Två"}},
        {"empty text", "", 1000, 0, {}},
        {"no wrap without the flag", "aaaa bbbb cccc", 300, 0, {"aaaa bbbb cccc"}},
        {"wraps at the last blank that fits", "aaaa bbbb cccc", 500, TextWordWrap, {"aaaa bbbb", "cccc"}},
        {"exactly the width fits", "aaaa bbbb", 450, TextWordWrap, {"aaaa bbbb"}},
        {"blanks at the break are dropped", "aaaa    bbbb", 300, TextWordWrap, {"aaaa", "bbbb"}},
        {"a long word stands whole", "aa bbbbbbbbbb cc", 300, TextWordWrap, {"aa", "bbbbbbbbbb", "cc"}},
        {"leading blanks of a line stay", "  aa bb", 1000, TextWordWrap, {"  aa bb"}},
        {"trailing blanks of a wrapped line go", "aaaa bbbb   ", 300, TextWordWrap, {"aaaa", "bbbb"}},
        {"each own line wraps by itself", "aaaa bbbb\rcc", 300, TextWordWrap, {"aaaa", "bbbb", "cc"}},
    };
    for (const Case& k : cases) EXPECT_EQ(CanvasTextLines(c, k.text, k.width, k.flags), k.lines) << k.name;
}

TEST(CanvasTextBox, MeasureKeepsTheCornerAndTakesTheWidestLineAndTheLineSteps) {
    const RecordingCanvas c = TenPoints();
    const CanvasRect r{100, 200, 600, 300};
    // "aaaa bbbb" wraps in 500 (450 wide); two lines of 100, or 110 with the leading.
    EXPECT_EQ(c.MeasureTextBox(r, "aaaa bbbb cccc", TextWordWrap), (CanvasRect{100, 200, 550, 400}));
    EXPECT_EQ(c.MeasureTextBox(r, "aaaa bbbb cccc", TextWordWrap | TextExternalLeading),
              (CanvasRect{100, 200, 550, 420}));
    // Without wrapping the line runs past the rectangle, and measuring says so.
    EXPECT_EQ(c.MeasureTextBox(r, "aaaa bbbb cccc", 0), (CanvasRect{100, 200, 800, 300}));
    // Right alignment measures the same block.
    EXPECT_EQ(c.MeasureTextBox(r, "ab\r\nabcd", TextAlignRight), (CanvasRect{100, 200, 300, 400}));
    EXPECT_EQ(c.MeasureTextBox(r, "", TextWordWrap), (CanvasRect{100, 200, 100, 200}));
}

TEST(CanvasTextBox, DefaultDrawingPutsAlignedLinesBelowEachOther) {
    LineCanvas c;
    CanvasFont f;
    f.pointSize = 10;
    c.SetFont(f);
    c.DrawTextBox({100, 200, 600, 300}, "ab\r\n\r\nabcd", TextAlignRight | TextExternalLeading);
    c.DrawTextBox({100, 500, 600, 600}, "abcd", TextAlignCenter);
    ASSERT_EQ(c.ops.size(), 3u);  // the empty line draws nothing but takes its step
    EXPECT_EQ(c.ops[0].text, "ab");
    EXPECT_EQ(c.ops[0].x, 500);
    EXPECT_EQ(c.ops[0].y, 200);
    EXPECT_EQ(c.ops[1].text, "abcd");
    EXPECT_EQ(c.ops[1].x, 400);
    EXPECT_EQ(c.ops[1].y, 420);
    EXPECT_EQ(c.ops[2].x, 250);
}

TEST(CanvasTextBox, RecordingCanvasKeepsTheBoxWithItsWrappedLines) {
    RecordingCanvas c = TenPoints();
    c.DrawTextBox({0, 0, 500, 100}, "aaaa bbbb cccc", TextWordWrap);
    ASSERT_EQ(c.ops.size(), 1u);
    const CanvasOp& op = c.ops[0];
    EXPECT_EQ(op.kind, CanvasOp::TextBox);
    EXPECT_EQ(op.x2, 500);
    EXPECT_EQ(op.flags, static_cast<unsigned>(TextWordWrap));
    EXPECT_EQ(op.lines, (Lines{"aaaa bbbb", "cccc"}));
    EXPECT_EQ(op.font.pointSize, 10);
    EXPECT_NE(c.FindText("bbbb"), nullptr);
}

} // namespace
