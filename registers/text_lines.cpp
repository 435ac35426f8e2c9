#include "registers/text_lines.h"

namespace {
// The length of a '\n'-separated text with its breaks counted as CR LF.
std::size_t StoredLength(std::string_view t) {
    std::size_t n = t.size();
    for (char c : t)
        if (c == '\n') ++n;
    return n;
}

void TrimTrailingBreaks(std::string& t, std::size_t minLength) {
    while (!t.empty() && t.back() == '\n' && StoredLength(t) >= minLength) t.pop_back();
}
} // namespace

std::string JoinTextLines(const std::vector<std::string>& lines, std::size_t minLength) {
    std::string t;
    for (const std::string& line : lines) {
        t += line;
        t += '\n';
    }
    TrimTrailingBreaks(t, minLength);
    return t;
}

std::vector<std::string> SplitTextLines(std::string_view text, std::size_t minLength, std::size_t maxLines) {
    std::string t;
    t.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        t.push_back(text[i]);
    }
    TrimTrailingBreaks(t, minLength);

    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t br = t.find('\n', start);
        const bool last = br == std::string::npos;
        std::string piece = t.substr(start, last ? std::string::npos : br - start);
        // One blank after the last line; a line that already ends in one gets
        // none, so opening and confirming a text again leaves it as it was.
        if (last && (piece.empty() || piece.back() != ' ')) piece += ' ';
        if (lines.size() < maxLines) lines.push_back(std::move(piece));
        if (last) break;
        start = br + 1;
    }
    return lines;
}
