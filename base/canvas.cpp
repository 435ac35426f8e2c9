/*
 * Lays out text for print canvases from the canvas's own text widths and font height.
 * CanvasTextLines first cuts the text at its line breaks and then wraps each piece; MeasureTextBox
 * and DrawTextBox both use it with the same line step, so a measured box matches what drawing
 * takes up. The current font decides the widths, so it must be set before either call and stay the
 * same between them.
 */
#include "base/canvas.h"

#include <algorithm>

namespace {

// The text split at its own line breaks; a break at the very end adds no line.
std::vector<std::string_view> HardLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
        // CR LF is one break: "a\r\nb" gives two lines, while "a\n\nb" keeps an empty line between
        // them.
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    return lines;
}

int LineStep(const PrintCanvas& canvas, unsigned flags) {
    CanvasMetrics m;
    // Without metrics the step is 0, so a measured box has no height.
    if (!canvas.Metrics(m)) return 0;
    return m.height + ((flags & TextExternalLeading) ? m.externalLeading : 0);
}

} // namespace

std::vector<std::string> CanvasTextLines(const PrintCanvas& canvas, std::string_view text, int width, unsigned flags) {
    std::vector<std::string> out;
    for (std::string_view line : HardLines(text)) {
        if (!(flags & TextWordWrap) || canvas.TextWidth(line) <= width) {
            out.emplace_back(line);
            continue;
        }
        // Words are taken greedily; the blanks between two lines belong to neither.
        std::string current;
        std::size_t i = 0;
        while (i < line.size()) {
            const std::size_t wordStart = line.find_first_not_of(' ', i);
            if (wordStart == std::string_view::npos) break;  // blanks at the end of the line
            const std::size_t wordEnd = std::min(line.find(' ', wordStart), line.size());
            // The blanks before the word and the word.
            const std::string candidate = current + std::string(line.substr(i, wordEnd - i));
            // An empty current accepts a word of any width, which keeps an overlong word whole. At
            // 5 units a character and width 35, "ab cd" (25) fits but "ab cd ef" (40) does not, so
            // "ef" starts the next line.
            if (current.empty() || canvas.TextWidth(candidate) <= width) {
                current = candidate;
            } else {
                out.push_back(current);
                current = std::string(line.substr(wordStart, wordEnd - wordStart));
            }
            i = wordEnd;
        }
        while (!current.empty() && current.back() == ' ') current.pop_back();
        // A too wide line of nothing but blanks still gives one empty line here.
        out.push_back(current);
    }
    return out;
}

CanvasRect PrintCanvas::MeasureTextBox(const CanvasRect& rect, std::string_view text, unsigned flags) const {
    const std::vector<std::string> lines = CanvasTextLines(*this, text, rect.right - rect.left, flags);
    int widest = 0;
    for (const std::string& l : lines) widest = std::max(widest, TextWidth(l));
    const int step = LineStep(*this, flags);
    return {rect.left, rect.top, rect.left + widest, rect.top + static_cast<int>(lines.size()) * step};
}

void PrintCanvas::DrawTextBox(const CanvasRect& rect, std::string_view text, unsigned flags) {
    const int step = LineStep(*this, flags);
    int y = rect.top;
    for (const std::string& l : CanvasTextLines(*this, text, rect.right - rect.left, flags)) {
        int x = rect.left;
        if (flags & TextAlignRight) x = rect.right - TextWidth(l);
        else if (flags & TextAlignCenter) x = rect.left + (rect.right - rect.left - TextWidth(l)) / 2;
        // An empty line draws nothing but still moves y down.
        if (!l.empty()) DrawText(x, y, l);
        y += step;
    }
}
