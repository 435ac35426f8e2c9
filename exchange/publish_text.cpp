/*
 * Cuts and joins texts to the fixed widths of progress lines, member names and Ventura paragraphs.
 */
#include "exchange/publish_text.h"

#include <algorithm>

#include "base/text.h"

namespace {
constexpr std::size_t LineMax = 255;
}

std::string PublishProgress(std::string_view text) { return std::string(text.substr(0, PublishProgressWidth)); }

std::string ShortMemberName(std::string_view firstname, std::string_view lastname) {
    std::string name = (std::string(firstname) + " ").substr(0, 15);
    name += lastname;
    return name.substr(0, 45);
}

std::string VenturaParagraphLine(std::string_view tag, std::string_view text, bool bold) {
    std::string paragraph = "\xFF@";
    paragraph += tag;
    paragraph += " = ";
    paragraph += text;
    paragraph.resize(std::min(paragraph.size(), LineMax));  // built as a counted string
    std::string first, second;
    ToVenturaText(paragraph, first, second);
    std::string line = first + second;
    if (!bold) return line.substr(0, LineMax);
    // The two tags take six characters together, so the text is cut to 249 and the line with both
    // tags still fits in 255.
    return "<B>" + line.substr(0, LineMax - 6) + "<D>";
}
